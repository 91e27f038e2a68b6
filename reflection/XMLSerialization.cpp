#include "reflection/XMLSerialization.h"

#include "core/Check.h"
#include "files/MemoryReader.h"
#include "files/MemoryWriter.h"
#include "reflection/FormattedString.h"
#include "reflection/Object.h"
#include "reflection/ObjectProperty.h"
#include "reflection/ObjectReferencesMapper.h"
#include "reflection/Serialization_internal.h"
#include "reflection/XML_internal.h"

#include <rapidxml/rapidxml_print.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace ReflectionInternal;

namespace
{
// The stand-in for a member holding the whole object: inlined, of the class the caller expects.
CObjectProperty MakeRootProperty(CClass* expected)
{
    return CObjectProperty(CName(), 0, IProperty::PF_Inlined, expected ? expected : CObject::GetStaticClass());
}
} // namespace

void ObjectToXML(CObject* object, rapidxml::xml_document<char>& document)
{
    XMLNode* declaration = document.allocate_node(rapidxml::node_declaration);
    document.append_node(declaration);
    AppendXMLAttribute(declaration, "version", "1.0");
    // Text is written as UTF-8 bytes. Reading ignores the declaration, so older documents that declared
    // ISO-8859-1 over the same bytes still load.
    AppendXMLAttribute(declaration, "encoding", "UTF-8");
    XMLNode* root = document.allocate_node(rapidxml::node_element, "serialization");
    document.append_node(root);
    AppendXMLAttribute(root, "version", "3");
    if (!object)
        return;

    CObjectProperty property = MakeRootProperty(object->GetClass());
    std::unique_ptr<CMemoryWriter> writer(CMemoryWriter::CreateOnSharedBuffer());
    CObject* member = object;
    if (!property.Serialize(*writer, &member, nullptr, nullptr))
        return;
    CMemoryReader reader(writer->GetData(), writer->GetSize(), false);
    property.XMLConverter(root, reader);
}

std::string XMLToString(const rapidxml::xml_document<char>& document)
{
    std::string text;
    rapidxml::print(std::back_inserter(text), document);
    return text;
}

namespace
{
// The parser recurses once per element level; a document nested this deep is refused before it can
// exhaust the stack. Far beyond any real scene (a node tree level costs about three elements).
constexpr int kMaxXMLDepth = 2000;

// The deepest element nesting of the text, skipping comments, declarations and CDATA. Quoted
// attribute values are stepped over so a ">" inside them does not end the tag.
int MeasureNesting(const char* text)
{
    int depth = 0;
    int deepest = 0;
    for (const char* p = text; *p; ++p)
    {
        if (*p != '<')
            continue;
        const char* skipTo = nullptr;
        if (std::strncmp(p, "<!--", 4) == 0)
            skipTo = std::strstr(p + 4, "-->");
        else if (std::strncmp(p, "<![CDATA[", 9) == 0)
            skipTo = std::strstr(p + 9, "]]>");
        else if (p[1] == '?' || p[1] == '!')
            skipTo = std::strchr(p + 1, '>');
        else if (p[1] == '/')
        {
            --depth;
            skipTo = std::strchr(p + 1, '>');
        }
        else
        {
            // An opening tag: find its end, stepping over quoted values.
            char quote = 0;
            const char* q = p + 1;
            for (; *q && (quote || *q != '>'); ++q)
                if (quote ? *q == quote : (*q == '"' || *q == '\''))
                    quote = quote ? 0 : *q;
            if (!*q)
                return deepest;
            if (q[-1] != '/')
                deepest = std::max(deepest, ++depth);
            p = q;
            continue;
        }
        if (!skipTo)
            return deepest;
        p = skipTo;
    }
    return deepest;
}

// XML reads every CRLF and lone CR as LF; the parser does not, so scripts saved on other systems kept
// their CRs (or hid everything after a lone CR on one line). Done in place, before parsing, so that a
// CR written as a character reference survives.
void NormaliseLineEnds(char* text)
{
    char* out = std::strchr(text, '\r');
    if (!out)
        return;
    for (const char* in = out; *in; ++in)
    {
        if (*in == '\r')
        {
            *out++ = '\n';
            if (in[1] == '\n')
                ++in;
        }
        else
            *out++ = *in;
    }
    *out = 0;
}

// The parser keeps CDATA sections as child nodes and gives the element only its first plain text as
// value. An element holding CDATA gets its whole text instead: plain and CDATA pieces in order.
void JoinCDataValues(XMLNode* top)
{
    std::vector<XMLNode*> pending{top};
    while (!pending.empty())
    {
        XMLNode* node = pending.back();
        pending.pop_back();
        bool hasCData = false;
        size_t pieces = 0, total = 0;
        XMLNode* only = nullptr;
        for (XMLNode* child = node->first_node(); child; child = child->next_sibling())
        {
            rapidxml::node_type type = child->type();
            if (type == rapidxml::node_element)
                pending.push_back(child);
            else if (type == rapidxml::node_data || type == rapidxml::node_cdata)
            {
                hasCData = hasCData || type == rapidxml::node_cdata;
                ++pieces;
                total += child->value_size();
                only = child;
            }
        }
        if (!hasCData || node->type() != rapidxml::node_element)
            continue;
        if (pieces == 1)
        {
            // Already terminated in the parsed text.
            node->value(only->value(), only->value_size());
            continue;
        }
        std::string joined;
        joined.reserve(total);
        for (XMLNode* child = node->first_node(); child; child = child->next_sibling())
            if (child->type() == rapidxml::node_data || child->type() == rapidxml::node_cdata)
                joined.append(child->value(), child->value_size());
        SetXMLValue(node, joined);
    }
}
} // namespace

