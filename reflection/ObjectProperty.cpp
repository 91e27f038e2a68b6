/*
 * Implements the object-pointer property: comparing, clearing, binary reading and writing, text
 * export and import, and converting binary payloads to and from XML and indented text. Every
 * payload starts with the object's id, where 0 means no object. Inlined properties follow the id
 * with the class name, the template name and the object's own serialized data. References stop
 * after the id and are filled later by the references mapper's Resolve. Read, TXTConverter and
 * both XMLConverter directions leave the id they handled in g_LastObjectId.
 */
#include "reflection/ObjectProperty.h"

#include "core/Check.h"
#include "files/File.h"
#include "reflection/FormattedString.h"
#include "reflection/NodeBridge.h"
#include "reflection/Object.h"
#include "reflection/ObjectReferencesMapper.h"
#include "reflection/RTTISystem.h"
#include "reflection/Serialization_internal.h"
#include "reflection/XML_internal.h"

#include <cstdlib>
#include <cstring>

using namespace ReflectionInternal;

namespace
{
const char* ClassName(const CClass* cls)
{
    // A null class gives empty text, so log formats and exported text never receive a null
    // pointer.
    return cls ? cls->GetName().c_str() : "";
}

unsigned ParseIndex(const char* text)
{
    // A missing attribute gives 0, which readers treat as no object. Text strtol cannot parse also
    // gives 0, and "12" gives 12.
    return text ? unsigned(std::strtol(text, nullptr, 10)) : 0;
}
} // namespace

CObjectProperty::CObjectProperty(const CName& name, unsigned offset, unsigned char flags, CClass* cls)
    : TSimpleProperty(FT_Object, name, offset, flags), m_Class(cls)
{
}

// Inlined objects are compared field by field through their class. References are compared only by
// whether a pointer is set, never by what it points to.
bool CObjectProperty::Compare(const void* value, const void* other, unsigned mode) const
{
    const CObject* object = Value(value);
    const CObject* otherObject = Value(other);
    if (IsInlined())
    {
        // Two empty members are equal. An empty member against a set default is not.
        if (!object)
            return !otherObject;
        // Objects of different classes are different; comparing one class's layout against another
        // object would read outside it.
        if (!otherObject || object->GetClass() != otherObject->GetClass() || !object->GetClass())
            return false;
        // The class compares its own fields under the caller's `mode`.
        return object->GetClass()->Compare(object, otherObject, mode);
    }
    // A reference counts as default whenever the default holds one.
    return otherObject != nullptr || object == nullptr;
}

void CObjectProperty::Clean(void* member) const
{
    CObject*& object = Value(member);
    if (object && IsInlined())
        object->Destroy();
    // The pointer is cleared in both cases, so a second Clean cannot destroy the same object
    // again.
    object = nullptr;
}

// `defaultMember` is used only when writing. Reading creates or fills the member from the stream
// alone.
bool CObjectProperty::Serialize(IFile& file, void* member, void* defaultMember, CObjectReferencesMapper* mapper) const
{
    if (file.IsWriter())
        return Write(file, Value(member), defaultMember, mapper);
    return Read(file, Value(member), mapper);
}

bool CObjectProperty::Write(IFile& file, CObject* object, void* defaultMember, CObjectReferencesMapper* mapper) const
{
    // A null object and a not-saveable object both go out as id 0 with nothing after it. Read then
    // treats them as no object at all.
    unsigned id = !object || object->HasFlag(CObject::OF_NotSaveable) ? 0 : object->GetIndex();
    file << id;
    // A reference payload is just the id. A later Resolve matches it with the inlined object
    // written under the same id.
    if (id == 0 || !IsInlined())
        return true;
    CClass* cls = object->GetClass();
    if (!cls)
    {
        VeskLog(LOG_Reflection, "Object %u has no class and cannot be written", id);
        return false;
    }
    CName className = cls->GetName();
    CName templateName;
    const CObject* defaults = nullptr;
    INodeBridge& bridge = NodeBridge();
    // A node with a template is written against that template's prototype. Any other object is
    // written against the default member's object.
    if (bridge.KnowsNodes() && object->HasFlag(CObject::OF_Node))
        templateName = bridge.GetTemplateName(object);
    if (templateName)
    {
        const CObject* prototype = bridge.GetTemplatePrototype(object);
        // The defaults are used only when they have the same class and are a different object.
        // Otherwise the object is written with no defaults.
        if (prototype && prototype != object && prototype->GetClass() == cls)
            defaults = prototype;
    }
    else if (defaultMember)
    {
        const CObject* candidate = Value(defaultMember);
        if (candidate && candidate != object && candidate->GetClass() == cls)
            defaults = candidate;
    }
    // The order is id, class name, template name, then the object's data. Read, XMLConverter and
    // TXTConverter read it back in this order.
    file << className << templateName;
    return object->OnSerialize(file, const_cast<CObject*>(defaults), mapper);
}

