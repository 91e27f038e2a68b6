/*
 * Sets and reads properties of reflected objects through dotted text paths that reach into
 * structures, inlined objects and numbered list elements. Resolve walks such a path from the
 * object's class and tracks the nearest object that owns the final property. When creating, it
 * also makes missing pointer-held structures and appends an element at a list's end. The value
 * text is checked strictly against the property type before the engine's import writes it, and the
 * owner is then notified. Reading resolves without creating anything, and it writes object
 * properties in the forms that assignment accepts.
 */
#include "tools/scenebuild/PropertyPath.h"

#include "core/STLString.h"
#include "reflection/ArrayProperty.h"
#include "reflection/Class.h"
#include "reflection/Enum.h"
#include "reflection/EnumProperty.h"
#include "reflection/Object.h"
#include "reflection/ObjectProperty.h"
#include "reflection/RTTISystem.h"
#include "reflection/StructProperty.h"
#include "scene/Node.h"
#include "scene/World.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// Where a resolved path ends: the property, the address of its value, and the object that receives
// the change notification.
struct STarget
{
    IProperty* property = nullptr;
    void* member = nullptr;
    CObject* owner = nullptr;
};

// Names a structure for messages as "class <name>" or "structure <name>".
std::string Describe(const CStruct* structure)
{
    const char* kind = structure->GetType() == FT_Class ? "class " : "structure ";
    return kind + std::string(structure->GetName().c_str());
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Accepts only decimal digits, at most six of them, so strtoul cannot overflow; "007" gives 7,
// while "-1" and "1e3" fail.
bool ParseIndex(const std::string& text, unsigned& index)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6)
        return false;
    index = unsigned(std::strtoul(text.c_str(), nullptr, 10));
    return true;
}

// The structure instance behind a structure property, made when it is held by pointer and missing.
void* StructInstance(CStructProperty* property, void* member, void* data, CObject* owner, bool create)
{
    // An existing instance is returned without creating anything.
    if (void* instance = property->GetInstance(member))
        return instance;
    if (!create)
        return nullptr;
    // A node's transform knows its node; CreateTransform links the two as loading does.
    auto* node = Cast<CNode>(owner);
    // data equal to owner means the structure sits directly in the node, not nested, and only then
    // is the member compared with m_Transform. Array elements pass null data, so they never take
    // this branch.
    if (node && data == static_cast<void*>(owner) && member == static_cast<void*>(&node->m_Transform))
        return node->CreateTransform();
    CStruct::Creator creator = property->GetStructure()->GetCreator();
    if (!creator)
        return nullptr;
    *static_cast<void**>(member) = creator();
    // Reads the new instance back through GetInstance from the pointer just stored in the member.
    return property->GetInstance(member);
}

