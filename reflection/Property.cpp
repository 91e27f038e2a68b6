/*
 * Base behaviour shared by every property. It manages a registration handle tied to the owning
 * structure, moves raw bytes in the stream's direction, and gives a default scalar conversion.
 * That conversion passes a member's bytes through a zeroed 16-byte buffer between the binary
 * payload and Export/Import text.
 */
#include "reflection/Property.h"

#include "core/Check.h"
#include "files/File.h"
#include "reflection/FormattedString.h"
#include "reflection/RTTISystem.h"
#include "reflection/Serialization_internal.h"
#include "reflection/Struct.h"
#include "reflection/XML_internal.h"

using namespace ReflectionInternal;

IProperty::IProperty(EFieldType type, const CName& name, unsigned offset, unsigned char flags)
    : IField(type, name), m_Offset(offset), m_Flags(flags)
{
}

IProperty::~IProperty()
{
    // The handle is returned only while GRTTI still exists.
    if (m_Handle && GRTTI)
        GRTTI->ReleasePropertyHandle(m_Handle);
}

void IProperty::SetOwner(CStruct* owner)
{
    m_Struct = owner;
    // The handle is allocated once, on the first owner. Later calls keep it.
    if (owner && !m_Handle && GRTTI)
        m_Handle = GRTTI->AllocatePropertyHandle(this);
}

bool IProperty::SerializeBytes(IFile& file, void* data, unsigned size)
{
    // A write succeeds only when every byte was accepted.
    if (file.IsWriter())
        return file.Serialize(data, size) == size;
    return ReadBytes(file, data, size);
}

bool IProperty::XMLConverter(rapidxml::xml_node<char>* node, IFile& file) const
{
    // Scalars only: every scalar member fits here.
    alignas(8) unsigned char value[16] = {};
    unsigned size = Size();
    // A member wider than the buffer cannot use this scalar form. For example, a 24-byte member
    // returns false.
    if (size > sizeof(value))
        return false;
    if (file.IsWriter())
    {
        const char* text = node ? node->value() : "";
        // Import writes into a zeroed buffer. What lands there on a failed import depends on the
        // property's Import.
        bool imported = Import(value, text);
        if (!imported)
            VeskLog(LOG_Reflection, "Invalid value '%s' for property '%s'", text, GetName().c_str());
        // The bytes go out either way so an array's element payloads stay aligned; the caller drops
        // the whole record on false.
        file.Serialize(value, size);
        return imported;
    }
    if (!ReadBytes(file, value, size))
        return false;
    std::string text;
    // A failed Export writes an empty value rather than partial text.
    if (!Export(value, text))
        text.clear();
    SetXMLValue(node, text);
    return true;
}

bool IProperty::TXTConverter(FormattedString& text, IFile& file) const
{
    if (file.IsWriter())
        return true;
    alignas(8) unsigned char value[16] = {};
    unsigned size = Size();
    // Sizes over 16 bytes and truncated payloads both fail before anything is appended.
    if (size > sizeof(value) || !ReadBytes(file, value, size))
        return false;
    std::string exported;
    if (!Export(value, exported))
        exported.clear();
    text.Append(exported);
    text.EndLine();
    return true;
}
