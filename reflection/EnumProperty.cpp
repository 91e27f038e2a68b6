/*
 * Reflects a member that holds one option of a CEnum, stored in as many bytes as the enumeration
 * gives. GetValue widens that storage to an unsigned and SetValue narrows it back; comparing,
 * copying, exporting and importing all go through these two. Export and Import turn the value into
 * option names, written as a comma list when the property is a bit set, and Import logs names that
 * match no option.
 */
#include "reflection/EnumProperty.h"

#include "core/Check.h"
#include "reflection/Enum.h"
#include "reflection/Object.h"
#include "reflection/Serialization_internal.h"

#include <cstdint>
#include <cstring>
#include <string_view>

using namespace ReflectionInternal;

CEnumProperty::CEnumProperty(const CName& name, unsigned offset, unsigned char flags, CEnum* enumeration)
    : IProperty(FT_EnumProperty, name, offset, flags), m_Enum(enumeration)
{
}

unsigned CEnumProperty::Size() const
{
    // Without an enumeration the size is 0, which GetValue and SetValue treat as nothing stored
    // and Serialize skips.
    return m_Enum ? m_Enum->GetSize() : 0;
}

unsigned CEnumProperty::GetValue(const void* member) const
{
    switch (Size())
    {
    case 1:
        return *static_cast<const uint8_t*>(member);
    case 2:
        return *static_cast<const uint16_t*>(member);
    case 4:
        return *static_cast<const uint32_t*>(member);
    // Any other size reads as 0.
    default:
        return 0;
    }
}

void CEnumProperty::SetValue(void* member, unsigned value) const
{
    switch (Size())
    {
    // Narrowing keeps the low bits: 300 stored in one byte becomes 44.
    case 1:
        *static_cast<uint8_t*>(member) = uint8_t(value);
        break;
    case 2:
        *static_cast<uint16_t*>(member) = uint16_t(value);
        break;
    case 4:
        *static_cast<uint32_t*>(member) = uint32_t(value);
        break;
    default:
        break;
    }
}

bool CEnumProperty::Compare(const void* value, const void* other, unsigned mode) const
{
    // mode is not used: two values are equal when their widened integers are equal.
    return GetValue(value) == GetValue(other);
}

void CEnumProperty::Copy(void* dst, const void* src) const
{
    SetValue(dst, GetValue(src));
}

bool CEnumProperty::Serialize(IFile& file, void* member, void* defaultMember, CObjectReferencesMapper* mapper) const
{
    unsigned size = Size();
    // Sizes other than 1, 2 or 4 write and read nothing, yet still report success.
    if (size != 1 && size != 2 && size != 4)
        return true;
    return SerializeBytes(file, member, size);
}

bool CEnumProperty::Export(const void* member, std::string& text) const
{
    if (!m_Enum)
        return false;
    unsigned value = GetValue(member);
    if (IsBitSet())
    {
        text = m_Enum->ToString(value);
        return true;
    }
    CName option;
    // FindName takes the int form, so a 4-byte 0xFFFFFFFF is looked up as -1, the option CEnum
    // keeps apart.
    if (!m_Enum->FindName(int(value), option))
        return false;
    text = option.c_str();
    return true;
}

void CEnumProperty::LogUnknownOptions(const char* text) const
{
    // Older data holds numbers, which FromString reads as such.
    if (CObject::s_CurObjSerializationVer < 3)
        return;
    std::string_view rest(text);
    while (!rest.empty())
    {
        size_t comma = rest.find(',');
        std::string_view piece = rest.substr(0, comma);
        int value = 0;
        // The text is split at commas the same way FromString splits it, so every piece FromString
        // dropped is logged here, once for each time it appears.
        if (!m_Enum->FindValue(CName::Find(piece), value))
            VeskLog(LOG_Reflection, "'%.*s' is no option of '%s' (property '%s'), it is left out", int(piece.size()),
                    piece.data(), m_Enum->GetName().c_str(), GetName().c_str());
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
}

bool CEnumProperty::Import(void* member, const char* text) const
{
    if (!m_Enum)
        return false;
    if (!text)
        text = "";
    if (IsBitSet())
    {
        SetValue(member, m_Enum->FromString(text));
        LogUnknownOptions(text);
        return true;
    }
    int value = 0;
    // An unknown or empty name leaves value at 0, so 0 is stored. Only an unknown name that is not
    // empty is logged.
    if (!m_Enum->FindValue(CName::Find(text), value) && *text)
        VeskLog(LOG_Reflection, "'%s' is no option of '%s' (property '%s'), 0 is used", text, m_Enum->GetName().c_str(),
                GetName().c_str());
    SetValue(member, unsigned(value));
    // Import succeeds even when the name was unknown.
    return true;
}
