/*
 * Resolves engine file names to disk paths and streams. The constructor fixes the application,
 * data and documents directories. ExpandPath and the formatted-path helpers turn "$data/" names
 * and printf-style text into full paths, refusing any that IsSafeRelativePath rejects. Reads,
 * existence checks and listings look at the disk before the packs in m_Packs, which the manager
 * owns from RegisterPack until UnregisterPacks. RegisterDataPacks switches the data directory to
 * the packs' "data/" prefix, so later expansions produce pack keys. Writing, copying and moving
 * use the disk only.
 */
#include "files/FileManager.h"

#include "platform/PlatformFile.h"
#include "platform/PlatformIO.h"
#include "core/Check.h"
#include "core/STLString.h"
#include "files/FilePackLinked.h"
#include "files/FileReader.h"
#include "files/FileWriter.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

CFileManager* GFileManager = nullptr;

namespace
{
const char kDataPrefix[] = "$data/";
// Symbolic links to folders are followed while listing; this bounds a loop of them.
constexpr int kMaxListingDepth = 32;

CPlatformIO& PlatformIO()
{
    // The platform IO has no state, so a private one serves before GIO exists or after it is gone.
    static CPlatformIO s_Fallback;
    return GIO ? *GIO : s_Fallback;
}

// Adds "/" only when the text is non-empty and does not already end in a separator: "save" becomes
// "save/", "save\" is kept, and "" stays empty so that Join returns a bare name.
std::string WithSlash(std::string directory)
{
    if (!directory.empty() && !STLString::is_path_separator(directory.back()))
        directory += '/';
    return directory;
}

std::string Join(const std::string& directory, const std::string& name)
{
    return directory.empty() ? name : WithSlash(directory) + name;
}

bool IsSkipped(const std::string& name)
{
    return name == "." || name == ".." || name == ".svn";
}

// The platform's wildcard rules as the data were authored under: case-insensitive, "*.*" is everything.
bool MatchesPattern(const std::string& pattern, const std::string& name)
{
    if (pattern.empty() || pattern == "*" || pattern == "*.*")
        return true;
    // Both sides are lowered first, so "*.PNG" matches "tex.png".
    return STLString::match_wildcard(STLString::lowercase(pattern), STLString::lowercase(name));
}

// Sorted, so listings do not depend on the file system's order.
bool ListSorted(const std::string& directory, std::vector<CPlatformIO::DirEntry>& entries)
{
    // An empty directory is listed as "." while Join still yields bare names such as "a.txt".
    if (!PlatformIO().ListDirectory(directory.empty() ? "." : directory.c_str(), entries))
        return false;
    // String comparison is by byte, so "B.txt" sorts before "a.txt".
    std::sort(entries.begin(), entries.end(),
              [](const CPlatformIO::DirEntry& a, const CPlatformIO::DirEntry& b) { return a.m_Name < b.m_Name; });
    return true;
}

// A folder's files are appended before any subfolder is entered. The depth starts at 0 from
// FindFilesOnDisk, so at most 32 levels below the start are read. A folder that cannot be listed
// adds nothing and is not reported.
void ListDisk(const std::string& directory, const std::string& pattern, std::vector<std::string>& out, bool recursive,
              int depth)
{
    std::vector<CPlatformIO::DirEntry> entries;
    if (!ListSorted(directory, entries))
        return;
    for (const auto& entry : entries)
        if (!entry.m_IsDirectory && !IsSkipped(entry.m_Name) && MatchesPattern(pattern, entry.m_Name))
            out.push_back(Join(directory, entry.m_Name));
    if (!recursive || depth >= kMaxListingDepth)
        return;
    for (const auto& entry : entries)
        if (entry.m_IsDirectory && !IsSkipped(entry.m_Name))
            ListDisk(Join(directory, entry.m_Name), pattern, out, recursive, depth + 1);
}

// Depth first; links are removed as files, so nothing outside the tree is touched.
bool DeleteTree(const std::string& directory)
{
    std::vector<CPlatformIO::DirEntry> entries;
    if (!PlatformIO().ListDirectory(directory.c_str(), entries))
        return false;
    for (const auto& entry : entries)
    {
        std::string path = Join(directory, entry.m_Name);
        // Only a real folder is emptied by recursion; files and links of any kind are deleted as
        // files.
        bool removed = entry.m_IsDirectory && !entry.m_IsLink ? DeleteTree(path) : PlatformIO().DeleteFileA(path.c_str());
        // The first entry that cannot be removed ends the walk with false and leaves the rest of
        // the tree in place.
        VESK_CHECK_V(removed, false, "Cannot delete '%s'", path.c_str());
    }
    return PlatformIO().RemoveDirectoryA(directory.c_str());
}

// vsnprintf returns the length the whole text would have. A 1200-character result therefore gives
// 1200 and is refused, although 1007 characters were written. Exactly 1007 fits the buffer of
// MaxFormattedPath + 1 bytes and is accepted.
bool FormatRelative(const char* what, std::string& out, const char* format, va_list args)
{
    if (!format)
        return false;
    char buffer[CFileManager::MaxFormattedPath + 1];
    int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    // Cutting the text would silently name another file.
    VESK_CHECK_V(length >= 0 && unsigned(length) <= CFileManager::MaxFormattedPath, false,
                 "%s file path longer than %u characters refused: '%.64s...'", what, CFileManager::MaxFormattedPath,
                 length < 0 ? "" : buffer);
    out.assign(buffer, size_t(length));
    VESK_CHECK_V(CFileManager::IsSafeRelativePath(out), false, "%s file path '%s' leaves its directory, refused", what,
                 out.c_str());
    return true;
}
}

