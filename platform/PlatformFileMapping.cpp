/*
 * Maps a regular file read-only and private, keeping only the pointer and the size; the descriptor
 * is closed once the mapping exists.
 */
#include "platform/PlatformFileMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

bool CPlatformFileMapping::Open(const char* path)
{
    // Any previous mapping is released before the new open.
    Close();
    if (!path)
        return false;
    int handle = ::open(path, O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return false;
    struct stat st;
    if (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(handle);
        return false;
    }
    // mmap refuses a zero length, so an empty file stays unmapped with null data but still counts
    // as open.
    if (st.st_size > 0)
    {
        void* data = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, handle, 0);
        if (data == MAP_FAILED)
        {
            ::close(handle);
            return false;
        }
        m_Data = static_cast<const unsigned char*>(data);
    }
    // The mapping keeps the file alive; the handle is no longer needed.
    ::close(handle);
    m_Size = uint64_t(st.st_size);
    m_Open = true;
    return true;
}

void CPlatformFileMapping::Close()
{
    // Unmaps with the size recorded at Open.
    if (m_Data)
        ::munmap(const_cast<unsigned char*>(m_Data), size_t(m_Size));
    m_Data = nullptr;
    m_Size = 0;
    m_Open = false;
}
