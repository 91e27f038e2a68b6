#pragma once
#include <cstdint>
#include <string>

// An unbuffered file handle. Owned and used by one thread at a time; the owner calls Close.
// Failures come back as false, zero counts or an invalid handle; nothing is logged here.
class CPlatformFile
{
public:
    // 100-ns units since 1601-01-01 UTC.
    class CTime
    {
    public:
        CTime() = default;
        explicit CTime(uint64_t value) : m_Value(value) {}
        bool operator>(const CTime& other) const { return m_Value > other.m_Value; }
        uint64_t GetValue() const { return m_Value; }

    private:
        uint64_t m_Value = 0;
    };

    static constexpr int InvalidHandle = -1;

    CPlatformFile() = default;
    ~CPlatformFile() = default;

    explicit operator bool() const { return IsValid(); }
    bool IsValid() const { return m_Handle != InvalidHandle; }

    bool CreateReader(const char* path);
    // append: open or create and start at 0; otherwise create or truncate.
    // Missing parent folders are created and the open is tried once more.
    bool CreateWriter(const char* path, bool append);
    bool Close();
    bool FlushBuffers();

    uint32_t GetSize() const;
    CTime GetCreationTime() const;
    CTime GetLastAccessTime() const;
    CTime GetLastWriteTime() const;

    unsigned Read(void* buffer, unsigned size, unsigned& bytesRead);
    // Returns 1 on success, 0 on failure.
    unsigned Write(const void* buffer, unsigned size, unsigned& bytesWritten);
    bool SetEndOfFile();
    unsigned SetPointerBegin(int offset);
    unsigned SetPointerCurrent(int offset);
    unsigned GetOffset() const;

    std::string m_Name;

private:
    bool OpenForWriting(const char* path, bool append);

    int m_Handle = InvalidHandle;
};
