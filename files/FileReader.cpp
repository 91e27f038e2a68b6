/*
 * Reads through a platform file; a short read zero-fills the rest of the caller's buffer and
 * returns only the count actually read.
 */
#include "files/FileReader.h"

#include <cstring>

CFileReader::CFileReader(const CPlatformFile& file) : IFile(FF_Reader | FF_FileBased), m_File(file), m_Size(m_File.GetSize())
{
}

CFileReader::~CFileReader()
{
    m_File.Close();
}

unsigned CFileReader::Serialize(void* data, unsigned size)
{
    if (!data || size == 0)
        return 0;
    unsigned read = 0;
    m_File.Read(data, size, read);
    if (read < size)
        std::memset(static_cast<unsigned char*>(data) + read, 0, size - read);
    return read;
}
