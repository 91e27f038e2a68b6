/*
 * Reflects std::vector members without knowing the element's C++ type. The element property
 * describes one element, and an accessor, found in GRTTI by element type name, does the counting,
 * indexing, inserting, erasing and resizing. Every operation checks for the accessor first, so
 * without one the vector reads as empty, inserts return -1 and deletions fail. Cleaning goes
 * element by element through the element property before the accessor removes storage. Reading
 * first makes the mapper forget references inside the old storage, then resizes and reads each
 * element in place.
 */
#include "reflection/STLVectorProperty.h"

#include "core/Check.h"
#include "files/File.h"
#include "reflection/ObjectReferencesMapper.h"
#include "reflection/RTTISystem.h"
#include "reflection/Serialization_internal.h"
#include "reflection/VectorAccessor.h"

#include <vector>

using namespace ReflectionInternal;

namespace
{
// Element names arrive as "*" + type name; the accessor is registered under the bare type name.
class CElementName
{
public:
    // A null element gives an empty name, which finds no accessor.
    explicit CElementName(IProperty* element) : m_Text(element ? element->GetName().c_str() : "")
    {
        if (!m_Text.empty() && m_Text[0] == '*')
            m_Text.erase(0, 1);
    }
    const std::string& Get() const { return m_Text; }

private:
    std::string m_Text;
};
} // namespace

CSTLVectorProperty::CSTLVectorProperty(const CName& name, unsigned offset, unsigned char flags, IProperty* element)
    : IArrayProperty(name, offset, flags, element), m_Accessor(nullptr)
{
    // The bare name is taken before the rename; for example, "*Float" becomes "Float", the key the
    // GRTTI constructor registers for float vectors.
    CElementName elementType(element);
    if (element)
        element->Rename(CName(elementType.Get()));
    // Without GRTTI no accessor can be found, and the vector stays empty.
    m_Accessor = GRTTI ? GRTTI->FindVectorAccessor(elementType.Get()) : nullptr;
    if (!m_Accessor)
        VeskLog(LOG_Reflection, "No vector accessor for element type '%s' of property '%s'; it stays empty",
                elementType.Get().c_str(), name.c_str());
}

unsigned CSTLVectorProperty::Size() const
{
    // Every element type reports the footprint of std::vector<char>.
    return unsigned(sizeof(std::vector<char>));
}

unsigned CSTLVectorProperty::GetArraySize(const void* member) const
{
    return m_Accessor ? m_Accessor->GetCount(member) : 0;
}

const void* CSTLVectorProperty::GetArrayElement(const void* member, unsigned index) const
{
    return m_Accessor ? m_Accessor->GetElement(member, index) : nullptr;
}

void* CSTLVectorProperty::GetArrayElement(void* member, unsigned index) const
{
    return m_Accessor ? m_Accessor->GetElement(member, index) : nullptr;
}

int CSTLVectorProperty::AddArrayElement(void* member) const
{
    // Passes -1 to the accessor's Insert, the same call InsertArrayElementAt makes with a chosen
    // index. The result is the accessor's, or -1 without one.
    return m_Accessor ? m_Accessor->Insert(member, -1) : -1;
}

bool CSTLVectorProperty::DeleteArrayElement(void* member, int index) const
{
    // A negative index, or one the accessor cannot resolve, fails without touching the vector.
    if (!m_Accessor || index < 0)
        return false;
    void* element = m_Accessor->GetElement(member, unsigned(index));
    if (!element)
        return false;
    // Cleaning before erasing lets the element release what it owns while it is still reachable.
    m_Element->Clean(element);
    return m_Accessor->Erase(member, index);
}

int CSTLVectorProperty::InsertArrayElementAt(void* member, int index) const
{
    return m_Accessor ? m_Accessor->Insert(member, index) : -1;
}

