#pragma once
#include <string>

// File-system operations, the per-user folder and debugger output. Stateless; one instance, GIO,
// owned by CSystem. Every operation is re-entrant. Failures come back as false or an empty string.
class CPlatformIO
{
public:
    bool CopyFileA(const char* from, const char* to, bool failIfExists);
    // One level only: false when the folder exists or its parent is missing.
    bool CreateDirectoryA(const char* path);
    bool DeleteFileA(const char* path);
    // Fails when the target exists.
    bool MoveFileA(const char* from, const char* to);
    // Only an empty folder.
    bool RemoveDirectoryA(const char* path);
    // Creates the path and its missing parents. Always true: callers find real failures on open.
    bool CreatePath(const char* path);

    unsigned GetFileCacheSize() { return 0; }
    bool SetFileCacheSize(unsigned) { return false; }
    unsigned GetFreeMemory() { return 0; }

    // No debugger channel on this host: standard error.
    void OutputDebugStringA(const char* text);

    std::string GetDeviceUDID() { return std::string(); }
    std::string GetResourcePath() { return std::string(); }
    // "$XDG_DATA_HOME/Quillforge/Skeinly" (default "~/.local/share/Quillforge/Skeinly"), created on demand,
    // without a trailing separator; empty when the user has no home folder.
    std::string GetDocumentsPath();
};

extern CPlatformIO* GIO;
