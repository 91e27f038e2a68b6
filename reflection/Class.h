#pragma once
#include "reflection/Struct.h"

class CObject;
class CPropertyBuilder;

// A reflected class: a structure whose instances are CObjects, with a construct function, the
// class's InitClass member and a default object holding the property defaults. Created lazily by
// the class's GetStaticClass (see VESK_DECLARE_CLASS in Object.h); owned by GRTTI.
class CClass : public CStruct
{
public:
    using ConstructFn = void (*)(void*);
    using InitClassFn = void (CObject::*)(CPropertyBuilder&);

    enum EClassFlags : unsigned
    {
        CF_Abstract = 0x1,
        CF_Placeable = 0x4,
    };

    CClass(const std::string& name, unsigned size, unsigned flags, ConstructFn construct, InitClassFn initClass);
    ~CClass() override;

    // Runs the construct function on raw memory.
    void ConstructObject(CObject* memory) const;
    // Sets the base (none when `base` is this class), creates the default object and, unless the
    // class shares its base's InitClass, declares its properties against the default object. A class
    // without instances of its own (MarkWithoutInstances) declares them later, against the default
    // object of its first concrete descendant: its own default object is an ancestor's instance, and
    // running its InitClass there would use an object of the wrong type.
    void Initialize(CClass* base);
    // Called before Initialize for a class that is abstract in C++.
    void MarkWithoutInstances() { m_WithoutInstances = true; }
    // False while such a class still waits for a concrete descendant to declare its properties.
    bool HasDeclaredProperties() const { return !m_PropertiesPending; }

    bool IsAbstract() const { return (m_ClassFlags & CF_Abstract) != 0; }
    bool IsPlaceable() const { return (m_ClassFlags & CF_Placeable) != 0; }
    unsigned GetClassFlags() const { return m_ClassFlags; }
    CClass* GetBase() const { return static_cast<CClass*>(m_Base); }
    CObject* GetDefaultObject() const { return m_DefaultObject; }
    InitClassFn GetInitClass() const { return m_InitClass; }
    bool HasConstructFunction() const { return m_Construct != nullptr; }

    // The group editors show the class in; empty unless assigned.
    const CName& GetCategory() const { return m_Category; }
    void SetCategory(const CName& category) { m_Category = category; }

private:
    ConstructFn m_Construct;
    InitClassFn m_InitClass;
    unsigned m_ClassFlags;
    CObject* m_DefaultObject = nullptr;
    CName m_Category;
    bool m_WithoutInstances = false;
    bool m_PropertiesPending = false;
};
