#pragma once
#include <cstdint>
#include <string>

// Reads the fields of a save held in memory and notices every way it can be short or wrong: each read
// fails (and the reader stays failed) instead of inventing bytes past the end, strings longer than the
// caller allows fail, and AtEnd tells whether bytes are left over. The first failure's reason is kept.
class CSaveReader
{
public:
    explicit CSaveReader(const std::string& bytes) : m_Bytes(bytes) {}

    bool U8(uint8_t& value);
    bool U16(uint16_t& value);
    bool U32(uint32_t& value);
    bool I32(int32_t& value);
    // Also fails on NaN and infinities.
    bool F32(float& value);
    // A 16-bit length and the bytes, at most `maxLength` of them.
    bool String(std::string& value, size_t maxLength, const char* what);
    // Marks the reader failed with a reason (for values that read well but make no sense).
    bool Fail(const std::string& reason);

    size_t GetRemaining() const { return m_Bytes.size() - m_Offset; }
    bool Ok() const { return m_Error.empty(); }
    // True when everything was read and nothing is left.
    bool AtEnd();
    const std::string& GetError() const { return m_Error; }

private:
    bool Take(void* out, size_t size, const char* what);

    const std::string& m_Bytes;
    size_t m_Offset = 0;
    std::string m_Error;
};
