#pragma once
#include "core/OutputDevice.h"
#include "files/File.h"

#include <string>
#include <vector>

class IFilePack;
class CFileWriter;

// The front end through which the engine opens, finds and manages files. It knows the application,
// data and documents directories and the registered packs, and resolves every read against the disk
// first, then against the packs in registration order (so loose files override pack entries).
// One instance, GFileManager, created by the system after the platform services; main thread only
// (a stream it handed out may be used by one other thread).
class CFileManager
{
public:
    enum EWriterFlags
    {
        FWF_Append = 0x8, // open or create, and continue at the end
    };

    // Relative formatted paths are limited to this many characters.
    static constexpr unsigned MaxFormattedPath = 1007;

    // The application directory comes from the platform (the resource path, or else the folder of the
    // executable); the data directory is the application directory + dataName + "/".
    explicit CFileManager(const std::string& dataName);
    // The same with a given application directory (tools and tests).
    CFileManager(const std::string& dataName, const std::string& appDirectory);
    CFileManager(const CFileManager&) = delete;
    CFileManager& operator=(const CFileManager&) = delete;
    ~CFileManager();

    void Initialize() {}
    void HandleIOError(IFile&) {}

    // Directories end with "/" (or are empty).
    const std::string& GetAppDirectory() const { return m_AppDirectory; }
    const std::string& GetDataDirectory() const { return m_DataDirectory; }
    void SetDataDirectory(const std::string& directory) { m_DataDirectory = directory; }
    const std::string& GetDocumentsDirectory() const { return m_DocumentsDirectory; }
    const std::string& GetInitialDataDirectory() const { return m_InitialDataDirectory; }

    // The data or documents directory followed by the formatted text. The text must stay inside the
    // directory (no "..", absolute path or drive) and be at most MaxFormattedPath characters; otherwise
    // the result is empty (which no open accepts) and a line is logged.
    std::string GetDataFilePath(const char* format, ...) VESK_PRINTF(2, 3);
    std::string GetDocumentsFilePath(const char* format, ...) VESK_PRINTF(2, 3);
    // "$data/" at the start stands for the data directory; other paths come back unchanged. An expansion
    // that would leave the data directory gives an empty path and a log line.
    std::string ExpandPath(const std::string& path) const;

    // Opens a linked pack and appends it to the lookup order. False (pack dropped) when it cannot be opened.
    bool RegisterPack(const std::string& path);
    // The start-up registration: "data/data.pack" below the application directory and, only when that
    // worked, "data/music.pack", after which the data directory becomes "data/" (the prefix of the
    // packs' entries). Returns whether the data pack was registered.
    bool RegisterDataPacks();
    void UnregisterPacks();
    unsigned NumRegisteredPacks() const { return unsigned(m_Packs.size()); }
    IFilePack* GetRegisteredPack(unsigned index) const { return index < m_Packs.size() ? m_Packs[index] : nullptr; }

    // The disk first (path unchanged), then each pack in registration order; null when nowhere.
    // Flags are accepted and not used. The caller deletes the stream.
    IFile* CreateFileReader(const std::string& path, unsigned flags = 0);
    // A writer on disk (never in a pack), creating missing folders. Without FWF_Append the file is
    // written to a temporary file that replaces `path` when the stream is deleted, so a crash or a
    // failed write never leaves a half-written file. The caller deletes the stream.
    IFile* CreateFileWriter(const std::string& path, unsigned flags = 0);
    // Size on disk; 0 when the file cannot be opened. Packs are not consulted.
    unsigned GetFileSize(const std::string& path);
    bool ExistFile(const std::string& path);

    // Appends matching paths: the disk only while no pack is registered, then every pack in order.
    void FindFiles(const std::string& directory, const std::string& pattern, std::vector<std::string>& out,
                   bool recursive);
    // Replaces `out` with the names of the direct subdirectories on disk (sorted).
    void FindDirectories(const std::string& directory, std::vector<std::string>& out, bool recursive = false);
    // Removes the folder; with `recursive` its whole content first (links are removed, never followed).
    // True when the folder is gone.
    bool DeleteFolder(const std::string& path, bool recursive);
    // The target is replaced in one step (a copy goes through a temporary file); without `overwrite`
    // an existing target is kept and the call fails.
    bool CopyFileA(const std::string& from, const std::string& to, bool overwrite);
    bool MoveFileA(const std::string& from, const std::string& to);
    bool DeleteFileA(const std::string& path);
    bool CreatePath(const std::string& path);
    // -1 when `a` cannot be read, 1 when `b` cannot; else -1, 0 or 1 as `a` is older, as old or newer.
    int CompareFilesTime(const char* a, const char* b);

    // True when `path`, joined to a folder, stays inside it: not absolute, no drive or stream colon,
    // no ".." part, no NUL byte.
    static bool IsSafeRelativePath(const std::string& path);
    // The disk listing: files of `directory` whose names match `pattern` (case-insensitive, "*.*" is
    // everything), ".", ".." and ".svn" skipped, each appended as directory + "/" + name, sorted per folder.
    static void FindFilesOnDisk(const std::string& directory, const std::string& pattern, std::vector<std::string>& out,
                                bool recursive);
    // Disk streams without lookup or expansion.
    static IFile* OpenDiskReader(const std::string& path);
    static CFileWriter* OpenDiskWriter(const std::string& path, bool append);

private:
    std::string m_AppDirectory;
    std::string m_DataDirectory;
    std::string m_DocumentsDirectory;
    std::vector<IFilePack*> m_Packs;
    std::string m_InitialDataDirectory;
};

// Created and deleted by the system (after GIO, before the resource manager); main thread only.
extern CFileManager* GFileManager;
