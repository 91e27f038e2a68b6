/*
 * Implements the CPlatformIO file operations on POSIX: copying through a 64 KB buffer, creating
 * and removing folders, deleting, moving and replacing files, listing a folder, creating a folder
 * path, and locating the per-user data folder and the executable's folder. Each operation stands
 * alone and keeps no state between calls; GIO is the global instance pointer.
 */
#include "platform/PlatformIO.h"

#include "platform/Platform_internal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CPlatformIO* GIO = nullptr;

namespace
{
constexpr size_t kMaxCreatePath = 4096;

// lstat does not follow links, so a dangling link still counts as existing.
bool Exists(const char* path)
{
    struct stat st;
    return ::lstat(path, &st) == 0;
}
}

bool CPlatformIO::CopyFileA(const char* from, const char* to, bool failIfExists)
{
    if (!from || !to)
        return false;
    int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    // With failIfExists, O_EXCL makes the open fail when `to` already exists; otherwise the
    // existing file is truncated.
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
    int out = ::open(to, flags, 0644);
    if (out < 0)
    {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[64 * 1024];
    for (;;)
    {
        ssize_t n = ::read(in, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        ssize_t written = 0;
        // Finishes partial writes of each chunk; EINTR retries, and a zero or negative result ends
        // the copy as a failure.
        while (written < n)
        {
            ssize_t w = ::write(out, buffer + written, size_t(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
            {
                ok = false;
                break;
            }
            written += w;
        }
        if (!ok)
            break;
    }
    ::close(in);
    // A close failure can carry a delayed write error, so it fails the copy too.
    if (::close(out) != 0)
        ok = false;
    return ok;
}

bool CPlatformIO::CreateDirectoryA(const char* path)
{
    return path && ::mkdir(path, 0755) == 0;
}

bool CPlatformIO::DeleteFileA(const char* path)
{
    struct stat st;
    // lstat keeps links out of the folder check, so a link to a folder is unlinked as a link while
    // a real folder is refused.
    if (!path || ::lstat(path, &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(path) == 0;
}

bool CPlatformIO::MoveFileA(const char* from, const char* to)
{
    // An existing destination makes the move fail, unlike ReplaceFileA, whose rename overwrites
    // it.
    if (!from || !to || !Exists(from) || Exists(to))
        return false;
    return ::rename(from, to) == 0;
}

bool CPlatformIO::RemoveDirectoryA(const char* path)
{
    return path && ::rmdir(path) == 0;
}

bool CPlatformIO::ReplaceFileA(const char* from, const char* to)
{
    return from && to && ::rename(from, to) == 0;
}

bool CPlatformIO::ListDirectory(const char* path, std::vector<DirEntry>& out)
{
    out.clear();
    if (!path)
        return false;
    // An empty path lists the current folder.
    DIR* dir = ::opendir(*path ? path : ".");
    if (!dir)
        return false;
    std::string prefix = *path ? std::string(path) : std::string(".");
    if (prefix.back() != '/')
        prefix += '/';
    while (struct dirent* item = ::readdir(dir))
    {
        if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0)
            continue;
        DirEntry entry;
        entry.m_Name = item->d_name;
        std::string full = prefix + entry.m_Name;
        struct stat st;
        // Entries that vanish between readdir and lstat are skipped.
        if (::lstat(full.c_str(), &st) != 0)
            continue;
        entry.m_IsLink = S_ISLNK(st.st_mode);
        if (entry.m_IsLink)
            entry.m_IsDirectory = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        else
            entry.m_IsDirectory = S_ISDIR(st.st_mode);
        out.push_back(std::move(entry));
    }
    ::closedir(dir);
    return true;
}

bool CPlatformIO::CreatePath(const char* path)
{
    if (!path || !*path)
        return true;
    // One mkdir is enough when only the last folder is missing; otherwise the prefixes are created
    // and mkdir is tried once more.
    if (CreateDirectoryA(path))
        return true;
    if (CreateFolderPrefixes(path, kMaxCreatePath))
        CreateDirectoryA(path);
    return true;
}

void CPlatformIO::OutputDebugStringA(const char* text)
{
    if (text)
        std::fputs(text, stderr);
}

std::string CPlatformIO::GetDocumentsPath()
{
    std::string base;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // The XDG rules ignore relative values.
    if (dataHome && dataHome[0] == '/')
        base = dataHome;
    else
    {
        const char* home = std::getenv("HOME");
        // Without an absolute HOME there is no folder to build, so the result is empty.
        if (!home || home[0] != '/')
            return std::string();
        base = std::string(home) + "/.local/share";
    }
    // Trailing slashes are trimmed but a lone "/" stays: "/data//" becomes "/data".
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    std::string folder = base + "/Quillforge/Skeinly";
    CreatePath(folder.c_str());
    return folder;
}

std::string CPlatformIO::GetExecutableDirectory()
{
    std::string target(256, '\0');
    for (;;)
    {
        // readlink writes no terminating null, so the returned length alone sets the size.
        ssize_t length = ::readlink("/proc/self/exe", target.data(), target.size());
        if (length < 0)
            return std::string();
        // readlink does not say whether it cut the text: retry with more room until it fits.
        if (size_t(length) < target.size())
        {
            target.resize(size_t(length));
            break;
        }
        // Doubling from 256 bytes stops at 65536, so a longer path gives an empty string.
        if (target.size() >= 65536)
            return std::string();
        target.resize(target.size() * 2);
    }
    size_t slash = target.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    // "/opt/app/run" gives "/opt/app"; an executable at the root gives "/".
    return slash == 0 ? std::string("/") : target.substr(0, slash);
}
