#pragma once
#include <string>
#include <vector>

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
    // Renames `from` over `to` in one step, replacing an existing target (same file system only).
    // What a reader of `to` sees is the old file or the new one, never a partial one.
    bool ReplaceFileA(const char* from, const char* to);

    struct DirEntry
    {
        std::string m_Name;
        bool m_IsDirectory = false; // a directory, or a link to one
        bool m_IsLink = false;      // a symbolic link (callers that delete must not follow it)
    };
    // Replaces `out` with the entries of the folder, "." and ".." left out, in no particular order.
    // False when the folder cannot be read.
    bool ListDirectory(const char* path, std::vector<DirEntry>& out);
    // Creates the path and its missing parents. Always true: callers find real failures on open.
    bool CreatePath(const char* path);

    unsigned GetFileCacheSize() { return 0; }
    bool SetFileCacheSize(unsigned) { return false; }
    unsigned GetFreeMemory() { return 0; }

    // No debugger channel on this host: standard error.
    void OutputDebugStringA(const char* text);

    std::string GetDeviceUDID() { return std::string(); }
    std::string GetResourcePath() { return std::string(); }
    // The folder of the running executable (no trailing separator); empty when it cannot be found.
    std::string GetExecutableDirectory();
    // "$XDG_DATA_HOME/Quillforge/Skeinly" (default "~/.local/share/Quillforge/Skeinly"), created on demand,
    // without a trailing separator; empty when the user has no home folder.
    std::string GetDocumentsPath();
};

extern CPlatformIO* GIO;
