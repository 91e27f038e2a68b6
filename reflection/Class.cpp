#include "reflection/Class.h"

#include "core/ErrorSystem.h"
#include "reflection/Object.h"
#include "reflection/PropertyBuilder.h"

#include <vector>

CClass::CClass(const std::string& name, unsigned size, unsigned flags, ConstructFn construct, InitClassFn initClass)
    : CStruct(FT_Class, name, size, nullptr), m_Construct(construct), m_InitClass(initClass), m_ClassFlags(flags)
{
}

CClass::~CClass()
{
    if (CObject* defaults = m_DefaultObject)
    {
        m_DefaultObject = nullptr;
        defaults->Release();
    }
}

void CClass::ConstructObject(CObject* memory) const
{
    if (!m_Construct || !memory)
        return;
    // Memory that already carries an object header (made without construction) keeps its class,
    // flags and index through the constructor.
    CObject::KeepHeaderForConstruction(memory);
    m_Construct(memory);
    CObject::KeepHeaderForConstruction(nullptr);
}

void CClass::Initialize(CClass* base)
{
    // A second run would leak the first default object and add every property again.
    VESK_ASSERT(!m_DefaultObject, "class '%s' is initialized twice", GetName().c_str());
    if (base == this)
        base = nullptr;
    SetBase(base);
    m_DefaultObject = CObject::CreateDefaultObject(this);
    const bool ownProperties = m_InitClass && !(base && base->m_InitClass == m_InitClass);
    if (m_WithoutInstances)
    {
        m_PropertiesPending = ownProperties;
        return;
    }
    if (!m_DefaultObject)
        return;
    // Ancestors without instances declare theirs here, root first, on an object that is one of them.
    std::vector<CClass*> pending;
    for (CClass* ancestor = base; ancestor; ancestor = ancestor->GetBase() != ancestor ? ancestor->GetBase() : nullptr)
        if (ancestor->m_PropertiesPending)
            pending.push_back(ancestor);
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
    {
        CClass* ancestor = *it;
        ancestor->m_PropertiesPending = false;
        CPropertyBuilder builder(ancestor, m_DefaultObject);
        (m_DefaultObject->*ancestor->m_InitClass)(builder);
    }
    if (!ownProperties)
        return;
    CPropertyBuilder builder(this, m_DefaultObject);
    (m_DefaultObject->*m_InitClass)(builder);
}
