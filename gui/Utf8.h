#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// UTF-8 decoding for text layout. Malformed input (stray continuation bytes, truncated or overlong
// sequences, surrogates, code points past 16 bits) decodes to U+FFFD one byte at a time, and nothing
// past the end is ever read.
class CUtf8
{
public:
    static constexpr uint16_t Replacement = 0xFFFD;

    // The character at text[i] as a 16-bit glyph code; `length` receives the bytes it takes (at least
    // 1 while i < size, 0 at the end).
    static uint16_t Decode(const char* text, size_t size, size_t i, size_t& length);
    // Every character of `text` as glyph codes.
    static std::u16string ToCodes(const std::string& text);
    // One code as UTF-8.
    static std::string Encode(uint16_t code);
};
