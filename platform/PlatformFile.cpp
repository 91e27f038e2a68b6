/*
 * Implements CPlatformFile on POSIX file descriptors: opening for reading or writing, unbuffered
 * reads and writes that retry on EINTR and on partial transfers, seeking, truncation, and
 * timestamps converted to 100-ns units since 1601. CreateReader and CreateWriter close any handle
 * already open before they open a new one.
 */
#include "platform/PlatformFile.h"

#include "platform/Platform_internal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Seconds between 1601-01-01 and 1970-01-01.
constexpr uint64_t kEpochDelta = 11644473600ull;

// Times before 1970 clamp to 0. 1970-01-01 00:00:00 plus 250 ns becomes 11644473600*10000000 + 2 =
// 116444736000000002.
CPlatformFile::CTime ToFileTime(const struct timespec& ts)
{
    if (ts.tv_sec < 0)
        return CPlatformFile::CTime(0);
    return CPlatformFile::CTime((uint64_t(ts.tv_sec) + kEpochDelta) * 10000000ull + uint64_t(ts.tv_nsec) / 100);
}

constexpr unsigned kMaxPath = 260;
}

bool CPlatformFile::CreateReader(const char* path)
{
    // The old handle is closed first, so a failed open leaves the object invalid instead of still
    // holding the previous file.
    if (IsValid())
        Close();
    if (!path)
        return false;
    m_Handle = ::open(path, O_RDONLY | O_CLOEXEC);
    if (m_Handle != InvalidHandle)
    {
        struct stat st;
        // A directory opens fine on POSIX but is not a readable file.
        if (::fstat(m_Handle, &st) != 0 || S_ISDIR(st.st_mode))
        {
            ::close(m_Handle);
            m_Handle = InvalidHandle;
            return false;
        }
        ::posix_fadvise(m_Handle, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    return IsValid();
}

bool CPlatformFile::OpenForWriting(const char* path, bool append)
{
    // Without append, O_TRUNC empties an existing file; with append, writes start at offset 0
    // because O_APPEND is not set.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? 0 : O_TRUNC);
    m_Handle = ::open(path, flags, 0644);
    return IsValid();
}

bool CPlatformFile::CreateWriter(const char* path, bool append)
{
    if (IsValid())
        Close();
    if (!path)
        return false;
    if (OpenForWriting(path, append))
        return true;

    // Create every folder on the way, then try once more.
    if (!CreateFolderPrefixes(path, kMaxPath))
        return false;
    return OpenForWriting(path, append);
}

bool CPlatformFile::Close()
{
    if (!IsValid())
        return false;
    bool ok = ::close(m_Handle) == 0;
    // The handle is marked invalid even when close fails, so it is never closed twice.
    m_Handle = InvalidHandle;
    return ok;
}

bool CPlatformFile::FlushBuffers()
{
    return IsValid() && ::fsync(m_Handle) == 0;
}

uint32_t CPlatformFile::GetSize() const
{
    struct stat st;
    if (!IsValid() || ::fstat(m_Handle, &st) != 0)
        return 0;
    return uint32_t(st.st_size);
}

CPlatformFile::CTime CPlatformFile::GetCreationTime() const
{
#ifdef STATX_BTIME
    struct statx stx;
    // AT_EMPTY_PATH with an empty path makes statx query the open descriptor itself; the mask
    // check confirms that the file system supplied a birth time.
    if (IsValid() && ::statx(m_Handle, "", AT_EMPTY_PATH, STATX_BTIME, &stx) == 0 && (stx.stx_mask & STATX_BTIME))
    {
        struct timespec ts{stx.stx_btime.tv_sec, long(stx.stx_btime.tv_nsec)};
        return ToFileTime(ts);
    }
#endif
    // No birth time on this file system: the status change time is the closest we have.
    struct stat st;
    if (!IsValid() || ::fstat(m_Handle, &st) != 0)
        return CTime();
    return ToFileTime(st.st_ctim);
}

CPlatformFile::CTime CPlatformFile::GetLastAccessTime() const
{
    struct stat st;
    if (!IsValid() || ::fstat(m_Handle, &st) != 0)
        return CTime();
    return ToFileTime(st.st_atim);
}

CPlatformFile::CTime CPlatformFile::GetLastWriteTime() const
{
    struct stat st;
    if (!IsValid() || ::fstat(m_Handle, &st) != 0)
        return CTime();
    return ToFileTime(st.st_mtim);
}

unsigned CPlatformFile::Read(void* buffer, unsigned size, unsigned& bytesRead)
{
    bytesRead = 0;
    if (!IsValid() || !buffer)
        return 0;
    char* out = static_cast<char*>(buffer);
    // Loops over short reads until size bytes arrive or read returns 0 (end of file) or an error;
    // in every case the count read so far is returned.
    while (bytesRead < size)
    {
        ssize_t n = ::read(m_Handle, out + bytesRead, size - bytesRead);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytesRead += unsigned(n);
    }
    return bytesRead;
}

unsigned CPlatformFile::Write(const void* buffer, unsigned size, unsigned& bytesWritten)
{
    bytesWritten = 0;
    // A null buffer is accepted only when size is 0.
    if (!IsValid() || (!buffer && size))
        return 0;
    const char* in = static_cast<const char*>(buffer);
    while (bytesWritten < size)
    {
        ssize_t n = ::write(m_Handle, in + bytesWritten, size - bytesWritten);
        if (n < 0 && errno == EINTR)
            continue;
        // Any failure returns 0, but bytesWritten still holds the bytes that reached the file.
        if (n <= 0)
            return 0;
        bytesWritten += unsigned(n);
    }
    return 1;
}

bool CPlatformFile::SetEndOfFile()
{
    if (!IsValid())
        return false;
    off_t position = ::lseek(m_Handle, 0, SEEK_CUR);
    // Cuts the file at the current offset and drops everything after it.
    return position >= 0 && ::ftruncate(m_Handle, position) == 0;
}

unsigned CPlatformFile::SetPointerBegin(int offset)
{
    if (!IsValid())
        return 0;
    off_t position = ::lseek(m_Handle, offset, SEEK_SET);
    // A failed seek leaves the offset where it was, so the current position is returned.
    return position < 0 ? GetOffset() : unsigned(position);
}

unsigned CPlatformFile::SetPointerCurrent(int offset)
{
    if (!IsValid())
        return 0;
    off_t position = ::lseek(m_Handle, offset, SEEK_CUR);
    return position < 0 ? GetOffset() : unsigned(position);
}

unsigned CPlatformFile::GetOffset() const
{
    if (!IsValid())
        return 0;
    off_t position = ::lseek(m_Handle, 0, SEEK_CUR);
    return position < 0 ? 0 : unsigned(position);
}
