#pragma once
#include "files/File.h"

// A growable in-memory writer (flags 0x9). Deleting it tells the owner first, then frees an owned buffer.
class CMemoryWriter : public IFile
{
public:
    static constexpr unsigned SERIALIZATION_BUFFER_SIZE = 65536;

    // Starts with an empty owned buffer.
    CMemoryWriter();
    // Starts on a caller's buffer (not owned) of the given capacity.
    CMemoryWriter(void* buffer, unsigned capacity);
    ~CMemoryWriter() override;

    // A writer on the process-wide scratch buffer, so small objects need no allocation. One such
    // writer at a time; its bytes must be consumed before the next one starts.
    static CMemoryWriter* CreateOnSharedBuffer();
    static unsigned char* GetSharedBuffer();

    unsigned Serialize(void* data, unsigned size) override;
    unsigned GetOffset() override { return m_Position; }
    unsigned GetSize() override { return m_Size; }
    void SetPointer(unsigned offset) override;
    const void* GetData() override { return m_Buffer; }

    bool OwnsBuffer() const { return m_Owned; }
    unsigned GetCapacity() const { return m_Capacity; }
    // Hands an owned buffer to the caller (who frees it with delete[]); the writer is left empty.
    unsigned char* DetachBuffer();

private:
    unsigned char* m_Buffer = nullptr;
    unsigned m_Position = 0;
    unsigned m_Size = 0;
    bool m_Owned = true;
    unsigned m_Capacity = 0;
};
