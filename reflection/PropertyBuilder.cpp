/*
 * Turns the type text given at class registration into a property object. Scalars are matched by
 * name, with "Float" and "string" matched exactly and the others as case-insensitive prefixes. The
 * prefixes "@", "#" and "$" build array, vector and smart-pointer properties around an element
 * built by a recursive call. Any other token is looked up in GRTTI as a class, enum or struct. A
 * property with an owner is added to it; element properties are built with no owner at offset 0
 * and handed to their container.
 */
#include "reflection/PropertyBuilder.h"

#include "core/Check.h"
#include "reflection/ArrayProperty.h"
#include "reflection/Enum.h"
#include "reflection/EnumProperty.h"
#include "reflection/ListProperty.h"
#include "reflection/ObjectProperty.h"
#include "reflection/RTTISystem.h"
#include "reflection/STLVectorProperty.h"
#include "reflection/Serialization_internal.h"
#include "reflection/SimpleProperties.h"
#include "reflection/SmartPtrProperty.h"
#include "reflection/StructProperty.h"

#include <cctype>
#include <string_view>

using namespace ReflectionInternal;

namespace
{
std::string_view SkipLeading(std::string_view text)
{
    // Every byte up to 32 counts as leading space, including control characters.
    while (!text.empty() && (unsigned char)text.front() <= 32)
        text.remove_prefix(1);
    return text;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // The comparison is ASCII case-insensitive and checks only the prefix, so "uint8_t" matches
    // "Uint8".
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower((unsigned char)text[i]) != std::tolower((unsigned char)prefix[i]))
            return false;
    return true;
}

// A run of characters above space, or a double-quoted text.
std::string_view NextToken(std::string_view text)
{
    if (!text.empty() && text.front() == '"')
    {
        // For an unclosed quote, the rest of the text after it is taken. For example, "\"My Type\"
        // x" gives My Type.
        size_t close = text.find('"', 1);
        return text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    }
    size_t end = 0;
    while (end < text.size() && (unsigned char)text[end] > 32)
        ++end;
    return text.substr(0, end);
}
} // namespace

IProperty* CPropertyBuilder::add(const void* member, const std::string& name, const std::string& type,
                                 const std::string& description, unsigned char flags, float min, float max)
{
    auto* address = static_cast<const char*>(member);
    auto* base = static_cast<const char*>(m_Instance);
    // The member must lie in [base, base + size). With base 1000 and size 16, an address of 1016
    // is rejected.
    if (!address || !base || address < base || (m_Struct && size_t(address - base) >= m_Struct->GetSize()))
    {
        VeskLog(LOG_Reflection, "Member of property '%s' lies outside '%s'", name.c_str(),
                m_Struct ? m_Struct->GetName().c_str() : "");
        return nullptr;
    }
    return createPropertyFromType(m_Struct, type, name, description, flags, unsigned(address - base), min, max);
}

IProperty* CPropertyBuilder::add(unsigned offset, const std::string& name, const std::string& type,
                                 const std::string& description, unsigned char flags, float min, float max)
{
    // Without a struct, no bound is checked.
    if (m_Struct && offset >= m_Struct->GetSize())
    {
        VeskLog(LOG_Reflection, "Member of property '%s' lies outside '%s'", name.c_str(), m_Struct->GetName().c_str());
        return nullptr;
    }
    return createPropertyFromType(m_Struct, type, name, description, flags, offset, min, max);
}

