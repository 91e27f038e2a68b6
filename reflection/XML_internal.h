/*
 * Builds and reads rapidxml nodes. Each helper does nothing or returns an empty result when given
 * a null node or a node not attached to a document.
 */
#pragma once
// RapidXML helpers for the converters of this folder. Every text put into a document is copied into
// the document's pool (with a terminator, so values read back as C strings too).
#include <rapidxml/rapidxml.hpp>

#include <cstring>
#include <string_view>

namespace ReflectionInternal
{
using XMLNode = rapidxml::xml_node<char>;
using XMLAttribute = rapidxml::xml_attribute<char>;
using XMLDocument = rapidxml::xml_document<char>;

inline const char* CopyToPool(XMLNode* node, std::string_view text)
{
    XMLDocument* document = node ? node->document() : nullptr;
    if (!document)
        return "";
    // allocate_string with a null source only reserves the bytes. The copy is skipped for empty
    // text because its data pointer may be null.
    char* copy = document->allocate_string(nullptr, text.size() + 1);
    if (!text.empty())
        std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = 0;
    return copy;
}

inline void SetXMLValue(XMLNode* node, std::string_view text)
{
    if (node)
        node->value(CopyToPool(node, text), text.size());
}

inline XMLNode* AppendXMLElement(XMLNode* parent, const char* name)
{
    XMLDocument* document = parent ? parent->document() : nullptr;
    if (!document)
        return nullptr;
    // The name is stored by pointer, not copied, so it must outlive the document.
    XMLNode* element = document->allocate_node(rapidxml::node_element, name);
    parent->append_node(element);
    return element;
}

inline void AppendXMLAttribute(XMLNode* node, const char* name, std::string_view value)
{
    XMLDocument* document = node ? node->document() : nullptr;
    if (!document)
        return;
    // A name size of 0 makes rapidxml measure the name up to its terminator; the name is not
    // copied into the pool either.
    node->append_attribute(document->allocate_attribute(name, CopyToPool(node, value), 0, value.size()));
}

inline const char* XMLAttributeValue(const XMLNode* node, const char* name)
{
    if (!node || node->type() != rapidxml::node_element)
        return nullptr;
    XMLAttribute* attribute = node->first_attribute(name);
    return attribute ? attribute->value() : nullptr;
}

inline std::string_view XMLValue(const XMLNode* node)
{
    // Uses the stored size, so the value need not end at a terminator.
    return node ? std::string_view(node->value(), node->value_size()) : std::string_view();
}
} // namespace ReflectionInternal
