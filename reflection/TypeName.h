/*
 * Turns a member's C++ type into the text name the reflection registry knows it by, picking among
 * the TTypeName specialisations at compile time. Built-in types get fixed names, while reflected
 * classes, structures and enumerations take the name from their static descriptor. References and
 * vectors prefix the name of the type they hold, and vectors also register an element accessor in
 * GRTTI. An enumeration needs VESK_DECLARE_ENUM in a header and VESK_IMPLEMENT_ENUM in one source
 * file.
 */
#pragma once
// The type name a member's C++ type gives to CPropertyBuilder::add (used by VESK_PROPERTY).
#include "core/Name.h"
#include "reflection/Class.h"
#include "reflection/Enum.h"
#include "reflection/ObjectReference.h"
#include "reflection/RTTISystem.h"
#include "reflection/VectorAccessor.h"

#include <string>
#include <type_traits>
#include <vector>

class CObject;

// Types without a reflected name.
template <class T, class Enable = void>
struct TTypeName
{
    // Any type not listed below ends up here, e.g. long. The defaulted Enable parameter lets the
    // specialisations below match whenever their condition yields void.
    static std::string Get() { return "<undefined>"; }
};

#define VESK_TYPE_NAME(Type, Name)                                                                       \
    template <>                                                                                          \
    struct TTypeName<Type>                                                                               \
    {                                                                                                    \
        static std::string Get() { return Name; }                                                        \
    };

// char, signed char and unsigned char are three distinct types, so char needs its own line next to
// signed char.
VESK_TYPE_NAME(unsigned char, "Uint8")
VESK_TYPE_NAME(char, "Int8")
VESK_TYPE_NAME(signed char, "Int8")
VESK_TYPE_NAME(unsigned short, "Uint16")
VESK_TYPE_NAME(short, "Int16")
VESK_TYPE_NAME(int, "Int32")
VESK_TYPE_NAME(unsigned int, "Uint32")
VESK_TYPE_NAME(float, "Float")
VESK_TYPE_NAME(double, "Double")
VESK_TYPE_NAME(bool, "Bool")
VESK_TYPE_NAME(std::string, "string")
VESK_TYPE_NAME(CName, "CName")

// A pointer to a reflected class: the class name (which also registers the class).
template <class T>
struct TTypeName<T*, std::enable_if_t<std::is_base_of_v<CObject, T>>>
{
    // Types not derived from CObject are kept off this form, and that same condition keeps it from
    // overlapping the structure-pointer form below.
    static std::string Get() { return T::GetStaticClass()->GetName().c_str(); }
};

// A structure declared with VESK_DECLARE_STRUCT (registered on first use).
template <class T>
struct TTypeName<T, std::void_t<decltype(T::GetStaticStruct())>>
{
    // Chosen whenever T::GetStaticStruct() is a valid expression; pointer types never have it, so
    // this form never competes with the pointer forms.
    static std::string Get() { return T::GetStaticStruct()->GetName().c_str(); }
};

// A pointer to a structure (a by-pointer property) names the structure.
template <class T>
struct TTypeName<T*, std::enable_if_t<std::is_class_v<T> && !std::is_base_of_v<CObject, T>>>
{
    // TTypeName<SFoo*> and TTypeName<SFoo> give the same text; for a class without GetStaticStruct
    // both give <undefined>.
    static std::string Get() { return TTypeName<T>::Get(); }
};

// "$" + class name.
template <class T>
struct TTypeName<CObjectReference<T>>
{
    static std::string Get() { return "$" + std::string(T::GetStaticClass()->GetName().c_str()); }
};

// "#" + element type name; registers the element accessor once per element type name.
template <class T>
struct TTypeName<std::vector<T>>
{
    static std::string Get()
    {
        // The element name is resolved first and recursively: std::vector<std::vector<int>> gives
        // "##Int32" and registers accessors under both "Int32" and "#Int32".
        std::string element = TTypeName<T>::Get();
        // While GRTTI is null the name is still returned and registration waits for a later call.
        // The lookup keeps the registry at one accessor per element name.
        if (GRTTI && !GRTTI->FindVectorAccessor(element))
            GRTTI->RegisterVectorAccessor(element, new TVectorAccessor<T>());
        return "#" + element;
    }
};

// Reflected enumerations declared next to the C++ enum, registered on first use of their name:
//   header: enum EBodyType { BT_Static, BT_Dynamic };  VESK_DECLARE_ENUM(EBodyType)
//   source: VESK_IMPLEMENT_ENUM(EBodyType) { builder.Add("BT_Static", BT_Static).Add("BT_Dynamic", BT_Dynamic); }
#define VESK_DECLARE_ENUM(EnumType)                                                                      \
    CEnum* GetStaticEnum(EnumType*);                                                                     \
    template <>                                                                                          \
    struct TTypeName<EnumType>                                                                           \
    {                                                                                                    \
        static std::string Get() { return GetStaticEnum(static_cast<EnumType*>(nullptr))->GetName().c_str(); } \
    };

// Builds the descriptor on the first call of GetStaticEnum. The slot is filled before InitEnum
// runs, so a call made while values are being added returns that same descriptor instead of
// building another. The macro ends at the init function's signature, so the brace block written
// after it becomes that function's body.
#define VESK_IMPLEMENT_ENUM(EnumType)                                                                    \
    static void InitEnum##EnumType(CEnumBuilder& builder);                                               \
    CEnum* GetStaticEnum(EnumType*)                                                                      \
    {                                                                                                    \
        static CEnum* s_Enum = nullptr;                                                                  \
        if (!s_Enum)                                                                                     \
        {                                                                                                \
            CEnumBuilder builder(#EnumType, sizeof(EnumType));                                           \
            s_Enum = builder.GetEnum();                                                                  \
            s_Enum->SetStaticSlot(&s_Enum);                                                              \
            InitEnum##EnumType(builder);                                                                 \
        }                                                                                                \
        return s_Enum;                                                                                   \
    }                                                                                                    \
    static void InitEnum##EnumType(CEnumBuilder& builder)
