/*
 * Serializes a font definition as little-endian binary. Read checks the glyph count against the
 * remaining data, decodes each fixed-size record and the trailing metrics and flags, and rejects
 * out-of-range values. Write builds the whole file in one zero-filled buffer and writes it in one
 * call.
 */
#include "gui/FontDefinition.h"

#include "files/File.h"

#include <cmath>
#include <cstring>

namespace
{
// Writes v low byte first, so 0x01020304 becomes 04 03 02 01.
void PutU32(uint8_t* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* in)
{
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

// Copies the bits instead of casting pointers, so the float is reinterpreted without breaking
// strict aliasing.
float GetF32(const uint8_t* in)
{
    const uint32_t bits = GetU32(in);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

void PutF32(uint8_t* out, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutU32(out, bits);
}

bool ReadU32(IFile& file, uint32_t& v)
{
    uint8_t bytes[4];
    if (file.Serialize(bytes, 4) != 4)
        return false;
    v = GetU32(bytes);
    return true;
}
} // namespace

bool CFontDefinition::Read(IFile& file, std::string& error)
{
    m_Glyphs.clear();
    uint32_t count = 0;
    if (!ReadU32(file, count))
    {
        error = "empty file";
        return false;
    }
    // The count is checked before any allocation; the 18 trailing bytes are four 32-bit metrics
    // plus two flag bytes. The product is computed in 64 bits so a huge count cannot wrap, and
    // offset > size is tested first so size - offset cannot underflow. For example, a count of 2
    // needs 2 * FileSize + 18 bytes left after the count.
    const unsigned size = file.GetSize();
    const unsigned offset = file.GetOffset();
    const unsigned long long needed = (unsigned long long)count * BMChar::FileSize + 18;
    if (offset > size || needed > size - offset)
    {
        error = "glyph count " + std::to_string(count) + " is beyond the data";
        return false;
    }
    m_Glyphs.resize(count);
    for (BMChar& glyph : m_Glyphs)
    {
        uint8_t record[BMChar::FileSize];
        if (file.Serialize(record, BMChar::FileSize) != BMChar::FileSize)
        {
            error = "the glyph records end early";
            return false;
        }
        // The code is a little-endian 16-bit value; the offsets are signed bytes, so 0xFF reads as
        // -1.
        glyph.m_Code = uint16_t(record[0] | record[1] << 8);
        glyph.m_Width = record[2];
        glyph.m_Height = record[3];
        glyph.m_XOffset = int8_t(record[4]);
        glyph.m_YOffset = int8_t(record[5]);
        glyph.m_XAdvance = record[6];
        for (int i = 0; i < 8; ++i)
        {
            glyph.m_UV[i] = GetF32(record + 8 + 4 * i);
            if (!std::isfinite(glyph.m_UV[i]) || glyph.m_UV[i] < 0.0f || glyph.m_UV[i] > 1.0f)
            {
                error = "glyph " + std::to_string(glyph.m_Code) + " has texture coordinates outside the atlas";
                return false;
            }
        }
        // Image pointers are never taken from the file; glyph pixels exist only after rasterizing.
        glyph.m_Image = nullptr;
    }
    uint32_t values[4];
    uint8_t flags[2];
    for (uint32_t& v : values)
        if (!ReadU32(file, v))
        {
            error = "the font metrics end early";
            return false;
        }
    if (file.Serialize(flags, 2) != 2)
    {
        error = "the font flags end early";
        return false;
    }
    // Only the line height is range-checked; the other metrics are taken as stored.
    m_LineHeight = int(values[0]);
    m_Base = int(values[1]);
    m_Size = int(values[2]);
    m_Outline = int(values[3]);
    m_BlackOutline = flags[0] != 0;
    m_ForceAutohint = flags[1] != 0;
    if (m_LineHeight <= 0 || m_LineHeight > 255)
    {
        error = "line height " + std::to_string(m_LineHeight) + " out of range";
        return false;
    }
    return true;
}

bool CFontDefinition::Write(IFile& file) const
{
    // Zero-filling leaves every byte the loop does not write as 0.
    std::vector<uint8_t> bytes(4 + m_Glyphs.size() * BMChar::FileSize + 18, 0);
    PutU32(bytes.data(), uint32_t(m_Glyphs.size()));
    uint8_t* out = bytes.data() + 4;
    for (const BMChar& glyph : m_Glyphs)
    {
        out[0] = uint8_t(glyph.m_Code);
        out[1] = uint8_t(glyph.m_Code >> 8);
        out[2] = glyph.m_Width;
        out[3] = glyph.m_Height;
        out[4] = uint8_t(glyph.m_XOffset);
        out[5] = uint8_t(glyph.m_YOffset);
        out[6] = glyph.m_XAdvance;
        for (int i = 0; i < 8; ++i)
            PutF32(out + 8 + 4 * i, glyph.m_UV[i]);
        out += BMChar::FileSize; // the image pointer's 4 bytes stay 0
    }
    PutU32(out, uint32_t(m_LineHeight));
    PutU32(out + 4, uint32_t(m_Base));
    PutU32(out + 8, uint32_t(m_Size));
    PutU32(out + 12, uint32_t(m_Outline));
    out[16] = m_BlackOutline ? 1 : 0;
    out[17] = m_ForceAutohint ? 1 : 0;
    return file.Serialize(bytes.data(), unsigned(bytes.size())) == bytes.size();
}
