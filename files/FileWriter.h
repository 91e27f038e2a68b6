#pragma once
#include "app/platform/PlatformFile.h"
#include "files/File.h"

// Writes a platform file (flags 0x5); closes it on destruction.
class CFileWriter : public IFile
{
public:
    explicit CFileWriter(const CPlatformFile& file);
    ~CFileWriter() override;

    unsigned Serialize(void* data, unsigned size) override;
    unsigned GetOffset() override { return m_File.GetOffset(); }
    unsigned GetSize() override { return m_File.GetSize(); }
    void SetPointer(unsigned offset) override { m_File.SetPointerBegin(int(offset)); }
    bool IsValid() override { return m_File.IsValid(); }
    void Flush() override { m_File.FlushBuffers(); }

private:
    CPlatformFile m_File;
};
