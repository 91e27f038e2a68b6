/*
 * Reflects a structure member held inline or, with PF_ByPointer, through a pointer. GetInstance
 * resolves both forms so Compare, Serialize, Export and XML conversion can defer to the CStruct.
 * When reading, the member's slot is published in g_PendingByPointerSlot for the structure's read.
 * That lets CStruct::Read create an instance at the first record when the pointer is null. Copy
 * and Clean act on the pointer itself when by pointer, and on the contained members otherwise.
 */
#include "reflection/StructProperty.h"

#include "files/File.h"
#include "reflection/Serialization_internal.h"
#include "reflection/Struct.h"
#include "reflection/XML_internal.h"

#include <cstring>

using namespace ReflectionInternal;

CStructProperty::CStructProperty(const CName& name, unsigned offset, unsigned char flags, CStruct* structure)
    : IProperty(FT_StructProperty, name, offset, flags), m_Structure(structure)
{
}

unsigned CStructProperty::Size() const
{
    // For a 24-byte structure, this is 24 inline and sizeof(void*) by pointer.
    return IsByPointer() ? unsigned(sizeof(void*)) : m_Structure->GetSize();
}

void* CStructProperty::GetInstance(void* member) const
{
    // By pointer, the result is whatever the member holds, possibly null.
    return IsByPointer() ? *static_cast<void**>(member) : member;
}

const void* CStructProperty::GetInstance(const void* member) const
{
    return IsByPointer() ? *static_cast<void* const*>(member) : member;
}

bool CStructProperty::Compare(const void* value, const void* other, unsigned mode) const
{
    // Through CStruct::Compare, two null pointers are equal, while one null and one set are not.
    return m_Structure->Compare(GetInstance(value), GetInstance(other), mode);
}

void CStructProperty::Copy(void* dst, const void* src) const
{
    // Only the pointer is copied, so both members then share one instance, which this property
    // never frees.
    if (IsByPointer())
        *static_cast<void**>(dst) = *static_cast<void* const*>(src);
    else
        m_Structure->Copy(dst, src);
}

void CStructProperty::Clean(void* member) const
{
    // The pointer is nulled without freeing the instance it held.
    if (IsByPointer())
        *static_cast<void**>(member) = nullptr;
    else
        m_Structure->Clean(member);
}

bool CStructProperty::Serialize(IFile& file, void* member, void* defaultMember, CObjectReferencesMapper* mapper) const
{
    // A null default pointer passes null defaults, so every non-transient property is written.
    if (file.IsWriter())
        return m_Structure->Serialize(file, GetInstance(member), defaultMember ? GetInstance(defaultMember) : nullptr,
                                      mapper);
    // Set just before the structure's read and cleared after, so the slot never outlives this
    // member.
    g_PendingByPointerSlot = IsByPointer() ? static_cast<void**>(member) : nullptr;
    bool read = m_Structure->Serialize(file, GetInstance(member), nullptr, mapper);
    g_PendingByPointerSlot = nullptr;
    return read;
}

bool CStructProperty::Export(const void* member, std::string& text) const
{
    const void* instance = GetInstance(member);
    // A null pointer exports as "NULL" and counts as success.
    if (!instance)
    {
        text = "NULL";
        return true;
    }
    text.clear();
    std::string piece;
    for (IProperty* property : m_Structure->GetAllProperties())
    {
        // Properties that fail to export are dropped. Fields a=1, b failing and c=2 give "1; 2".
        if (!property->Export(property->GetMember(instance), piece))
            continue;
        if (!text.empty())
            text += "; ";
        text += piece;
    }
    return true;
}

bool CStructProperty::XMLConverter(rapidxml::xml_node<char>* node, IFile& file) const
{
    if (file.IsWriter())
    {
        XMLNode* source = node;
        XMLNode* first = node ? node->first_node() : nullptr;
        // If the first child is an element named exactly "object", its children supply the
        // properties. Otherwise the node's own children do.
        if (first && first->type() == rapidxml::node_element && first->name_size() == 6 &&
            std::memcmp(first->name(), "object", 6) == 0)
            source = first;
        return m_Structure->XMLConverter(source, file);
    }
    // On a reader, the structure appends its elements directly under node.
    return m_Structure->XMLConverter(node, file);
}

bool CStructProperty::TXTConverter(FormattedString& text, IFile& file) const
{
    return m_Structure->TXTConverter(text, file);
}

void CStructProperty::CollectOwnedRanges(const void* member,
                                         std::vector<std::pair<const char*, const char*>>& out) const
{
    // A pointed instance is not freed when the member moves, so only values inside are followed.
    if (IsByPointer())
        return;
    // Only inline members are followed, each property adding the ranges of its own member.
    for (IProperty* property : m_Structure->GetAllProperties())
        property->CollectOwnedRanges(property->GetMember(member), out);
}
