/*
 * Holds what array properties share: the count text editors show, reading and checking a payload's
 * count and element type, and walking the elements for the XML and text converters. On read, both
 * converters go through ReadCountAndType before touching any element, so a bad count stops them
 * early. CArrayProperty, the empty fixed-size kind, only ends the text line.
 */
#include "reflection/ArrayProperty.h"

#include "core/Check.h"
#include "files/File.h"
#include "reflection/FormattedString.h"
#include "reflection/Serialization_internal.h"
#include "reflection/XML_internal.h"

#include <algorithm>

using namespace ReflectionInternal;

IArrayProperty::IArrayProperty(const CName& name, unsigned offset, unsigned char flags, IProperty* element)
    : IProperty(FT_Array, name, offset, flags), m_Element(element)
{
}

IArrayProperty::~IArrayProperty()
{
    delete m_Element;
}

std::string IArrayProperty::DescribeCount(unsigned count)
{
    if (count == 0)
        return "[Empty Array]";
    return "[Array of " + std::to_string(count) + (count > 1 ? " elements]" : " element]");
}

bool IArrayProperty::Export(const void* member, std::string& text) const
{
    // Only the count is written, never the elements, and Import always returns false, so this text
    // cannot be read back into an array.
    text = DescribeCount(GetArraySize(member));
    return true;
}

bool IArrayProperty::ReadCountAndType(IFile& file, unsigned& count) const
{
    unsigned type = 0;
    if (!ReadValue(file, count) || !ReadValue(file, type))
        return false;
    if (type != unsigned(m_Element->GetType()))
    {
        VeskLog(LOG_Reflection, "Mismatched array property type %i != %i", int(m_Element->GetType()), int(type));
        return false;
    }
    // Every element takes at least a byte (most take more): a count beyond that is corrupt data, not
    // something to allocate for.
    unsigned left = Remaining(file);
    // Example: with 100 bytes left and an element minimum of 8, at most 12 elements fit and a
    // claim of 13 fails. std::max keeps a minimum of 0 from dividing by zero.
    if (count > left / std::max(1u, m_Element->MinPayloadSize()))
    {
        VeskLog(LOG_Reflection, "Array '%s' claims %u elements but only %u bytes are left", GetName().c_str(), count,
                left);
        return false;
    }
    return true;
}

bool IArrayProperty::XMLConvertElements(rapidxml::xml_node<char>* node, IFile& file) const
{
    if (file.IsWriter())
    {
        // Every child node counts, data nodes included.
        unsigned count = 0;
        // Writer path: the XML node is the source, and its children are written as the elements
        // after the count and element type code, the order ReadCountAndType expects.
        for (XMLNode* child = node ? node->first_node() : nullptr; child; child = child->next_sibling())
            ++count;
        unsigned type = m_Element->GetType();
        file << count << type;
        for (XMLNode* child = node ? node->first_node() : nullptr; child; child = child->next_sibling())
            if (!m_Element->XMLConverter(child, file))
                return false;
        return true;
    }
    unsigned count = 0;
    if (!ReadCountAndType(file, count))
        return false;
    for (unsigned i = 0; i < count; ++i)
    {
        // Reader path: each element gets a new "item" child, filled by the element property's
        // converter. A failure returns at once and leaves the items already made in place.
        XMLNode* item = AppendXMLElement(node, "item");
        if (!item || !m_Element->XMLConverter(item, file))
            return false;
    }
    return true;
}

bool IArrayProperty::TXTConvertElements(FormattedString& text, IFile& file) const
{
    // Text is an output form only: with a writer there is nothing to write, and the call succeeds.
    if (file.IsWriter())
        return true;
    unsigned count = 0;
    if (!ReadCountAndType(file, count))
        return false;
    text.EndLine();
    text.OpenBlock();
    bool converted = true;
    // The loop stops at the first element that fails, but the block is still closed.
    for (unsigned i = 0; i < count && converted; ++i)
        converted = m_Element->TXTConverter(text, file);
    text.CloseBlock();
    return converted;
}

bool CArrayProperty::TXTConverter(FormattedString& text, IFile& file) const
{
    // Only a reader gets output; an empty array adds just the line end.
    if (file.IsReader())
        text.EndLine();
    return true;
}
