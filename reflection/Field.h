#pragma once
#include "core/Name.h"

// One enumeration for every described thing: the field kinds 0 to 2, then the property types.
enum EFieldType : unsigned
{
    FT_Struct = 0,
    FT_Enum = 1,
    FT_Class = 2,
    FT_Int = 3,
    FT_Byte = 4,
    FT_Short = 5,
    FT_Bool = 6,
    FT_Float = 7,
    FT_Double = 8,
    FT_String = 9,
    FT_Name = 11,
    FT_Object = 12,
    FT_StructProperty = 13,
    FT_Array = 14,
    FT_EnumProperty = 15,
    FT_SmartPtr = 17,
};

// Base of structures, classes, enumerations and properties: a kind and a name.
class IField
{
public:
    IField(EFieldType type, const CName& name) : m_Type(type), m_Name(name) {}
    IField(const IField&) = delete;
    IField& operator=(const IField&) = delete;
    virtual ~IField()
    {
        if (m_ClearStaticSlot)
            m_ClearStaticSlot(m_StaticSlot, this);
    }

    const CName& GetName() const { return m_Name; }
    EFieldType GetType() const { return m_Type; }

    // The static pointer that caches this description (GetStaticClass and the like); cleared when the
    // description goes with its registry, so a later registry registers the type afresh instead of
    // handing out freed memory.
    template <class T>
    void SetStaticSlot(T** slot)
    {
        m_StaticSlot = slot;
        m_ClearStaticSlot = [](void* cached, IField* self) {
            T** pointer = static_cast<T**>(cached);
            if (*pointer == self)
                *pointer = nullptr;
        };
    }

protected:
    EFieldType m_Type;
    CName m_Name;

private:
    void* m_StaticSlot = nullptr;
    void (*m_ClearStaticSlot)(void* slot, IField* self) = nullptr;
};