CObject* CObjectProperty::CreateForPayload(CClass* cls, const CName& templateName) const
{
    // A template instance is kept only if it is a `m_Class`, or a `cls` when the property names no
    // class. Otherwise the instance is destroyed and the object is built from `cls`.
    if (templateName)
    {
        CObject* instance = NodeBridge().CreateTemplateInstance(templateName);
        if (instance && instance->IsA(m_Class ? m_Class : cls))
        {
            instance->ClearFlag(CObject::OF_Dynamic);
            return instance;
        }
        if (instance)
            instance->Destroy();
        VeskLog(LOG_Reflection, "Template '%s' not found for class '%s', the object is made from its class alone",
                templateName.c_str(), ClassName(cls));
    }
    // This is also the path taken when no template is named.
    return CObject::CreateObjectStatic(cls, nullptr, 0, true);
}

bool CObjectProperty::Read(IFile& file, CObject*& object, CObjectReferencesMapper* mapper) const
{
    // Reset first, so a failed read leaves 0 rather than a stale id.
    g_LastObjectId = 0;
    unsigned id = 0;
    if (!ReadValue(file, id))
        return false;
    // Id 0 returns without touching the member, so whatever it held stays.
    if (id == 0)
        return true;
    if (IsInlined())
    {
        CName className, templateName;
        if (!ReadName(file, className) || !ReadName(file, templateName))
            return false;
        CClass* cls = GRTTI ? GRTTI->FindClass(className) : nullptr;
        if (!cls)
        {
            VeskLog(LOG_Reflection, "Class '%s' not found'", className.c_str());
            return false;
        }
        // The class named in the data must derive from the property's class before anything is
        // created.
        if (m_Class && !cls->IsBasedOn(m_Class))
        {
            VeskLog(LOG_Reflection, "Class '%s' is not a '%s' (property '%s')", className.c_str(), ClassName(m_Class),
                    GetName().c_str());
            return false;
        }
        // An existing object is read into in place. Only an empty member gets a new one.
        if (!object)
        {
            if (cls->IsAbstract())
            {
                VeskLog(LOG_Reflection, "Class '%s' is abstract and cannot be created", className.c_str());
                return false;
            }
            object = CreateForPayload(cls, templateName);
            if (!object)
                return false;
        }
        object->OnSerialize(file, nullptr, mapper);
        // The object is recorded after its data is read, under the id from the stream.
        if (mapper)
            mapper->RecordObject(id, object);
    }
    else if (mapper)
    {
        // A reference waits for the object read under its id; what the member holds now is not that
        // object, so it never stands in for it.
        mapper->RecordPointer(id, &object, m_Class);
    }
    // This point is reached only after a successful read.
    g_LastObjectId = id;
    return true;
}

bool CObjectProperty::Export(const void* member, std::string& text) const
{
    // An inlined member exports as "[ClassName]" or "Nothing". A reference exports as "NULL" or
    // "Ref: [name]", using the node name for nodes the bridge knows.
    const CObject* object = Value(member);
    if (IsInlined())
    {
        text = object ? "[" + std::string(ClassName(object->GetClass())) + "]" : "Nothing";
        return true;
    }
    if (!object)
    {
        text = "NULL";
        return true;
    }
    INodeBridge& bridge = NodeBridge();
    const char* shown = object->HasFlag(CObject::OF_Node) && bridge.KnowsNodes() ? bridge.GetNodeName(object).c_str()
                                                                                 : ClassName(object->GetClass());
    text = "Ref: [" + std::string(shown) + "]";
    // A non-null reference returns false even though `text` is filled.
    return false;
}

