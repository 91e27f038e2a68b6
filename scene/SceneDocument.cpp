/*
 * Turns XML scene and template documents into the binary object format, and writes objects back
 * out as XML pack entries. ToBinary copies the text into a buffer for rapidxml and finds the
 * document's object element. It rejects that element if Unloadable gives a reason or its class is
 * not the expected one. Prune then walks the element's tree and removes, with a log line, every
 * object element the binary reader could not make, before XMLToBinary converts what remains. The
 * document object and every pruned child go through the same Unloadable test.
 */
#include "scene/SceneDocument.h"

#include "core/Check.h"
#include "files/FilePack.h"
#include "files/MemoryWriter.h"
#include "reflection/Object.h"
#include "reflection/RTTISystem.h"
#include "reflection/XMLSerialization.h"
#include "scene/Node.h"

#include <rapidxml/rapidxml.hpp>

#include <cstring>
#include <memory>

namespace
{
using XMLNode = rapidxml::xml_node<char>;

bool NameIs(const XMLNode* node, const char* name)
{
    // rapidxml names carry a length and no terminator, so the length is compared before memcmp. A
    // null node gives false, which lets callers pass a parent() result without checking it.
    return node && node->type() == rapidxml::node_element && node->name_size() == std::strlen(name) &&
           std::memcmp(node->name(), name, node->name_size()) == 0;
}

std::string Attribute(const XMLNode* node, const char* name)
{
    const rapidxml::xml_attribute<char>* attribute = node ? node->first_attribute(name) : nullptr;
    // A missing node and a missing attribute both give an empty string, so an absent "index" reads
    // the same as an empty one.
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

// Why an object element cannot be made, or null when it can.
const char* Unloadable(const XMLNode* element, CClass* required, std::string& className)
{
    // A reference points at an object made elsewhere, so there is no class to check.
    if (Attribute(element, "reference") == "true")
        return nullptr;
    const std::string index = Attribute(element, "index");
    // strtol gives 0 for "0" and also for text that is not a number, such as "abc"; both count as
    // a null object.
    if (index.empty() || std::strtol(index.c_str(), nullptr, 10) == 0)
        return nullptr; // a null object
    // className is filled before the lookup, so the caller's log line can name a class that turns
    // out to be unknown.
    className = Attribute(element, "class");
    // Without GRTTI every class counts as unknown.
    CClass* cls = GRTTI && !className.empty() ? GRTTI->FindClassByString(className) : nullptr;
    if (!cls)
        return "unknown class";
    if (cls->IsAbstract())
        return "abstract class";
    if (required && !cls->IsBasedOn(required))
        return "not a node";
    return nullptr;
}

// One object element the binary reader could not make ends the reading of the list or record that
// holds it, so it is taken out before conversion (a node list then simply holds one item less).
void Prune(XMLNode* element, const char* source)
{
    // The children are collected first because a removal during the walk would break the
    // next_sibling chain.
    std::vector<XMLNode*> children;
    for (XMLNode* child = element->first_node(); child; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            children.push_back(child);
    for (XMLNode* child : children)
    {
        // An object element, or a property or list item carrying the object's attributes itself.
        const bool isObject = NameIs(child, "object") ||
                              ((NameIs(child, "property") || NameIs(child, "item")) && child->first_attribute("class"));
        if (isObject)
        {
            // Items of a "Children" list must be nodes.
            const XMLNode* list = NameIs(child, "item") ? element : NameIs(element, "item") ? element->parent() : nullptr;
            CClass* required = NameIs(list, "property") && Attribute(list, "name") == "Children" ? CNode::GetStaticClass()
                                                                                                 : nullptr;
            std::string className;
            if (const char* why = Unloadable(child, required, className))
            {
                VeskLog(LOG_General, "%s: object %s of class '%s' left out (%s)", source,
                        Attribute(child, "index").c_str(), className.c_str(), why);
                // When the object sits in an item, the whole item leaves its list, so the list
                // gets no empty entry.
                if (NameIs(element, "item") && element->parent())
                    element->parent()->remove_node(element);
                else
                    element->remove_node(child);
                continue;
            }
        }
        // Kept objects and plain property or item elements are searched in turn, so objects nested
        // at any depth are checked.
        Prune(child, source);
    }
}
} // namespace

namespace SceneDocument
{
std::vector<unsigned char> ToBinary(const std::string& text, CClass* expected, const char* source)
{
    // rapidxml parses in place, so it needs a writable, null-terminated copy. The buffer is
    // declared before the document and so outlives the parsed nodes that point into it.
    std::unique_ptr<char[]> buffer(new char[text.size() + 1]);
    std::memcpy(buffer.get(), text.data(), text.size());
    buffer[text.size()] = 0;
    rapidxml::xml_document<char> document;
    if (!ParseXMLDocument(document, buffer.get(), source))
        return {};
    XMLNode* object = GetXMLObjectElement(document, true, source);
    if (!object)
        return {};
    std::string className;
    // No class requirement is passed here; the expected class is checked next, with its own
    // message.
    if (const char* why = Unloadable(object, nullptr, className))
    {
        VeskLog(LOG_General, "%s: document object of class '%s' cannot be made (%s), skipped", source,
                className.c_str(), why);
        return {};
    }
    // Unloadable only reports a reason, so the class is looked up again for the type check.
    CClass* cls = GRTTI ? GRTTI->FindClassByString(className) : nullptr;
    VESK_CHECK_V(cls && (!expected || cls->IsBasedOn(expected)), {},
                 "%s: document object of class '%s' is not a '%s', skipped", source, className.c_str(),
                 expected ? expected->GetName().c_str() : "");
    // Only the document object's subtree is pruned, after the object itself has passed.
    Prune(object, source);
    std::unique_ptr<CMemoryWriter> writer(XMLToBinary(object, expected, source));
    // The bytes are copied out before the unique_ptr frees the writer.
    auto* data = static_cast<const unsigned char*>(writer->GetData());
    return std::vector<unsigned char>(data, data + writer->GetSize());
}

bool WriteEntry(IFilePack& pack, const std::string& entry, CObject* object)
{
    rapidxml::xml_document<char> document;
    ObjectToXML(object, document);
    std::string text = XMLToString(document);
    // The writer closes when the unique_ptr goes out of scope, after the write is checked.
    std::unique_ptr<IFile> writer(pack.CreateFileWriter(entry));
    if (!writer)
        return false;
    // Writing fewer bytes than the text holds counts as a failure; the size is passed as unsigned.
    return writer->Serialize(text.data(), unsigned(text.size())) == text.size();
}
} // namespace SceneDocument