// E.g. for "a.b.2.c", a structure or object property descends into its value, a list takes the
// next piece as an index, and the last piece names the target whatever its type. On failure, error
// says which piece failed and why.
bool Resolve(CObject* object, const std::string& path, bool create, STarget& target, std::string& error)
{
    const std::vector<std::string> pieces = STLString::split(path, ".");
    CStruct* structure = object->GetClass();
    void* data = object;
    // owner changes only when the walk enters an object, so a property inside a structure notifies
    // the object that holds that structure.
    CObject* owner = object;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        const std::string& piece = pieces[i];
        if (piece.empty())
        {
            error = "empty part in the property path " + Quoted(path);
            return false;
        }
        IProperty* property = structure->FindProperty(CName::Find(piece));
        if (!property)
        {
            error = "unknown property " + Quoted(piece) + " of " + Describe(structure);
            return false;
        }
        void* member = property->GetMember(data);
        // The last piece's type is not checked, so a whole structure, object or list can be the
        // target.
        if (i + 1 == pieces.size())
        {
            target = {property, member, owner};
            return true;
        }
        switch (property->GetType())
        {
        case FT_StructProperty:
        {
            auto* held = static_cast<CStructProperty*>(property);
            // With create false, a missing pointer-held structure is an error, which lets Read
            // leave the object unchanged.
            data = StructInstance(held, member, data, owner, create);
            if (!data)
            {
                error = "property " + Quoted(piece) + " of " + Describe(structure) + " is not set";
                return false;
            }
            structure = held->GetStructure();
            break;
        }
        case FT_Object:
        {
            auto* held = *static_cast<CObject**>(member);
            if (!held)
            {
                error = "property " + Quoted(piece) + " of " + Describe(structure) +
                        " holds no object; give it a class first (" + piece + "=<class>)";
                return false;
            }
            structure = held->GetClass();
            data = held;
            owner = held;
            break;
        }
        case FT_Array:
        {
            auto* array = static_cast<IArrayProperty*>(property);
            if (array->IsNodeList())
            {
                error = "property " + Quoted(piece) + " holds child nodes; place children by indentation";
                return false;
            }
            unsigned index = 0;
            // The index piece always exists here, because a list that is the last piece already
            // returned above.
            const std::string& indexText = pieces[++i];
            const unsigned size = array->GetArraySize(member);
            // index == size names the slot just past the end and is allowed only when creating,
            // which appends one element. With 3 elements, ".3" appends and ".4" fails.
            if (!ParseIndex(indexText, index) || index > size || (index == size && !create))
            {
                error = "no element " + Quoted(indexText) + " in list " + Quoted(piece) + " of " + Describe(structure) +
                        " (it has " + std::to_string(size) + "; the next one is " + std::to_string(size) + ")";
                return false;
            }
            if (index == size && array->AddArrayElement(member) < 0)
            {
                error = "list " + Quoted(piece) + " cannot grow";
                return false;
            }
            void* element = array->GetArrayElement(member, index);
            IProperty* elementProperty = array->GetElementProperty();
            if (i + 1 == pieces.size())
            {
                target = {elementProperty, element, owner};
                return true;
            }
            // Only structure and object elements can be walked into, and a null result from either
            // is reported below.
            if (elementProperty->GetType() == FT_StructProperty)
            {
                auto* held = static_cast<CStructProperty*>(elementProperty);
                data = StructInstance(held, element, nullptr, owner, create);
                structure = held->GetStructure();
            }
            else if (elementProperty->GetType() == FT_Object)
            {
                auto* held = *static_cast<CObject**>(element);
                owner = held;
                data = held;
                structure = held ? held->GetClass() : nullptr;
            }
            else
            {
                error = "elements of list " + Quoted(piece) + " hold single values";
                return false;
            }
            if (!data)
            {
                error = "element " + indexText + " of list " + Quoted(piece) + " is empty";
                return false;
            }
            break;
        }
        // Reached for a value property that still has a piece after it, such as a number followed
        // by ".x".
        default:
            error = "property " + Quoted(piece) + " of " + Describe(structure) + " holds a single value, not " +
                    Quoted(pieces[i + 1]);
            return false;
        }
    }
    // Reached only when the split gives no pieces, since every other path through the loop
    // returns.
    error = "empty property path";
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Strict value checks (the engine's own import accepts "1.5abc" as 1.5 and any unknown word as false)

bool ParseWholeNumber(const std::string& text, long long low, long long high)
{
    // An empty text is rejected first, because strtoll would consume nothing and leave end on the
    // terminator.
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    // errno flags results beyond long long. The whole text must be consumed and the value must lie
    // in [low, high].
    long long value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

bool ParseReal(const std::string& text)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // Trailing text, infinity and NaN are all rejected, so "1.5abc" and "inf" fail.
    return *end == '\0' && std::isfinite(value);
}

// Describes the expected text for a type in error messages; types without an entry get "a value".
std::string TypeWord(IProperty* property)
{
    switch (property->GetType())
    {
    case FT_Int: return "a whole number";
    case FT_Byte: return "a whole number from 0 to 255";
    case FT_Short: return "a 16-bit whole number";
    case FT_Float:
    case FT_Double: return "a number";
    case FT_Bool: return "true or false";
    default: return "a value";
    }
}

// Leaf properties of a structure value, in the order its text lists them.
void CollectLeaves(CStruct* structure, void* data, std::vector<std::pair<IProperty*, void*>>& out)
{
    // Transient properties are skipped. By-value structures are flattened recursively, while a
    // by-pointer structure stays one leaf; e.g. a by-value two-float member plus a bool yields
    // three leaves.
    for (IProperty* property : structure->GetAllProperties())
    {
        if (property->IsTransient())
            continue;
        void* member = property->GetMember(data);
        if (property->GetType() == FT_StructProperty && !static_cast<CStructProperty*>(property)->IsByPointer())
            CollectLeaves(static_cast<CStructProperty*>(property)->GetStructure(), member, out);
        else
            out.emplace_back(property, member);
    }
}

bool ImportValue(IProperty* property, void* member, const std::string& value, std::string& error,
                 const PropertyPath::ReferenceResolver& resolve);

// Takes comma-separated values, one per leaf in CollectLeaves order, e.g. "1, 2" for two numbers.
// Leaves are imported without a reference resolver, so object references cannot be set this way.
bool ImportStruct(CStructProperty* property, void* member, const std::string& value, std::string& error)
{
    void* instance = property->GetInstance(member);
    if (!instance)
    {
        error = "property " + Quoted(property->GetName().c_str()) + " is not set";
        return false;
    }
    std::vector<std::pair<IProperty*, void*>> leaves;
    CollectLeaves(property->GetStructure(), instance, leaves);
    std::vector<std::string> parts = STLString::split(value, ",");
    // An empty value is taken as no values at all, which only a structure without leaves accepts.
    if (value.empty())
        parts.clear();
    if (parts.size() != leaves.size())
    {
        std::string names;
        for (const auto& leaf : leaves)
            names += (names.empty() ? "" : ",") + std::string(leaf.first->GetName().c_str());
        error = Quoted(value) + " is no " + property->GetStructure()->GetName().c_str() + ": it takes " +
                std::to_string(leaves.size()) + " values (" + names + ") separated by ','";
        return false;
    }
    for (size_t i = 0; i < parts.size(); ++i)
    {
        std::string part = parts[i];
        const size_t first = part.find_first_not_of(' ');
        // Only spaces are trimmed from each piece.
        part = first == std::string::npos ? "" : part.substr(first, part.find_last_not_of(' ') - first + 1);
        // The first failing leaf stops the import, and the leaves before it have already been
        // written.
        if (!ImportValue(leaves[i].first, leaves[i].second, part, error, {}))
            return false;
    }
    return true;
}

// A bit set takes a comma list and may be empty, while a plain enumeration takes exactly one name.
// Every name is checked first, then the original text goes to the property's own Import.
bool ImportEnum(CEnumProperty* property, void* member, const std::string& value, std::string& error)
{
    CEnum* enumeration = property->GetEnum();
    if (!enumeration)
    {
        error = "property " + Quoted(property->GetName().c_str()) + " has no enumeration";
        return false;
    }
    std::vector<std::string> options;
    if (property->IsBitSet())
    {
        if (!value.empty())
            options = STLString::split(value, ",");
    }
    else
        options.push_back(value);
    for (const std::string& option : options)
    {
        int found = 0;
        if (!enumeration->FindValue(CName::Find(option), found))
        {
            error = Quoted(option) + " is no option of " + enumeration->GetName().c_str() + " (property " +
                    Quoted(property->GetName().c_str()) + ")";
            return false;
        }
    }
    property->Import(member, value.c_str());
    return true;
}

bool ImportReference(CObjectProperty* property, void* member, const std::string& value, std::string& error,
                     const PropertyPath::ReferenceResolver& resolve)
{
    const std::string name = property->GetName().c_str();
    // "NULL" clears the reference without needing a resolver.
    if (value == "NULL")
    {
        *static_cast<CObject**>(member) = nullptr;
        return true;
    }
    if (!PropertyPath::IsReference(value))
    {
        error = "property " + Quoted(name) + " refers to another object: give \"@\" and the node's path, or NULL";
        return false;
    }
    if (!resolve)
    {
        error = "property " + Quoted(name) + " refers to another object; references cannot be written here";
        return false;
    }
    // The resolver gets the text without its first character and fills error itself when it finds
    // nothing.
    CObject* found = resolve(value.substr(1), error);
    if (!found)
        return false;
    // A property without a class accepts any object.
    if (property->GetClass() && !found->GetClass()->IsBasedOn(property->GetClass()))
    {
        error = Quoted(value) + " is a " + found->GetClass()->GetName().c_str() + "; property " + Quoted(name) +
                " refers to a " + property->GetClass()->GetName().c_str();
        return false;
    }
    *static_cast<CObject**>(member) = found;
    return true;
}

bool ImportObject(CObjectProperty* property, void* member, const std::string& value, std::string& error,
                  const PropertyPath::ReferenceResolver& resolve)
{
    const std::string name = property->GetName().c_str();
    // A non-inlined property only points at another object, so its text is a reference. An inlined
    // property owns its object, and its text is a class name.
    if (!property->IsInlined())
        return ImportReference(property, member, value, error, resolve);
    if (value == "NULL")
    {
        property->Clean(member);
        *static_cast<CObject**>(member) = nullptr;
        return true;
    }
    CClass* cls = GRTTI->FindClassByString(value);
    if (!cls)
    {
        error = "unknown class " + Quoted(value) + " for property " + Quoted(name);
        return false;
    }
    if (!cls->IsBasedOn(property->GetClass()) || cls->IsAbstract())
    {
        error = "class " + value + " cannot be held by property " + Quoted(name) + " (it takes a " +
                property->GetClass()->GetName().c_str() + ")";
        return false;
    }
    // The new object is made before the old one is cleaned, so any rejection above leaves the
    // current value in place.
    CObject* created = CObject::CreateObjectStatic(cls, nullptr, 0, true);
    if (!created)
    {
        error = "an object of class " + value + " cannot be made";
        return false;
    }
    property->Clean(member);
    *static_cast<CObject**>(member) = created;
    return true;
}

bool ImportValue(IProperty* property, void* member, const std::string& value, std::string& error,
                 const PropertyPath::ReferenceResolver& resolve)
{
    bool valid = true;
    switch (property->GetType())
    {
    // The range spans both signed and unsigned 32-bit values, from -2147483648 to 4294967295.
    case FT_Int: valid = ParseWholeNumber(value, -2147483648LL, 4294967295LL); break;
    case FT_Byte: valid = ParseWholeNumber(value, 0, 255); break;
    // Int16 and Uint16 share one property type, so either range is accepted.
    case FT_Short: valid = ParseWholeNumber(value, -32768, 65535); break;
    case FT_Float:
    case FT_Double: valid = ParseReal(value); break;
    case FT_Bool: valid = value == "true" || value == "false"; break;
    // Any text is a valid string or name.
    case FT_String:
    case FT_Name: break;
    case FT_EnumProperty: return ImportEnum(static_cast<CEnumProperty*>(property), member, value, error);
    case FT_StructProperty: return ImportStruct(static_cast<CStructProperty*>(property), member, value, error);
    case FT_Object: return ImportObject(static_cast<CObjectProperty*>(property), member, value, error, resolve);
    case FT_Array:
        error = "property " + Quoted(property->GetName().c_str()) + " is a list; give its elements as " +
                property->GetName().c_str() + ".0=..., " + property->GetName().c_str() + ".1=...";
        return false;
    default:
        error = "property " + Quoted(property->GetName().c_str()) + " cannot be written in a source";
        return false;
    }
    // The engine's Import runs only after the strict check, and its own failure is reported with
    // the same message.
    if (!valid || !property->Import(member, value.c_str()))
    {
        error = "bad value " + Quoted(value) + " for property " + Quoted(property->GetName().c_str()) + ": expected " +
                TypeWord(property);
        return false;
    }
    return true;
}
} // namespace

