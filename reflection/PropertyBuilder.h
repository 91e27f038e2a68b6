#pragma once
#include "reflection/Property.h"
#include "reflection/TypeName.h"

#include <cfloat>
#include <string>

class CStruct;

// Describes the properties of a structure during its registration, measuring offsets from an
// instance. A stack object, used only inside InitClass / InitStruct.
class CPropertyBuilder
{
public:
    CPropertyBuilder(CStruct* owner, const void* instance) : m_Struct(owner), m_Instance(instance) {}

    // The type name picks the property class (see TypeName.h for the names member types give).
    // The description is accepted for tools and not kept. Returns the property, or null when the
    // type cannot be described (logged on channel 2).
    IProperty* add(const void* member, const std::string& name, const std::string& type,
                   const std::string& description = std::string(), unsigned char flags = IProperty::PF_Editable,
                   float min = -FLT_MAX, float max = FLT_MAX);
    IProperty* add(unsigned offset, const std::string& name, const std::string& type,
                   const std::string& description = std::string(), unsigned char flags = IProperty::PF_Editable,
                   float min = -FLT_MAX, float max = FLT_MAX);

    CStruct* GetStruct() const { return m_Struct; }

protected:
    // Turns a type name into a property (appended to `owner` when given), or null.
    static IProperty* createPropertyFromType(CStruct* owner, const std::string& type, const std::string& name,
                                             const std::string& description, unsigned char flags, unsigned offset,
                                             float min, float max);

    CStruct* m_Struct;
    const void* m_Instance;
};

// Creates and describes a plain reflected structure (no base) against an instance of it.
class CStructBuilder : public CPropertyBuilder
{
public:
    CStructBuilder(const std::string& name, const void* instance, unsigned size);
};

// A property of member m_<Name> whose type name comes from the member's C++ type:
//   VESK_PROPERTY(builder, Health, IProperty::PF_Editable);
#define VESK_PROPERTY(Builder, Name, Flags)                                                              \
    (Builder).add(&m_##Name, #Name, TTypeName<std::remove_cv_t<decltype(m_##Name)>>::Get(), std::string(), \
                  (unsigned char)(Flags))
#define VESK_PROPERTY_RANGE(Builder, Name, Flags, Min, Max)                                              \
    (Builder).add(&m_##Name, #Name, TTypeName<std::remove_cv_t<decltype(m_##Name)>>::Get(), std::string(), \
                  (unsigned char)(Flags), (Min), (Max))

// A reflected structure declared next to the struct, registered on first use. The struct adds
// `void InitStruct(CPropertyBuilder& builder);` and must be default-constructible; by-pointer members
// of it are created with `new`.
#define VESK_DECLARE_STRUCT(ThisStruct)                                                                  \
public:                                                                                                  \
    static CStruct* GetStaticStruct();

#define VESK_IMPLEMENT_STRUCT(ThisStruct)                                                                \
    CStruct* ThisStruct::GetStaticStruct()                                                               \
    {                                                                                                    \
        static CStruct* s_Struct = nullptr;                                                              \
        if (!s_Struct)                                                                                   \
        {                                                                                                \
            ThisStruct instance;                                                                         \
            CStructBuilder builder(#ThisStruct, &instance, sizeof(ThisStruct));                          \
            s_Struct = builder.GetStruct();                                                              \
            s_Struct->SetStaticSlot(&s_Struct);                                                          \
            s_Struct->SetCreator(&TCreateInstance<ThisStruct>);                                          \
            instance.InitStruct(builder);                                                                \
        }                                                                                                \
        return s_Struct;                                                                                 \
    }
