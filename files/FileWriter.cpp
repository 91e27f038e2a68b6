#include "files/FileWriter.h"

CFileWriter::CFileWriter(const CPlatformFile& file) : IFile(FF_Writer | FF_FileBased), m_File(file)
{
}

CFileWriter::~CFileWriter()
{
    m_File.Close();
}

unsigned CFileWriter::Serialize(void* data, unsigned size)
{
    if (!data || size == 0)
        return 0;
    unsigned written = 0;
    return m_File.Write(data, size, written) ? written : 0;
}