bool CObjectProperty::Import(void* member, const char* text) const
{
    if (text && std::strcmp(text, "NULL") == 0)
        Clean(member);
    // This always succeeds. Text other than "NULL" is accepted and ignored.
    return true;
}

bool CObjectProperty::XMLConverter(rapidxml::xml_node<char>* node, IFile& file) const
{
    if (file.IsWriter())
    {
        // Writer: the class attribute is looked for on `node` first, then on its first child. The
        // index and template attributes are read from whichever element was chosen.
        XMLNode* element = node;
        const char* className = XMLAttributeValue(node, "class");
        if (!className)
        {
            element = node ? node->first_node() : nullptr;
            className = XMLAttributeValue(element, "class");
        }
        // For example, index="7" writes 7. With no index attribute, 0 is written and nothing
        // follows it.
        unsigned id = ParseIndex(XMLAttributeValue(element, "index"));
        file << id;
        if (id != 0 && IsInlined())
        {
            const char* templateText = XMLAttributeValue(element, "template");
            // An empty or missing attribute gives an empty CName in the stream.
            CName cls = className && *className ? CName(className) : CName();
            CName templateName = templateText && *templateText ? CName(templateText) : CName();
            file << cls << templateName;
            // The object's fields are converted only when the class is registered. Either way the
            // call returns true.
            if (CClass* registered = GRTTI ? GRTTI->FindClass(cls) : nullptr)
                registered->XMLConverter(element, file);
        }
        g_LastObjectId = id;
        return true;
    }

    // Reader: the payload becomes an <object> element under `node`, with the id in its "index"
    // attribute.
    XMLNode* element = AppendXMLElement(node, "object");
    unsigned id = 0;
    if (!element || !ReadValue(file, id))
        return false;
    AppendXMLAttribute(element, "index", std::to_string(int(id)));
    g_LastObjectId = id;
    if (id != 0 && IsInlined())
    {
        CName className, templateName;
        if (!ReadName(file, className) || !ReadName(file, templateName))
            return false;
        AppendXMLAttribute(element, "class", className.c_str());
        AppendXMLAttribute(element, "template", templateName.c_str());
        CClass* cls = GRTTI ? GRTTI->FindClass(className) : nullptr;
        if (!cls)
        {
            VeskLog(LOG_Reflection, "Class '%s' not found'", className.c_str());
            return false;
        }
        return cls->XMLConverter(element, file);
    }
    // This is reached for references and for id 0. Such elements carry the property's class, or
    // "CObject" when there is none, and reference="true".
    AppendXMLAttribute(element, "class", m_Class ? ClassName(m_Class) : "CObject");
    AppendXMLAttribute(element, "reference", "true");
    return true;
}

bool CObjectProperty::TXTConverter(FormattedString& text, IFile& file) const
{
    // Writers have no text form to read from, so they do nothing and succeed.
    if (file.IsWriter())
        return true;
    unsigned id = 0;
    if (!ReadValue(file, id))
        return false;
    g_LastObjectId = id;
    // For example, id 0 prints "NULL". Id 7 of class CFoo prints a block with "Index = 7", then
    // "Class = CFoo" followed by the class's own text.
    if (id == 0)
    {
        text.Append("NULL");
        text.EndLine();
        return true;
    }
    text.EndLine();
    text.OpenBlock();
    text.Append("Index = " + std::to_string(id));
    text.EndLine();
    bool converted = true;
    if (IsInlined())
    {
        CName className, templateName;
        if (ReadName(file, className) && ReadName(file, templateName))
        {
            text.Append("Class = ");
            text.Append(className.c_str());
            if (CClass* cls = GRTTI ? GRTTI->FindClass(className) : nullptr)
                cls->TXTConverter(text, file);
            else
            {
                VeskLog(LOG_Reflection, "Class '%s' not found'", className.c_str());
                text.EndLine();
                converted = false;
            }
        }
        else
            converted = false;
    }
    // The block is closed even when the class is unknown or the names fail to read, so the
    // indentation stays balanced.
    text.CloseBlock();
    return converted;
}