bool CSTLVectorProperty::Compare(const void* value, const void* other, unsigned mode) const
{
    // Lengths must match first: [1, 2] against [1, 2, 3] fails before any element is compared. Two
    // vectors without an accessor both count 0 and compare equal.
    unsigned count = GetArraySize(value);
    if (count != GetArraySize(other))
        return false;
    for (unsigned i = 0; i < count; ++i)
        if (!m_Element->Compare(GetArrayElement(value, i), GetArrayElement(other, i), mode))
            return false;
    return true;
}

void CSTLVectorProperty::Clean(void* member) const
{
    if (!m_Accessor)
        return;
    unsigned count = m_Accessor->GetCount(member);
    for (unsigned i = 0; i < count; ++i)
        m_Element->Clean(m_Accessor->GetElement(member, i));
    // Elements are cleaned before Clear, so their owned data is released while still reachable.
    m_Accessor->Clear(member);
}

void CSTLVectorProperty::CollectOwnedRanges(const void* member,
                                            std::vector<std::pair<const char*, const char*>>& out) const
{
    unsigned count = GetArraySize(member);
    if (count == 0)
        return;
    auto* first = static_cast<const char*>(GetArrayElement(member, 0));
    // std::vector storage is contiguous, so one range of count times element size covers every
    // element; for example, 3 elements of 8 bytes give one 24-byte range. Each element then adds
    // the ranges it owns.
    out.emplace_back(first, first + size_t(count) * m_Accessor->GetElementSize());
    for (unsigned i = 0; i < count; ++i)
        m_Element->CollectOwnedRanges(GetArrayElement(member, i), out);
}

bool CSTLVectorProperty::Serialize(IFile& file, void* member, void* defaultMember, CObjectReferencesMapper* mapper) const
{
    if (file.IsWriter())
    {
        unsigned count = GetArraySize(member);
        unsigned type = m_Element->GetType();
        // The count and element type go first.
        file << count << type;
        unsigned defaultCount = defaultMember ? GetArraySize(defaultMember) : 0;
        for (unsigned i = 0; i < count; ++i)
        {
            // Each element is written against the default vector's element at the same index, or
            // against none past its end. For example, 5 elements against 3 defaults give null
            // defaults for elements 3 and 4.
            void* defaults = i < defaultCount ? GetArrayElement(defaultMember, i) : nullptr;
            if (!m_Element->Serialize(file, GetArrayElement(member, i), defaults, mapper))
                return false;
        }
        return true;
    }

    unsigned count = 0;
    if (!ReadCountAndType(file, count))
        return false;
    // Element bytes cannot be consumed without an accessor, so the read succeeds only for an empty
    // vector.
    if (!m_Accessor)
        return count == 0;
    unsigned previous = m_Accessor->GetCount(member);
    if (previous && mapper)
    {
        // References recorded inside the old storage would be patched after it is freed.
        std::vector<std::pair<const char*, const char*>> ranges;
        CollectOwnedRanges(member, ranges);
        mapper->ForgetMembersIn(ranges);
    }
    // Elements about to be cut by Resize are cleaned first: 5 old elements and a count of 2 clean
    // elements 2, 3 and 4.
    for (unsigned i = count; i < previous; ++i)
        m_Element->Clean(m_Accessor->GetElement(member, i));
    m_Accessor->Resize(member, count);
    // Each element is constructed and then read with no default. A failure stops there and leaves
    // the vector at its new size.
    for (unsigned i = 0; i < count; ++i)
    {
        void* element = m_Accessor->GetElement(member, i);
        m_Element->Construct(element);
        if (!m_Element->Serialize(file, element, nullptr, mapper))
            return false;
    }
    return true;
}

bool CSTLVectorProperty::XMLConverter(rapidxml::xml_node<char>* node, IFile& file) const
{
    return XMLConvertElements(node, file);
}

bool CSTLVectorProperty::TXTConverter(FormattedString& text, IFile& file) const
{
    return TXTConvertElements(text, file);
}