// Resolving with create may append list elements or make structure instances before the value is
// checked, and these stay even when the value is rejected.
bool PropertyPath::Assign(CObject* object, const std::string& path, const std::string& value, std::string& error,
                          const ReferenceResolver& resolve)
{
    STarget target;
    if (!Resolve(object, path, true, target, error))
        return false;
    if (target.property->IsTransient())
    {
        error = "property " + Quoted(target.property->GetName().c_str()) + " is never saved, so it cannot be set here";
        return false;
    }
    if (!ImportValue(target.property, target.member, value, error, resolve))
        return false;
    // The owner is the nearest object along the path, not necessarily the object passed in.
    if (target.owner)
        target.owner->OnPropertyPostChange(target.property);
    return true;
}

// Nothing is created along the way, so a missing structure or list element fails the read.
bool PropertyPath::Read(CObject* object, const std::string& path, std::string& text, std::string& error)
{
    STarget target;
    if (!Resolve(object, path, false, target, error))
        return false;
    if (target.property->GetType() == FT_Object)
    {
        // A reference is written as "@" plus the node path and an owned object as its class name,
        // the same forms Assign takes.
        CObject* held = *static_cast<CObject**>(target.member);
        if (!held)
            text = "NULL";
        else if (!static_cast<CObjectProperty*>(target.property)->IsInlined())
            text = "@" + NodePath(held);
        else
            text = held->GetClass()->GetName().c_str();
        return true;
    }
    text.clear();
    // "?" stands for a value the property cannot export; the read still succeeds.
    if (!target.property->Export(target.member, text))
        text = "?";
    return true;
}

// Joins node names with dots from the top down, leaving out the world's root; e.g. root > a > b
// gives "a.b". A non-node object gives an empty path, and a parentless node gives its own name.
std::string PropertyPath::NodePath(const CObject* object)
{
    const CNode* node = Cast<CNode>(const_cast<CObject*>(object));
    std::string path;
    // The world's root has no name of its own in a source.
    for (; node && node->GetParent(); node = node->GetParent())
        path = node->GetName().c_str() + (path.empty() ? "" : "." + path);
    // When the walk stopped at a top node other than the world's root, such as that of a detached
    // tree, that node's name is kept as the first piece.
    if (node && path.empty())
        path = node->GetName().c_str();
    else if (node && !(GWorld && node == GWorld->GetRootNode()))
        path = std::string(node->GetName().c_str()) + "." + path;
    return path;
}
