/*
 * Reads fixed-width fields from a borrowed byte string, which must outlive the reader, by copying
 * them from m_Offset onward. Every read goes through Take, which does nothing once an error is
 * recorded. After the first Fail, all later reads return false and the first reason is the one
 * kept.
 */
#include "game/progress/SaveReader.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

bool CSaveReader::Fail(const std::string& reason)
{
    // Later Fail calls still return false, so callers can end an expression with them.
    if (m_Error.empty())
        m_Error = reason;
    return false;
}

bool CSaveReader::Take(void* out, size_t size, const char* what)
{
    if (!Ok())
        return false;
    // Comparing the remaining bytes with size, instead of adding size to the offset, cannot
    // overflow.
    if (GetRemaining() < size)
    {
        char reason[96];
        std::snprintf(reason, sizeof(reason), "cut short at byte %zu (%s)", m_Offset, what);
        return Fail(reason);
    }
    // The bytes are copied raw, so integers come out in native order; the static_assert below
    // requires that order to be little-endian.
    std::memcpy(out, m_Bytes.data() + m_Offset, size);
    m_Offset += size;
    return true;
}

// Saves are little-endian, like the machines this runs on; the static_assert keeps it honest.
static_assert(std::endian::native == std::endian::little, "save files are read as little-endian");

bool CSaveReader::U8(uint8_t& value) { return Take(&value, 1, "byte"); }
bool CSaveReader::U16(uint16_t& value) { return Take(&value, 2, "16-bit value"); }
bool CSaveReader::U32(uint32_t& value) { return Take(&value, 4, "32-bit value"); }
bool CSaveReader::I32(int32_t& value) { return Take(&value, 4, "32-bit value"); }

bool CSaveReader::F32(float& value)
{
    if (!Take(&value, 4, "float"))
        return false;
    // The four bytes are consumed and written to `value` before the check, so a NaN still advances
    // the offset and the reader then stays failed.
    return std::isfinite(value) || Fail("a float that is not a number");
}

bool CSaveReader::String(std::string& value, size_t maxLength, const char* what)
{
    uint16_t length = 0;
    if (!Take(&length, 2, what))
        return false;
    // The length is checked before the resize, so a damaged length never causes a large
    // allocation. A length of 70 against a limit of 64 fails here.
    if (length > maxLength)
    {
        char reason[96];
        std::snprintf(reason, sizeof(reason), "%s of %u bytes (at most %zu)", what, unsigned(length), maxLength);
        return Fail(reason);
    }
    value.resize(length);
    // A length within the limit but past the end of the input fails inside Take as "cut short".
    return Take(value.data(), length, what);
}

bool CSaveReader::AtEnd()
{
    if (!Ok())
        return false;
    // Trailing bytes after a clean read count as damage.
    if (GetRemaining() != 0)
    {
        char reason[96];
        std::snprintf(reason, sizeof(reason), "%zu bytes left over after the last field", GetRemaining());
        return Fail(reason);
    }
    return true;
}