IProperty* CPropertyBuilder::createPropertyFromType(CStruct* owner, const std::string& typeText, const std::string& name,
                                                    const std::string& description, unsigned char flags,
                                                    unsigned offset, float min, float max)
{
    const char* ownerName = owner ? owner->GetName().c_str() : "";
    std::string_view type = SkipLeading(typeText);
    CName propertyName(name);
    // Element properties never make node lists of their own.
    unsigned char elementFlags = flags & ~IProperty::PF_NodeList;
    IProperty* property = nullptr;

    if (StartsWithNoCase(type, "<undefined>"))
    {
        VeskLog(LOG_Reflection, "Undefined type for property '%s' in '%s'", name.c_str(), ownerName);
        return nullptr;
    }
    // A bit set ignores the type text and looks for the enum named "E" plus the property name, so
    // property "Mask" needs "EMask".
    if (flags & IProperty::PF_BitSet)
    {
        std::string enumName = "E" + name;
        CEnum* enumeration = GRTTI ? GRTTI->FindEnum(CName::Find(enumName)) : nullptr;
        if (!enumeration)
        {
            VeskLog(LOG_Reflection, "Unknown field '%s' for property '%s' in '%s'", enumName.c_str(), name.c_str(),
                    ownerName);
            return nullptr;
        }
        property = new CEnumProperty(propertyName, offset, flags, enumeration);
    }
    else if (StartsWithNoCase(type, "Uint8") || StartsWithNoCase(type, "Int8"))
        property = new CByteProperty(propertyName, offset, flags);
    else if (StartsWithNoCase(type, "Uint16") || StartsWithNoCase(type, "Int16"))
        property = new CShortProperty(propertyName, offset, flags);
    else if (type == "Float")
        property = new CFloatProperty(propertyName, offset, flags, min, max);
    else if (StartsWithNoCase(type, "Double"))
        property = new CDoubleProperty(propertyName, offset, flags);
    else if (StartsWithNoCase(type, "Int32") || StartsWithNoCase(type, "Uint32"))
        property = new CIntProperty(propertyName, offset, flags);
    else if (StartsWithNoCase(type, "Bool"))
        property = new CBoolProperty(propertyName, offset, flags);
    else if (type == "string")
        property = new CStringSTLProperty(propertyName, offset, flags);
    else if (StartsWithNoCase(type, "CName"))
        property = new CNameProperty(propertyName, offset, flags);
    else if (!type.empty() && type.front() == '@')
    {
        // For example, "@Int32" builds a CArrayProperty around an ownerless CIntProperty named
        // "@".
        std::string elementType(type.substr(1));
        IProperty* element =
            createPropertyFromType(nullptr, elementType, "@", description, elementFlags, 0, min, max);
        // If the element type fails, the container is not built and null is returned.
        if (!element)
            return nullptr;
        property = new CArrayProperty(propertyName, offset, flags, element);
    }
    else if (!type.empty() && type.front() == '#')
    {
        // A vector's element is named "*" plus its type text.
        std::string elementType(type.substr(1));
        IProperty* element =
            createPropertyFromType(nullptr, elementType, "*" + elementType, description, elementFlags, 0, min, max);
        if (!element)
            return nullptr;
        property = new CSTLVectorProperty(propertyName, offset, flags, element);
    }
    else if (!type.empty() && type.front() == '$')
    {
        std::string pointeeType(type.substr(1));
        // The pointee keeps the property's own name.
        IProperty* pointee = createPropertyFromType(nullptr, pointeeType, name, description, elementFlags, 0, min, max);
        if (!pointee)
            return nullptr;
        // Only an object pointee is accepted. For example, "$Int32" builds an int property that is
        // then deleted and rejected.
        if (pointee->GetType() != FT_Object)
        {
            VeskLog(LOG_Reflection, "Incompatible type '%s' for property '%s' in '%s'", typeText.c_str(), name.c_str(),
                    ownerName);
            delete pointee;
            return nullptr;
        }
        auto* object = static_cast<CObjectProperty*>(pointee);
        // The flag marks the pointee as owned by a smart-pointer property.
        object->SetSmartPointee(true);
        property = new CSmartPtrProperty(propertyName, offset, flags, object);
    }
    else
    {
        // Only the first token is looked up, so text after a space is ignored.
        std::string token(NextToken(type));
        IField* field = GRTTI ? GRTTI->FindField(CName::Find(token)) : nullptr;
        if (!field)
        {
            VeskLog(LOG_Reflection, "Unknown field '%s' for property '%s' in '%s'", token.c_str(), name.c_str(),
                    ownerName);
            return nullptr;
        }
        switch (field->GetType())
        {
        case FT_Class:
        {
            auto* cls = static_cast<CClass*>(field);
            // A node list becomes a CListProperty whose element is an inlined object property
            // named "*" plus the class name, at offset 0.
            if (flags & IProperty::PF_NodeList)
            {
                auto* element = new CObjectProperty(CName("*" + token), 0, IProperty::PF_Inlined, cls);
                property = new CListProperty(propertyName, offset, flags, element);
            }
            else
                property = new CObjectProperty(propertyName, offset, flags, cls);
            break;
        }
        case FT_Enum:
            property = new CEnumProperty(propertyName, offset, flags, static_cast<CEnum*>(field));
            break;
        case FT_Struct:
            property = new CStructProperty(propertyName, offset, flags, static_cast<CStruct*>(field));
            break;
        // Any field kind other than class, enum or struct is rejected.
        default:
            VeskLog(LOG_Reflection, "Incompatible type '%s' for property '%s' in '%s'", token.c_str(), name.c_str(),
                    ownerName);
            return nullptr;
        }
    }

    // Only properties with an owner are added here. Element properties reach the owner through the
    // container that wraps them.
    if (owner)
        owner->AddProperty(property);
    return property;
}

// Properties added through this builder go to a new CStruct of `size` bytes. That size is the
// bound add checks member addresses and offsets against.
CStructBuilder::CStructBuilder(const std::string& name, const void* instance, unsigned size)
    : CPropertyBuilder(new CStruct(name, size, nullptr), instance)
{
}
