/*
 * Implements text import and export for scalar, string and name properties, plus binary
 * serialization for bools, strings and names. Numbers are parsed with strtol, strtoul, strtof and
 * strtod, narrowed by masking or conversion, and exported with to_string or a %g format. Bools are
 * handled through their raw byte, so any nonzero byte counts as true. Binary reads go through the
 * bounded readers, so strings and names are checked against what remains of the current record.
 */
#include "reflection/SimpleProperties.h"

#include "files/File.h"
#include "reflection/FormattedString.h"
#include "reflection/Serialization_internal.h"
#include "reflection/XML_internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace ReflectionInternal;

namespace
{
// strto* instead of sscanf: the same accepted texts ("%d", "%u", "%f", "%lf"), but out-of-range
// numbers saturate instead of being undefined.
bool ParseLong(const char* text, long& value)
{
    if (!text)
        return false;
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    // Succeeds when at least one character is consumed, so trailing text is ignored: "12px" gives
    // 12, and "px" fails.
    return end != text;
}

bool ParseUnsigned(const char* text, unsigned long& value)
{
    if (!text)
        return false;
    char* end = nullptr;
    value = std::strtoul(text, &end, 10);
    return end != text;
}

std::string Format(const char* format, double value)
{
    char buffer[64];
    // %g keeps six significant digits, so 3.14159265 exports as 3.14159.
    std::snprintf(buffer, sizeof(buffer), format, value);
    return buffer;
}
} // namespace

bool CIntProperty::Export(const void* member, std::string& text) const
{
    text = std::to_string(Value(member));
    return true;
}

bool CIntProperty::Import(void* member, const char* text) const
{
    long value = 0;
    if (!ParseLong(text, value))
        return false;
    // The unsigned conversion keeps the low bits, so with a 64-bit long the text "4294967297"
    // stores 1.
    Value(member) = int(unsigned(value));
    return true;
}

bool CByteProperty::Export(const void* member, std::string& text) const
{
    text = std::to_string(unsigned(Value(member)));
    return true;
}

bool CByteProperty::Import(void* member, const char* text) const
{
    unsigned long value = 0;
    if (!ParseUnsigned(text, value))
        return false;
    // "300" stores 44 (300 & 255). strtoul accepts "-1" as its largest value, which stores 255.
    Value(member) = (unsigned char)(value & 0xFF);
    return true;
}

bool CShortProperty::Export(const void* member, std::string& text) const
{
    text = std::to_string(int(Value(member)));
    return true;
}

bool CShortProperty::Import(void* member, const char* text) const
{
    long value = 0;
    if (!ParseLong(text, value))
        return false;
    // "70000" keeps 70000 & 0xFFFF, which is 4464.
    Value(member) = short((unsigned long)value & 0xFFFF);
    return true;
}

namespace
{
// A bool member read as its byte, so a stray value never makes an invalid bool.
bool BoolByte(const void* member)
{
    return *static_cast<const unsigned char*>(member) != 0;
}
} // namespace

bool CBoolProperty::Compare(const void* value, const void* other, unsigned mode) const
{
    // Any two nonzero bytes compare equal, for example 1 and 2.
    return BoolByte(value) == BoolByte(other);
}

void CBoolProperty::Copy(void* dst, const void* src) const
{
    // Copying through BoolByte stores a proper bool even when the source byte holds another
    // nonzero value.
    Value(dst) = BoolByte(src);
}

bool CBoolProperty::Serialize(IFile& file, void* member, void* defaultMember, CObjectReferencesMapper* mapper) const
{
    // One byte, 0 or 1, is written. When reading, this byte is overwritten, and the read must fit
    // within the record's limit.
    unsigned char byte = BoolByte(member) ? 1 : 0;
    if (file.IsWriter())
        return file.Serialize(&byte, 1) == 1;
    if (!ReadBytes(file, &byte, 1))
        return false;
    Value(member) = byte != 0;
    return true;
}

bool CBoolProperty::Export(const void* member, std::string& text) const
{
    text = BoolByte(member) ? "true" : "false";
    return true;
}

bool CBoolProperty::Import(void* member, const char* text) const
{
    // Only the exact text "true" sets true; "True", "1" and null give false, and the import never
    // fails.
    Value(member) = text && std::strcmp(text, "true") == 0;
    return true;
}

bool CFloatProperty::Export(const void* member, std::string& text) const
{
    text = Format("%g", Value(member));
    return true;
}

bool CFloatProperty::Import(void* member, const char* text) const
{
    if (!text)
        return false;
    char* end = nullptr;
    // strtof saturates, so "1e50" stores infinity; trailing text is ignored, as with the integers.
    float value = std::strtof(text, &end);
    if (end == text)
        return false;
    Value(member) = value;
    return true;
}

bool CDoubleProperty::Export(const void* member, std::string& text) const
{
    text = Format("%g", Value(member));
    return true;
}

bool CDoubleProperty::Import(void* member, const char* text) const
{
    if (!text)
        return false;
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (end == text)
        return false;
    Value(member) = value;
    return true;
}

bool CStringSTLProperty::Serialize(IFile& file, void* member, void* defaultMember, CObjectReferencesMapper* mapper) const
{
    if (file.IsWriter())
    {
        file << Value(member);
        return true;
    }
    // Read back through ReadString, whose length is checked against the current record.
    return ReadString(file, Value(member));
}

bool CStringSTLProperty::Export(const void* member, std::string& text) const
{
    text = Value(member);
    return true;
}

bool CStringSTLProperty::Import(void* member, const char* text) const
{
    Value(member) = text ? text : "";
    return true;
}

bool CStringSTLProperty::XMLConverter(rapidxml::xml_node<char>* node, IFile& file) const
{
    std::string text;
    // Writing turns the XML node's value into the binary string, and reading does the reverse and
    // fills the node.
    if (file.IsWriter())
    {
        text = XMLValue(node);
        file << text;
        return true;
    }
    if (!ReadString(file, text))
        return false;
    SetXMLValue(node, text);
    return true;
}

bool CStringSTLProperty::TXTConverter(FormattedString& text, IFile& file) const
{
    // Only the reading direction produces text: the value is appended in quotes on its own line.
    if (file.IsWriter())
        return true;
    std::string value;
    if (!ReadString(file, value))
        return false;
    text.Append("\"" + value + "\"");
    text.EndLine();
    return true;
}

bool CNameProperty::Serialize(IFile& file, void* member, void* defaultMember, CObjectReferencesMapper* mapper) const
{
    if (file.IsWriter())
    {
        file << Value(member);
        return true;
    }
    // ReadName rejects indexes outside the names table and then leaves the member unchanged.
    return ReadName(file, Value(member));
}

bool CNameProperty::Export(const void* member, std::string& text) const
{
    text = Value(member).c_str();
    return true;
}

bool CNameProperty::Import(void* member, const char* text) const
{
    // A null text becomes the empty name.
    Value(member) = CName(text ? text : "");
    return true;
}
