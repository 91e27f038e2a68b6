/*
 * Reads a file through a shared memory mapping. Open maps the file and records its size. Serialize
 * copies from the mapping at the current position and advances it. m_Size stays zero until a
 * mapping is held, so reads on an unopened or failed stream copy nothing.
 */
#include "files/MappedFileReader.h"

#include <cstring>

CMappedFileReader::CMappedFileReader() : IFile(FF_Reader | FF_MemoryBased)
{
}

CMappedFileReader::~CMappedFileReader() = default;

bool CMappedFileReader::Open(const std::string& path)
{
    // Clearing first means a failed Open leaves no earlier mapping or size behind.
    m_Mapping.reset();
    m_Size = m_Position = 0;
    auto mapping = std::make_shared<CPlatformFileMapping>();
    // Stream sizes and positions are 32-bit.
    if (!mapping->Open(path.c_str()) || mapping->GetSize() > 0xFFFFFFFFull)
        return false;
    m_Size = unsigned(mapping->GetSize());
    m_Mapping = std::move(mapping);
    SetPath(path);
    return true;
}

unsigned CMappedFileReader::Serialize(void* data, unsigned size)
{
    if (!data || size == 0)
        return 0;
    unsigned available = m_Position < m_Size ? m_Size - m_Position : 0;
    unsigned count = size < available ? size : available;
    if (count)
        std::memcpy(data, m_Mapping->GetData() + m_Position, count);
    if (count < size)
        std::memset(static_cast<unsigned char*>(data) + count, 0, size - count);
    m_Position += count;
    return count;
}

const void* CMappedFileReader::GetData()
{
    return m_Mapping ? m_Mapping->GetData() : nullptr;
}
