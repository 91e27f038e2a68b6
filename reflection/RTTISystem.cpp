/*
 * Keeps the global reflection registry: fields are stored by name in a hash map for lookup and in
 * a vector for registration order. Replaced or unnamed fields wait in a second vector until the
 * destructor deletes them. Vector accessors are looked up by element type name, and the scalar
 * types are registered at construction. Property handles are indexes into a growing vector whose
 * slot 0 is reserved. Lookups by kind filter the name lookup by field type, so a name held by
 * another kind yields null.
 */
#include "reflection/RTTISystem.h"

#include "core/Check.h"
#include "core/ErrorSystem.h"
#include "reflection/Class.h"
#include "reflection/Enum.h"
#include "reflection/VectorAccessor.h"

CRTTISystem* GRTTI = nullptr;

CRTTISystem::CRTTISystem()
{
    // dense_hash_map needs an empty key before any insert or find. Reserving the empty CName and
    // the empty string this way is why registration turns those names away and lookups return null
    // for them early.
    m_Fields.set_empty_key(CName());
    m_VectorAccessors.set_empty_key(std::string());
    // Handle 0 means "look the property up by name".
    m_PropertyHandles.push_back(nullptr);
    // Vectors of the scalar types work even when declared by type name alone.
    RegisterVectorAccessor("Uint8", new TVectorAccessor<unsigned char>());
    RegisterVectorAccessor("Int8", new TVectorAccessor<char>());
    RegisterVectorAccessor("Uint16", new TVectorAccessor<unsigned short>());
    RegisterVectorAccessor("Int16", new TVectorAccessor<short>());
    RegisterVectorAccessor("Int32", new TVectorAccessor<int>());
    RegisterVectorAccessor("Uint32", new TVectorAccessor<unsigned>());
    RegisterVectorAccessor("Float", new TVectorAccessor<float>());
    RegisterVectorAccessor("Double", new TVectorAccessor<double>());
    RegisterVectorAccessor("string", new TVectorAccessor<std::string>());
    RegisterVectorAccessor("CName", new TVectorAccessor<CName>());
}

CRTTISystem::~CRTTISystem()
{
    // Later registrations may refer to earlier ones (bases, property types), so undo in reverse.
    for (auto it = m_Order.rbegin(); it != m_Order.rend(); ++it)
        delete *it;
    // Replaced and unnamed fields are deleted after the registered ones, and the accessors are
    // deleted last.
    for (auto it = m_Replaced.rbegin(); it != m_Replaced.rend(); ++it)
        delete *it;
    for (auto& entry : m_VectorAccessors)
        delete entry.second;
}

void CRTTISystem::RegisterField(IField* field)
{
    // A null field is ignored, and nothing is taken over.
    if (!field)
        return;
    if (!field->GetName())
    {
        // The empty name is the map's empty key; such a field is kept (owned) but cannot be found.
        VeskLog(LOG_General, "A field without a name cannot be registered");
        m_Replaced.push_back(field);
        return;
    }
    auto found = m_Fields.find(field->GetName());
    if (found == m_Fields.end())
    {
        m_Fields[field->GetName()] = field;
        m_Order.push_back(field);
        return;
    }
    // Registering the same pointer again under its name does nothing.
    if (found->second == field)
        return;
    if (GError)
        GError->Error(ET_Default, "Duplicated field detected '%s'", field->GetName().c_str());
    else
        VeskLog(LOG_General, "Duplicated field detected '%s'", field->GetName().c_str());
    // The newcomer takes the old field's slot, so enumeration keeps the first registration's
    // position; for example, order A, B, C with a new B gives A, B', C.
    for (IField*& slot : m_Order)
        if (slot == found->second)
            slot = field;
    // The old field stays alive until shutdown, so pointers already handed out still point at a
    // live object.
    m_Replaced.push_back(found->second);
    found->second = field;
}

IField* CRTTISystem::FindField(const CName& name) const
{
    // The empty name is the map's empty key and is never stored, so it is answered before the
    // lookup.
    if (!name)
        return nullptr;
    auto found = m_Fields.find(name);
    return found != m_Fields.end() ? found->second : nullptr;
}

IField* CRTTISystem::FindField(const CName& name, EFieldType kind) const
{
    IField* field = FindField(name);
    // A name registered as another kind yields null rather than a wrongly cast field.
    return field && field->GetType() == kind ? field : nullptr;
}

CStruct* CRTTISystem::FindStruct(const CName& name) const
{
    return static_cast<CStruct*>(FindField(name, FT_Struct));
}

CEnum* CRTTISystem::FindEnum(const CName& name) const
{
    return static_cast<CEnum*>(FindField(name, FT_Enum));
}

CClass* CRTTISystem::FindClass(const CName& name) const
{
    return static_cast<CClass*>(FindField(name, FT_Class));
}

CClass* CRTTISystem::FindClassByString(const std::string& name) const
{
    return FindClass(CName::Find(name));
}

void CRTTISystem::EnumClasses(CClass* base, std::vector<CClass*>& out) const
{
    // Matches are appended to `out`, which is not cleared, in registration order.
    for (IField* field : m_Order)
    {
        if (field->GetType() != FT_Class)
            continue;
        auto* cls = static_cast<CClass*>(field);
        if (!cls->IsAbstract() && cls->IsBasedOn(base))
            out.push_back(cls);
    }
}

void CRTTISystem::EnumChildClasses(CClass* base, std::vector<CClass*>& out) const
{
    for (IField* field : m_Order)
    {
        if (field->GetType() != FT_Class)
            continue;
        auto* cls = static_cast<CClass*>(field);
        // Only the direct base is compared, so grandchildren are left out.
        if (cls->GetBase() == base)
            out.push_back(cls);
    }
}

void CRTTISystem::RegisterVectorAccessor(const std::string& elementType, IVectorAccessor* accessor)
{
    if (!accessor)
        return;
    // An empty name or a name already taken loses, and the accessor is deleted here because
    // ownership was passed in.
    if (elementType.empty() || m_VectorAccessors.find(elementType) != m_VectorAccessors.end())
    {
        delete accessor;
        return;
    }
    m_VectorAccessors[elementType] = accessor;
}

IVectorAccessor* CRTTISystem::FindVectorAccessor(const std::string& elementType) const
{
    if (elementType.empty())
        return nullptr;
    auto found = m_VectorAccessors.find(elementType);
    return found != m_VectorAccessors.end() ? found->second : nullptr;
}

unsigned CRTTISystem::AllocatePropertyHandle(IProperty* property)
{
    // Handles are never reused, because the vector only grows. The first allocation after
    // construction returns 1, and each later one returns the next index.
    m_PropertyHandles.push_back(property);
    return unsigned(m_PropertyHandles.size() - 1);
}

void CRTTISystem::ReleasePropertyHandle(unsigned handle)
{
    // Slot 0 and unknown handles are ignored. A released slot keeps its index and reads back as
    // null.
    if (handle != 0 && handle < m_PropertyHandles.size())
        m_PropertyHandles[handle] = nullptr;
}

IProperty* CRTTISystem::FindPropertyByHandle(unsigned handle) const
{
    // Handle 0 and released handles both return null, since slot 0 has held null since
    // construction.
    return handle < m_PropertyHandles.size() ? m_PropertyHandles[handle] : nullptr;
}
