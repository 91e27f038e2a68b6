#include "files/FileWriter.h"

#include "platform/PlatformIO.h"
#include "core/Check.h"

CFileWriter::CFileWriter(const CPlatformFile& file) : IFile(FF_Writer | FF_FileBased), m_File(file)
{
}

CFileWriter::CFileWriter(const CPlatformFile& file, const std::string& tempPath, const std::string& target)
    : IFile(FF_Writer | FF_FileBased), m_File(file), m_TempPath(tempPath), m_Target(target)
{
}

CFileWriter::~CFileWriter()
{
    if (m_Target.empty())
        m_File.Close();
    else if (!m_Committed)
        Commit();
}

bool CFileWriter::Commit()
{
    if (m_Target.empty() || m_Committed)
        return !m_Failed;
    m_Committed = true;
    // The data must be on disk before the rename makes them the only copy.
    bool ok = !m_Failed && m_File.FlushBuffers();
    ok = m_File.Close() && ok;
    CPlatformIO io; // stateless; GIO may already be gone at shutdown
    if (ok && io.ReplaceFileA(m_TempPath.c_str(), m_Target.c_str()))
        return true;
    m_Failed = true;
    io.DeleteFileA(m_TempPath.c_str());
    VeskLog(LOG_General, "Could not write '%s': the previous file is kept", m_Target.c_str());
    return false;
}

unsigned CFileWriter::Serialize(void* data, unsigned size)
{
    if (!data || size == 0)
        return 0;
    // Commit closed the file: later bytes would be lost without a word.
    VESK_ASSERT(!m_Committed, "'%s' written after it was committed", m_Target.c_str());
    unsigned written = 0;
    if (!m_File.Write(data, size, written) || written != size)
    {
        m_Failed = true;
        return 0;
    }
    return written;
}