// ---------------------------------------------------------------------------------------------------
// Construction and directories

CFileManager::CFileManager(const std::string& dataName) : CFileManager(dataName, PlatformIO().GetResourcePath())
{
}

// Example: "/Apps/Game.app/Contents/Resources" loses that segment and becomes "/Apps/Game.app/".
// With dataName "pak" the data directory is "/Apps/Game.app/pak/". m_InitialDataDirectory keeps
// this value after SetDataDirectory changes the current one.
CFileManager::CFileManager(const std::string& dataName, const std::string& appDirectory)
{
    std::string app = appDirectory;
    // Without a resource path of its own the platform keeps the data beside the executable.
    if (app.empty())
        app = PlatformIO().GetExecutableDirectory();
    STLString::find_and_replace(app, "/Contents/Resources", "");
    m_AppDirectory = WithSlash(app);
    m_DocumentsDirectory = WithSlash(PlatformIO().GetDocumentsPath());
    m_DataDirectory = m_AppDirectory + dataName + "/";
    m_InitialDataDirectory = m_DataDirectory;
}

CFileManager::~CFileManager()
{
    UnregisterPacks();
}

// Splits on "/" and "\" and rejects any part equal to "..". "maps/../x" fails at its second part,
// while "maps/..x" passes because that part is "..x". An empty path is accepted.
bool CFileManager::IsSafeRelativePath(const std::string& path)
{
    if (path.empty())
        return true;
    if (STLString::is_path_separator(path[0]))
        return false;
    // "C:", "C:\x", "file:stream": anything with a colon can name another drive or stream.
    if (path.find(':') != std::string::npos || path.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    // Using `<=` also checks the empty part after a trailing separator. For "a/" the loop visits
    // index 2 and ends when start becomes 3.
    while (start <= path.size())
    {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

std::string CFileManager::GetDataFilePath(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string relative;
    bool ok = FormatRelative("Data", relative, format, args);
    va_end(args);
    // A refused text gives "", never the bare data directory.
    return ok ? m_DataDirectory + relative : std::string();
}

std::string CFileManager::GetDocumentsFilePath(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string relative;
    bool ok = FormatRelative("Documents", relative, format, args);
    va_end(args);
    if (!ok)
        return std::string();
    // Without a user folder a relative name would land in the working directory.
    VESK_CHECK_V(!m_DocumentsDirectory.empty(), std::string(), "No documents directory: '%s' cannot be placed",
                 relative.c_str());
    return m_DocumentsDirectory + relative;
}

// Only a leading, case-sensitive "$data/" is replaced. With data directory "game/pak/",
// "$data/maps/a.map" becomes "game/pak/maps/a.map", and "$data/../cfg" becomes "" with a log line.
std::string CFileManager::ExpandPath(const std::string& path) const
{
    if (path.compare(0, sizeof(kDataPrefix) - 1, kDataPrefix) != 0)
        return path;
    std::string relative = path.substr(sizeof(kDataPrefix) - 1);
    VESK_CHECK_V(IsSafeRelativePath(relative), std::string(), "Path '%s' leaves the data directory, refused",
                 path.c_str());
    return m_DataDirectory + relative;
}

// ---------------------------------------------------------------------------------------------------
// Packs

bool CFileManager::RegisterPack(const std::string& path)
{
    // A pack that fails to open is deleted at once and nothing is added; otherwise m_Packs owns it
    // until UnregisterPacks.
    auto* pack = new CFilePackLinked;
    if (!pack->Open(path))
    {
        delete pack;
        return false;
    }
    m_Packs.push_back(pack);
    return true;
}

bool CFileManager::RegisterDataPacks()
{
    if (!RegisterPack(m_AppDirectory + "data/data.pack"))
        return false;
    // The music pack is optional: its failure is ignored and the data directory still switches.
    RegisterPack(m_AppDirectory + "data/music.pack");
    // The packs store their entries under this prefix.
    SetDataDirectory("data/");
    return true;
}

void CFileManager::UnregisterPacks()
{
    for (IFilePack* pack : m_Packs)
        delete pack;
    m_Packs.clear();
}

// ---------------------------------------------------------------------------------------------------
// Streams

IFile* CFileManager::OpenDiskReader(const std::string& path)
{
    CPlatformFile file;
    if (path.empty() || !file.CreateReader(path.c_str()))
        return nullptr;
    IFile* reader = new CFileReader(file);
    reader->SetPath(path);
    return reader;
}

// Append opens the file in place and moves the write position to its current size. Otherwise the
// bytes go to path + ".tmp", and the writer is given both names. Either way the stream reports
// `path`, not the temporary.
CFileWriter* CFileManager::OpenDiskWriter(const std::string& path, bool append)
{
    if (path.empty())
        return nullptr;
    CPlatformFile file;
    CFileWriter* writer = nullptr;
    if (append)
    {
        if (!file.CreateWriter(path.c_str(), true))
            return nullptr;
        file.SetPointerBegin(int(file.GetSize()));
        writer = new CFileWriter(file);
    }
    else
    {
        std::string temp = path + ".tmp";
        if (!file.CreateWriter(temp.c_str(), false))
            return nullptr;
        writer = new CFileWriter(file, temp, path);
    }
    writer->SetPath(path);
    return writer;
}

// A refused expansion returns null before the disk or packs are asked. A disk reader is renamed to
// the caller's unexpanded path, so "$data/a.txt" is kept. A pack reader keeps the name its pack
// gave it.
IFile* CFileManager::CreateFileReader(const std::string& path, unsigned)
{
    std::string expanded = ExpandPath(path);
    if (expanded.empty())
        return nullptr;
    if (IFile* reader = OpenDiskReader(expanded))
    {
        reader->SetPath(path);
        return reader;
    }
    for (IFilePack* pack : m_Packs)
        if (IFile* reader = pack->CreateFileReader(expanded, 0))
            return reader;
    return nullptr;
}

IFile* CFileManager::CreateFileWriter(const std::string& path, unsigned flags)
{
    // A refused expansion yields "", which OpenDiskWriter turns into null. Flags other than
    // FWF_Append are ignored.
    CFileWriter* writer = OpenDiskWriter(ExpandPath(path), (flags & FWF_Append) != 0);
    if (writer)
        writer->SetPath(path);
    return writer;
}

// A refused expansion also gives 0, so an empty file and a missing one look the same.
unsigned CFileManager::GetFileSize(const std::string& path)
{
    CPlatformFile file;
    std::string expanded = ExpandPath(path);
    if (expanded.empty() || !file.CreateReader(expanded.c_str()))
        return 0;
    unsigned size = file.GetSize();
    file.Close();
    return size;
}

bool CFileManager::ExistFile(const std::string& path)
{
    std::string expanded = ExpandPath(path);
    if (expanded.empty())
        return false;
    CPlatformFile file;
    if (file.CreateReader(expanded.c_str()))
    {
        file.Close();
        return true;
    }
    for (IFilePack* pack : m_Packs)
        if (pack->ExistFile(expanded))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Listing and file operations

void CFileManager::FindFilesOnDisk(const std::string& directory, const std::string& pattern,
                                   std::vector<std::string>& out, bool recursive)
{
    ListDisk(directory, pattern, out, recursive, 0);
}

// `out` is appended to, never cleared. Once any pack is registered the disk is not listed, and
// each pack adds its matches in registration order, so a name can appear more than once.
void CFileManager::FindFiles(const std::string& directory, const std::string& pattern, std::vector<std::string>& out,
                             bool recursive)
{
    std::string expanded = ExpandPath(directory);
    if (expanded.empty() && !directory.empty())
        return;
    if (m_Packs.empty())
        FindFilesOnDisk(expanded, pattern, out, recursive);
    for (IFilePack* pack : m_Packs)
        pack->FindFiles(expanded, pattern, out, recursive);
}

// Returns bare folder names, not joined paths; `out` stays empty when listing fails.
void CFileManager::FindDirectories(const std::string& directory, std::vector<std::string>& out, bool)
{
    out.clear();
    std::string expanded = ExpandPath(directory);
    std::vector<CPlatformIO::DirEntry> entries;
    if ((expanded.empty() && !directory.empty()) || !ListSorted(expanded, entries))
        return;
    for (const auto& entry : entries)
        if (entry.m_IsDirectory && !IsSkipped(entry.m_Name))
            out.push_back(entry.m_Name);
}

bool CFileManager::DeleteFolder(const std::string& path, bool recursive)
{
    // An empty path would mean the working directory.
    VESK_CHECK_V(!path.empty(), false, "DeleteFolder without a path refused");
    if (recursive)
        return DeleteTree(path);
    return PlatformIO().RemoveDirectoryA(path.c_str());
}

// The copy is made beside the target as to + ".tmp" and only then placed, so the target never
// holds a partial copy; any failure deletes the temporary.
bool CFileManager::CopyFileA(const std::string& from, const std::string& to, bool overwrite)
{
    if (from.empty() || to.empty())
        return false;
    std::string temp = to + ".tmp";
    CPlatformIO& io = PlatformIO();
    if (!io.CopyFileA(from.c_str(), temp.c_str(), false))
    {
        io.DeleteFileA(temp.c_str());
        return false;
    }
    // Without overwrite the move refuses an existing target.
    bool placed = overwrite ? io.ReplaceFileA(temp.c_str(), to.c_str()) : io.MoveFileA(temp.c_str(), to.c_str());
    if (!placed)
        io.DeleteFileA(temp.c_str());
    return placed;
}

bool CFileManager::MoveFileA(const std::string& from, const std::string& to)
{
    // One rename replaces the target: it is never deleted before the source is known to move.
    return !from.empty() && !to.empty() && PlatformIO().ReplaceFileA(from.c_str(), to.c_str());
}

bool CFileManager::DeleteFileA(const std::string& path)
{
    return PlatformIO().DeleteFileA(path.c_str());
}

bool CFileManager::CreatePath(const std::string& path)
{
    return PlatformIO().CreatePath(path.c_str());
}

// `a` is checked first, so when neither file can be read the result is -1, the same as for an
// older `a`.
int CFileManager::CompareFilesTime(const char* a, const char* b)
{
    CPlatformFile first, second;
    if (!a || !first.CreateReader(a))
        return -1;
    CPlatformFile::CTime timeA = first.GetLastWriteTime();
    first.Close();
    if (!b || !second.CreateReader(b))
        return 1;
    CPlatformFile::CTime timeB = second.GetLastWriteTime();
    second.Close();
    if (timeA > timeB)
        return 1;
    return timeB > timeA ? -1 : 0;
}
