/*
 * Writes each line with a trailing newline to a file opened in "w" mode. A failed open leaves
 * m_File null, so every Write does nothing.
 */
#include "core/FileOutput.h"

CFileOutput::CFileOutput(const char* path) : m_File(std::fopen(path, "w"))
{
}

CFileOutput::~CFileOutput()
{
    if (m_File)
        std::fclose(m_File);
}

void CFileOutput::Write(ELogName, const char* text)
{
    if (!m_File)
        return;
    std::fputs(text, m_File);
    std::fputc('\n', m_File);
    std::fflush(m_File);
}