bool ParseXMLDocument(rapidxml::xml_document<char>& document, char* text, const char* source)
{
    document.clear();
    if (!text)
        return false;
    int nesting = MeasureNesting(text);
    if (nesting > kMaxXMLDepth)
    {
        VeskLog(LOG_Reflection, "XML error in '%s': elements nested %d levels deep (at most %d)", source ? source : "",
                nesting, kMaxXMLDepth);
        return false;
    }
    NormaliseLineEnds(text);
    // The parser reports malformed text by throwing.
    try
    {
        document.parse<rapidxml::parse_default>(text);
    }
    catch (const rapidxml::parse_error& error)
    {
        VeskLog(LOG_Reflection, "XML error in '%s': %s at offset %d", source ? source : "", error.what(),
                int(error.where<char>() - text));
        document.clear();
        return false;
    }
    JoinCDataValues(&document);
    return true;
}

rapidxml::xml_node<char>* GetXMLObjectElement(rapidxml::xml_document<char>& document, bool readVersion,
                                              const char* source)
{
    XMLNode* root = document.first_node();
    while (root && root->type() != rapidxml::node_element)
        root = root->next_sibling();
    XMLNode* object = root ? root->first_node() : nullptr;
    while (object && object->type() != rapidxml::node_element)
        object = object->next_sibling();
    if (!object)
    {
        VeskLog(LOG_Reflection, "XML document '%s' holds no object", source ? source : "");
        return nullptr;
    }
    if (readVersion)
    {
        // A missing or unreadable version is taken as the current one.
        const char* version = XMLAttributeValue(root, "version");
        char* end = nullptr;
        long number = version ? std::strtol(version, &end, 10) : 0;
        CObject::s_CurObjSerializationVer = version && end != version ? (unsigned short)number : 3;
    }
    return object;
}

namespace
{
// The most texts the conversion of `element` can enter: one per element value and attribute.
size_t MostNewNames(const XMLNode* element)
{
    size_t count = 0;
    std::vector<const XMLNode*> pending{element};
    while (!pending.empty())
    {
        const XMLNode* node = pending.back();
        pending.pop_back();
        ++count;
        for (const XMLAttribute* attribute = node->first_attribute(); attribute;
             attribute = attribute->next_attribute())
            ++count;
        for (const XMLNode* child = node->first_node(); child; child = child->next_sibling())
            pending.push_back(child);
    }
    return count;
}

// False (logged) when converting the document would enter more names than data may. Only a
// document that could pass the allowance at all is converted once without entering anything, to
// count exactly; the names table must never fill up from data, which would be fatal.
bool HasRoomForNames(XMLNode* objectElement, const CObjectProperty& property, const char* source)
{
    if (!GNames || GNames->HasRoomForData(MostNewNames(objectElement)))
        return true;
    size_t newNames = 0;
    {
        CNewNamesCount count;
        CMemoryWriter scratch;
        property.XMLConverter(objectElement, scratch);
        newNames = count.GetCount();
    }
    if (GNames->HasRoomForData(newNames))
        return true;
    VeskLog(LOG_Reflection, "XML document '%s' refused: it would add %zu names to a table of %u (at most %u from data)",
            source ? source : "", newNames, GNames->GetCount() - 1, CNamesMap::MaxDataNames);
    return false;
}
} // namespace

CMemoryWriter* XMLToBinary(rapidxml::xml_node<char>* objectElement, CClass* expected, const char* source)
{
    CObjectProperty property = MakeRootProperty(expected);
    if (!HasRoomForNames(objectElement, property, source))
        return CMemoryWriter::CreateOnSharedBuffer();
    CMemoryWriter* writer = CMemoryWriter::CreateOnSharedBuffer();
    property.XMLConverter(objectElement, *writer);
    return writer;
}

CObject* ObjectFromBinary(const void* data, unsigned size, CClass* expected, CObjectReferencesMapper* mapper)
{
    CObjectProperty property = MakeRootProperty(expected);
    CMemoryReader reader(data, size, false);
    CObject* object = nullptr;
    if (!property.Serialize(reader, &object, nullptr, mapper) || !object)
    {
        VeskLog(LOG_Reflection, "No object of class '%s' could be read", property.GetClass()->GetName().c_str());
        return nullptr;
    }
    return object;
}

CObject* ObjectFromXML(std::string_view text, CClass* expected, const char* source)
{
    // Exactly the text and its terminator: the parser works in place.
    std::unique_ptr<char[]> buffer(new char[text.size() + 1]);
    std::memcpy(buffer.get(), text.data(), text.size());
    buffer[text.size()] = 0;
    rapidxml::xml_document<char> document;
    if (!ParseXMLDocument(document, buffer.get(), source))
        return nullptr;
    XMLNode* element = GetXMLObjectElement(document, true, source);
    if (!element)
        return nullptr;
    std::unique_ptr<CMemoryWriter> writer(XMLToBinary(element, expected, source));
    CObjectReferencesMapper mapper;
    CObject* object = ObjectFromBinary(writer->GetData(), writer->GetSize(), expected, &mapper);
    mapper.Resolve();
    return object;
}

bool BinaryToXML(const void* data, unsigned size, CClass* expected, rapidxml::xml_node<char>* parent)
{
    CObjectProperty property = MakeRootProperty(expected);
    CMemoryReader reader(data, size, false);
    return property.XMLConverter(parent, reader);
}

std::string BinaryToText(const void* data, unsigned size, CClass* expected)
{
    CObjectProperty property = MakeRootProperty(expected);
    CMemoryReader reader(data, size, false);
    FormattedString text;
    property.TXTConverter(text, reader);
    return text.GetText();
}
