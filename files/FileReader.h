#pragma once
#include "platform/PlatformFile.h"
#include "files/File.h"

// Reads a platform file (flags 0x6). The size is taken once, at opening.
class CFileReader : public IFile
{
public:
    // Takes over an open platform file; closes it on destruction.
    explicit CFileReader(const CPlatformFile& file);
    ~CFileReader() override;

    unsigned Serialize(void* data, unsigned size) override;
    unsigned GetOffset() override { return m_File.GetOffset(); }
    unsigned GetSize() override { return m_Size; }
    void SetPointer(unsigned offset) override { m_File.SetPointerBegin(int(offset)); }
    bool IsValid() override { return m_File.IsValid(); }

private:
    CPlatformFile m_File;
    unsigned m_Size;
};
