/*
 * Reads from a fixed buffer whose size is forced to zero when the buffer is null, so reads on it
 * copy nothing.
 */
#include "files/MemoryReader.h"

#include <algorithm>
#include <cstring>

CMemoryReader::CMemoryReader(const void* buffer, unsigned size, bool ownsBuffer)
    : IFile(FF_Reader | FF_MemoryBased), m_Buffer(static_cast<const unsigned char*>(buffer)), m_Owned(ownsBuffer),
      m_Size(buffer ? size : 0)
{
}

CMemoryReader::~CMemoryReader()
{
    if (m_Owned)
        delete[] m_Buffer;
}

unsigned CMemoryReader::Serialize(void* data, unsigned size)
{
    if (!data || size == 0)
        return 0;
    // Example: size 10, position 8 and a request of 5 give a count of 2, three zeroed bytes and
    // position 10.
    unsigned available = m_Position < m_Size ? m_Size - m_Position : 0;
    unsigned count = std::min(size, available);
    if (count)
        std::memcpy(data, m_Buffer + m_Position, count);
    // Callers that do not check the count read zeros rather than stale bytes.
    if (count < size)
        std::memset(static_cast<unsigned char*>(data) + count, 0, size - count);
    m_Position += count;
    return count;
}

void CMemoryReader::SetPointer(unsigned offset)
{
    m_Position = std::min(offset, m_Size);
}
