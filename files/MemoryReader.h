#pragma once
#include "files/File.h"

// Reads a byte buffer (flags 0xA), optionally owning it (freed with delete[]).
class CMemoryReader : public IFile
{
public:
    CMemoryReader(const void* buffer, unsigned size, bool ownsBuffer);
    ~CMemoryReader() override;

    // Past the end it returns what remains and zero-fills the rest of `data`.
    unsigned Serialize(void* data, unsigned size) override;
    unsigned GetOffset() override { return m_Position; }
    unsigned GetSize() override { return m_Size; }
    void SetPointer(unsigned offset) override;
    const void* GetData() override { return m_Buffer; }
    bool IsValid() override { return m_Buffer != nullptr; }

private:
    unsigned m_Position = 0;
    const unsigned char* m_Buffer;
    bool m_Owned;
    unsigned m_Size;
};
