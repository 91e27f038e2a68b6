/*
 * Converts between UTF-8 bytes and the 16-bit character codes that glyphs use. Decode reads one
 * sequence at a byte index and reports its byte length, answering Replacement for malformed,
 * truncated, overlong, surrogate and over-16-bit input; ToCodes walks a whole string with it.
 * Encode writes one code as one to three bytes.
 */
#include "gui/Utf8.h"

uint16_t CUtf8::Decode(const char* text, size_t size, size_t i, size_t& length)
{
    // An index out of range gives length 0, so callers that advance by length must bound their own
    // loops.
    length = 0;
    if (!text || i >= size)
        return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text) + i;
    const size_t left = size - i;
    // Errors keep length 1, so a scan skips one bad byte and resynchronises.
    length = 1;
    const unsigned c = s[0];
    if (c < 0x80)
        return uint16_t(c);
    unsigned need = 0;
    unsigned code = 0;
    unsigned minimum = 0;
    if ((c & 0xE0) == 0xC0)
    {
        need = 1;
        code = c & 0x1F;
        minimum = 0x80;
    }
    else if ((c & 0xF0) == 0xE0)
    {
        need = 2;
        code = c & 0x0F;
        minimum = 0x800;
    }
    else if ((c & 0xF8) == 0xF0)
    {
        need = 3;
        code = c & 0x07;
        minimum = 0x10000;
    }
    else
        return Replacement;
    // The lead byte announces more bytes than remain in the text.
    if (need >= left)
        return Replacement;
    for (unsigned k = 1; k <= need; ++k)
    {
        if ((s[k] & 0xC0) != 0x80)
            return Replacement;
        // For C3 A9, code 0x03 becomes (0x03 << 6) | 0x29 = 0xE9.
        code = (code << 6) | (s[k] & 0x3F);
    }
    // Overlong forms such as C0 80, and surrogate codes, are refused.
    if (code < minimum || (code >= 0xD800 && code <= 0xDFFF))
        return Replacement;
    length = need + 1;
    // Glyph codes are 16 bits: characters beyond them have no glyph.
    return code > 0xFFFF ? Replacement : uint16_t(code);
}

std::u16string CUtf8::ToCodes(const std::string& text)
{
    std::u16string out;
    size_t length = 0;
    for (size_t i = 0; i < text.size(); i += length)
        out.push_back(char16_t(Decode(text.data(), text.size(), i, length)));
    return out;
}

std::string CUtf8::Encode(uint16_t code)
{
    std::string out;
    if (code < 0x80)
        out += char(code);
    else if (code < 0x800)
    {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    }
    else
    {
        // Every code from 0x800 up takes three bytes, since codes never exceed 16 bits; 0xE9 takes
        // the two-byte branch and encodes as C3 A9.
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
    return out;
}
