#pragma once
#include <cstdint>

// A whole file mapped read-only into memory. The bytes stay valid and unchanged until Close or
// destruction, even if another file is renamed over it meanwhile. Any thread may read the bytes; opening
// and closing belong to one thread.
class CPlatformFileMapping
{
public:
    CPlatformFileMapping() = default;
    CPlatformFileMapping(const CPlatformFileMapping&) = delete;
    CPlatformFileMapping& operator=(const CPlatformFileMapping&) = delete;
    ~CPlatformFileMapping() { Close(); }

    // False when the file cannot be opened or mapped. An empty file maps to no bytes and succeeds.
    bool Open(const char* path);
    void Close();

    bool IsOpen() const { return m_Open; }
    const unsigned char* GetData() const { return m_Data; }
    uint64_t GetSize() const { return m_Size; }

private:
    const unsigned char* m_Data = nullptr;
    uint64_t m_Size = 0;
    bool m_Open = false;
};
