/*
 * Writes into a buffer that starts as a caller's, the shared scratch buffer or nothing, and moves
 * to a larger owned heap buffer when a write does not fit. GetData and GetSize expose the written
 * bytes, and DetachBuffer hands an owned buffer to the caller.
 */
#include "files/MemoryWriter.h"

#include <algorithm>
#include <cstring>

namespace
{
// Backs every writer made by CreateOnSharedBuffer; such a writer does not own it, so growing past
// its size moves the data to a heap buffer.
alignas(16) unsigned char s_SerializationBuffer[CMemoryWriter::SERIALIZATION_BUFFER_SIZE];
constexpr unsigned kMinimumGrowth = 2048;
}

CMemoryWriter::CMemoryWriter() : IFile(FF_Writer | FF_MemoryBased)
{
}

CMemoryWriter::CMemoryWriter(void* buffer, unsigned capacity)
    : IFile(FF_Writer | FF_MemoryBased), m_Buffer(static_cast<unsigned char*>(buffer)), m_Owned(false),
      m_Capacity(buffer ? capacity : 0)
{
}

CMemoryWriter::~CMemoryWriter()
{
    // This comes before the delete, so the buffer still exists during the call.
    InformOwnerBeforeClose();
    if (m_Owned)
        delete[] m_Buffer;
}

CMemoryWriter* CMemoryWriter::CreateOnSharedBuffer()
{
    return new CMemoryWriter(s_SerializationBuffer, SERIALIZATION_BUFFER_SIZE);
}

unsigned char* CMemoryWriter::GetSharedBuffer()
{
    return s_SerializationBuffer;
}

unsigned CMemoryWriter::Serialize(void* data, unsigned size)
{
    if (size == 0 || !data)
        return 0;
    if (uint64_t(m_Position) + size > m_Capacity)
    {
        // Grow geometrically: growing to the exact size on every write that does not fit would make
        // large documents quadratic to write.
        uint64_t needed = uint64_t(m_Position) + size;
        // Example: capacity 0 and a 10-byte write give 2048; capacity 3000, position 2990 and size
        // 100 need 3090 and get 6000.
        uint64_t capacity = std::max<uint64_t>({needed, uint64_t(m_Capacity) * 2, kMinimumGrowth});
        // If doubling passes the 32-bit limit, only the exact need is allocated; a need beyond
        // that limit returns 0 and nothing is written.
        if (capacity > 0xFFFFFFFFull)
            capacity = needed;
        if (needed > 0xFFFFFFFFull)
            return 0;
        unsigned char* grown = new unsigned char[size_t(capacity)];
        if (m_Buffer && m_Size)
            std::memcpy(grown, m_Buffer, m_Size);
        if (m_Owned)
            delete[] m_Buffer;
        m_Buffer = grown;
        m_Owned = true;
        m_Capacity = unsigned(capacity);
    }
    std::memcpy(m_Buffer + m_Position, data, size);
    m_Position += size;
    m_Size = std::max(m_Size, m_Position);
    return size;
}

void CMemoryWriter::SetPointer(unsigned offset)
{
    m_Position = offset;
}

unsigned char* CMemoryWriter::DetachBuffer()
{
    // A writer still on a caller's or the shared buffer gives nothing and keeps its state.
    if (!m_Owned)
        return nullptr;
    unsigned char* buffer = m_Buffer;
    m_Buffer = nullptr;
    m_Position = m_Size = m_Capacity = 0;
    return buffer;
}
