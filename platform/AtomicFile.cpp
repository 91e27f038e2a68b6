/*
 * Implements crash-safe whole-file saving and size-capped whole-file loading on raw POSIX calls.
 * Write sends the bytes to the temporary name, fsyncs and closes it, renames it over the target
 * and then fsyncs the folder. Any failure before the rename unlinks the temporary file and reports
 * the step that failed. Read rejects non-regular files and files over the cap, then reads until
 * end of file.
 */
#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Reads errno, so it must run right after the call that failed, before anything else can change
// errno.
std::string Reason(const char* step)
{
    return std::string(step) + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that moves zero bytes counts as a failure, so the loop cannot spin forever.
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The rename itself lives in the folder's entries: without this a power loss can bring the old name back.
bool SyncFolderOf(const std::string& path)
{
    // For example "save.dat" syncs ".", "/save.dat" syncs "/" and "a/b/save.dat" syncs "a/b".
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string(".")
                         : slash == 0               ? std::string("/")
                                                    : path.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
}

std::string CAtomicFile::TemporaryPath(const std::string& path)
{
    // "slot.sav" becomes "slot.sav.tmp"; a given target always gets the same temporary name.
    return path + ".tmp";
}

CAtomicFile::EReadResult CAtomicFile::Read(const std::string& path, std::string& out, size_t maxSize)
{
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? EReadResult::Missing : EReadResult::Failed;
    struct stat st;
    // Folders and devices come back as Failed, not Missing.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        return EReadResult::Failed;
    }
    if (size_t(st.st_size) > maxSize)
    {
        ::close(fd);
        return EReadResult::TooLarge;
    }
    // Read to the end rather than trusting the size: a file may change while it is read.
    char buffer[16 * 1024];
    for (;;)
    {
        ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            ::close(fd);
            out.clear();
            return EReadResult::Failed;
        }
        if (n == 0)
            break;
        out.append(buffer, size_t(n));
        // Checked again here because the file can grow after fstat.
        if (out.size() > maxSize)
        {
            ::close(fd);
            out.clear();
            return EReadResult::TooLarge;
        }
    }
    ::close(fd);
    return EReadResult::Read;
}

bool CAtomicFile::Write(const std::string& path, const void* data, size_t size, std::string* error)
{
    std::string reason;
    const std::string temporary = TemporaryPath(path);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        reason = Reason("open");
    else
    {
        if (!WriteAll(fd, static_cast<const char*>(data), size))
            reason = Reason("write");
        else if (::fsync(fd) != 0)
            reason = Reason("fsync");
        // Close is checked because a write error may only surface at close; an earlier reason is
        // kept.
        if (::close(fd) != 0 && reason.empty())
            reason = Reason("close");
        if (reason.empty() && ::rename(temporary.c_str(), path.c_str()) != 0)
            reason = Reason("rename");
        // On failure the temporary file is removed and `path` is left untouched.
        if (!reason.empty())
            ::unlink(temporary.c_str());
        else
            SyncFolderOf(path); // the new file is in place; a failed sync only weakens the power-loss promise
    }
    if (!reason.empty() && error)
        *error = reason;
    return reason.empty();
}
