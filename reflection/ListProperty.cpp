/*
 * Treats a node list as an array by following sibling links from the first child, so size and
 * indexed access walk the chain each time. Writing stores the count and element type, then each
 * child; reading fills existing children in order and attaches any created beyond them to the
 * owning object.
 */
#include "reflection/ListProperty.h"

#include "core/Check.h"
#include "files/File.h"
#include "reflection/NodeBridge.h"
#include "reflection/Object.h"
#include "reflection/Serialization_internal.h"

using namespace ReflectionInternal;

CListProperty::CListProperty(const CName& name, unsigned offset, unsigned char flags, IProperty* element)
    : IArrayProperty(name, offset, flags, element)
{
}

CObject* CListProperty::Next(const CObject* node)
{
    // Null stays null, so walks end there and an exhausted default chain can still be stepped
    // through.
    return node ? NodeBridge().GetNextSibling(node) : nullptr;
}

unsigned CListProperty::GetArraySize(const void* member) const
{
    unsigned count = 0;
    for (CObject* node = First(member); node; node = Next(node))
        ++count;
    return count;
}

const void* CListProperty::GetArrayElement(const void* member, unsigned index) const
{
    CObject* node = First(member);
    // Stops at the chain's end, so an index past the last node gives null.
    for (unsigned i = 0; node && i < index; ++i)
        node = Next(node);
    return node;
}

void* CListProperty::GetArrayElement(void* member, unsigned index) const
{
    return const_cast<void*>(static_cast<const CListProperty*>(this)->GetArrayElement(
        static_cast<const void*>(member), index));
}

bool CListProperty::Compare(const void* value, const void* other, unsigned mode) const
{
    if (GetArraySize(value) != GetArraySize(other))
        return false;
    CObject* a = First(value);
    CObject* b = First(other);
    for (; a && b; a = Next(a), b = Next(b))
        if (!m_Element->Compare(&a, &b, mode))
            return false;
    return true;
}

bool CListProperty::Serialize(IFile& file, void* member, void* defaultMember, CObjectReferencesMapper* mapper) const
{
    INodeBridge& bridge = NodeBridge();
    const bool nodes = bridge.KnowsNodes();
    if (file.IsWriter())
    {
        if (!nodes && First(member))
            VeskLog(LOG_Reflection, "Node list '%s' cannot be written without the scene layer", GetName().c_str());
        // Without the scene layer the count is 0 and no child follows it in the stream.
        unsigned count = nodes ? GetArraySize(member) : 0;
        unsigned type = m_Element->GetType();
        file << count << type;
        // Defaults pair with children by position; once the default chain ends, later children are
        // written without one.
        CObject* defaultChild = defaultMember && nodes ? First(defaultMember) : nullptr;
        CObject* child = nodes ? First(member) : nullptr;
        for (; child; child = Next(child))
        {
            if (!m_Element->Serialize(file, &child, defaultChild ? &defaultChild : nullptr, mapper))
                return false;
            defaultChild = Next(defaultChild);
        }
        return true;
    }

    unsigned count = 0;
    if (!ReadCountAndType(file, count))
        return false;
    // New children are attached to the object owning the member, so the list must be a class's own.
    if (count && (!nodes || !m_Struct || m_Struct->GetType() != FT_Class))
    {
        VeskLog(LOG_Reflection, "Node list '%s' cannot be read %s", GetName().c_str(),
                nodes ? "outside a class" : "without the scene layer");
        return false;
    }
    // Subtracting the member's offset gives the owning object, which the check above ensures
    // belongs to a class.
    auto* owner = reinterpret_cast<CObject*>(static_cast<char*>(member) - m_Offset);
    CObject* existing = First(member);
    for (unsigned i = 0; i < count; ++i)
    {
        CObject* child = existing;
        if (existing)
            existing = Next(existing);
        // Children beyond the existing ones start null and are created by the element read; only
        // those get attached.
        bool created = child == nullptr;
        if (!m_Element->Serialize(file, &child, nullptr, mapper))
            return false;
        if (created && child)
            bridge.AddChild(owner, child);
    }
    return true;
}

bool CListProperty::XMLConverter(rapidxml::xml_node<char>* node, IFile& file) const
{
    return XMLConvertElements(node, file);
}

bool CListProperty::TXTConverter(FormattedString& text, IFile& file) const
{
    return TXTConvertElements(text, file);
}
