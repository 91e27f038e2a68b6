// The type registry: lookups, class hierarchy walks, enumerations and how type names become properties.
#include "ReflectionTestSupport.h"

#include "reflection/ArrayProperty.h"
#include "reflection/Enum.h"
#include "reflection/EnumProperty.h"
#include "reflection/ObjectProperty.h"
#include "reflection/RTTISystem.h"
#include "reflection/STLVectorProperty.h"
#include "reflection/SmartPtrProperty.h"
#include "reflection/StructProperty.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Gathers the names of the given classes as plain strings and sorts them, so a test can compare
// what a registry enumeration returns without depending on the order in which it walks its tables.
std::vector<std::string> Names(const std::vector<CClass*>& classes)
{
    std::vector<std::string> names;
    for (CClass* cls : classes)
        names.push_back(cls->GetName().c_str());
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the properties in the order given, unlike the class overload, because several checks
// depend on that order, such as base-class properties coming before the ones a class adds itself.
std::vector<std::string> Names(const std::vector<IProperty*>& properties)
{
    std::vector<std::string> names;
    for (IProperty* property : properties)
        names.push_back(property->GetName().c_str());
    return names;
}
} // namespace

// Each typed lookup answers only for its own kind of field: FindField finds the structure,
// FindStruct refuses a class, and FindClass refuses both a structure and an enumeration by
// returning null.
TEST(Registry, FindByKindAndByText)
{
    CStruct* point = STestPoint::GetStaticStruct();
    CClass* thing = CTestThing::GetStaticClass();

    EXPECT_EQ(GRTTI->FindField(CName("STestPoint")), point);
    EXPECT_EQ(GRTTI->FindStruct(CName("STestPoint")), point);
    EXPECT_EQ(GRTTI->FindClass(CName("STestPoint")), nullptr) << "a structure is no class";
    EXPECT_EQ(GRTTI->FindStruct(CName("CTestThing")), nullptr) << "a class is no plain structure";
    EXPECT_EQ(GRTTI->FindClass(CName("CTestThing")), thing);
    EXPECT_EQ(GRTTI->FindClassByString("CTestThing"), thing);
    EXPECT_EQ(GRTTI->FindEnum(CName("ETestColor")), GetStaticEnum(static_cast<ETestColor*>(nullptr)));
    EXPECT_EQ(GRTTI->FindClass(CName("ETestColor")), nullptr);

    // Lookups of unknown texts must not grow the names table (it is fatal once full).
    unsigned names = GNames->GetCount();
    // The count taken before these two lookups must be unchanged after them, so neither a failed
    // FindClassByString nor CName::Find may enter the unknown text as a new name.
    EXPECT_EQ(GRTTI->FindClassByString("CNoSuchClassAnywhere"), nullptr);
    EXPECT_EQ(GRTTI->FindField(CName::Find("NoSuchField")), nullptr);
    EXPECT_EQ(GNames->GetCount(), names);
}

// CTestBigThing adds exactly one property, Extra2, to what CTestThing declares. GetProperties
// lists the inherited properties first, in the base's own order, and the local ones after them, so
// the full list is the base list with one element appended.
TEST(Registry, PropertiesListBaseClassFirstAndInheritWithoutOwnInitClass)
{
    CClass* big = CTestBigThing::GetStaticClass();
    std::vector<IProperty*> all;
    big->GetProperties(all);
    std::vector<IProperty*> thing;
    CTestThing::GetStaticClass()->GetProperties(thing);
    // An ASSERT rather than an EXPECT, because std::equal below reads thing.size() elements of all
    // and must not run when all is shorter.
    ASSERT_EQ(all.size(), thing.size() + 1);
    // Comparing pointers rather than names shows that the derived class hands out the very
    // IProperty objects its base holds.
    EXPECT_TRUE(std::equal(thing.begin(), thing.end(), all.begin()));
    EXPECT_EQ(all.back()->GetName(), "Extra2");
    EXPECT_EQ(Names(big->GetLocalProperties()), std::vector<std::string>{"Extra2"});
    EXPECT_EQ(big->GetBase(), CTestThing::GetStaticClass());
    EXPECT_EQ(CTestThing::GetStaticClass()->GetBase(), CObject::GetStaticClass());
    EXPECT_EQ(CObject::GetStaticClass()->GetBase(), nullptr) << "the root names itself as base";

    // CTestQuietItem declares no InitClass: nothing local, everything found through the base.
    CClass* quiet = CTestQuietItem::GetStaticClass();
    // The two lookups differ in reach: FindLocalProperty searches only the class itself and finds
    // nothing here, while FindProperty also walks the base chain and returns the property
    // registered on CTestItem.
    EXPECT_TRUE(quiet->GetLocalProperties().empty());
    EXPECT_EQ(quiet->FindLocalProperty(CName("Value")), nullptr);
    EXPECT_EQ(quiet->FindProperty(CName("Value")), CTestItem::GetStaticClass()->FindLocalProperty(CName("Value")));
    // IsBasedOn holds from descendant to ancestor only; asked the other way round it is false.
    EXPECT_TRUE(quiet->IsBasedOn(CTestItem::GetStaticClass()));
    EXPECT_FALSE(CTestItem::GetStaticClass()->IsBasedOn(quiet));
}

namespace
{
// Whether each InitClass ran on an object of its own class, in the order they ran.
std::vector<std::pair<std::string, bool>> s_InitClassRuns;

// The cast succeeds only when the object passed in is a T or derives from it, so a record holding
// false would show an InitClass running on an object of some other class. The downcast compiles
// only because CObject is a polymorphic class.
template <class T>
void NoteInitClassRun(const CObject* self, const char* name)
{
    // Through the root: a real lookup of the object's type, whatever `this` was declared as.
    s_InitClassRuns.emplace_back(name, dynamic_cast<const T*>(self) != nullptr);
}

// Abstract in C++ through the pure virtual Area, so no object of exactly this class can exist and
// its InitClass has to run on an object of a concrete descendant. It declares Friction and Layer,
// whose offsets the test below compares with the addresses of m_Friction and m_Layer.
class CTestShapeBase : public CObject
{
    VESK_DECLARE_CLASS(CTestShapeBase, CObject)
public:
    void InitClass(CPropertyBuilder& builder)
    {
        NoteInitClassRun<CTestShapeBase>(this, "CTestShapeBase");
        VESK_PROPERTY(builder, Friction, IProperty::PF_Editable);
        VESK_PROPERTY(builder, Layer, IProperty::PF_Editable);
    }
    virtual float Area() const = 0;

    float m_Friction = 0.5f;
    int m_Layer = 3;
};

// Stays abstract, since it overrides neither Area nor its own Roundness; it adds Radius on top of
// the two base properties.
class CTestRoundShape : public CTestShapeBase
{
    VESK_DECLARE_CLASS(CTestRoundShape, CTestShapeBase)
public:
    void InitClass(CPropertyBuilder& builder)
    {
        NoteInitClassRun<CTestRoundShape>(this, "CTestRoundShape");
        VESK_PROPERTY(builder, Radius, IProperty::PF_Editable);
    }
    virtual float Roundness() const = 0;

    float m_Radius = 1.0f;
};

// The only concrete class of the three, because it overrides both pure virtual functions;
// requesting its class information is what makes all three InitClass functions run, base first.
class CTestDisc : public CTestRoundShape
{
    VESK_DECLARE_CLASS(CTestDisc, CTestRoundShape)
public:
    void InitClass(CPropertyBuilder& builder)
    {
        NoteInitClassRun<CTestDisc>(this, "CTestDisc");
        VESK_PROPERTY(builder, Thickness, IProperty::PF_Editable);
    }
    float Area() const override { return 3.0f * m_Radius * m_Radius; }
    float Roundness() const override { return 1.0f; }

    float m_Thickness = 0.25f;
};

VESK_IMPLEMENT_CLASS(CTestShapeBase, 0)
VESK_IMPLEMENT_CLASS(CTestRoundShape, 0)
VESK_IMPLEMENT_CLASS(CTestDisc, 0)
} // namespace

// The abstract classes can be looked up and report IsAbstract before any InitClass has run, and
// only the first request for CTestDisc's class runs them. This holds because these classes live in
// this file's anonymous namespace and only this test asks for CTestDisc's class.
TEST(Registry, AbstractClassesDeclareTheirPropertiesOnAnInstanceOfTheirOwn)
{
    // The record is a global filled by all three InitClass functions, so it is emptied first and
    // the checks below see only the runs this test causes.
    s_InitClassRuns.clear();
    CClass* shape = CTestShapeBase::GetStaticClass();
    CClass* round = CTestRoundShape::GetStaticClass();
    EXPECT_TRUE(shape->IsAbstract());
    EXPECT_TRUE(round->IsAbstract());
    EXPECT_TRUE(s_InitClassRuns.empty()) << "no object of theirs exists yet";
    EXPECT_FALSE(shape->HasDeclaredProperties());

    CClass* disc = CTestDisc::GetStaticClass();
    // Three entries, ordered base to derived and each true: every InitClass ran once, on an object
    // of its own declaring class.
    EXPECT_EQ(s_InitClassRuns, (std::vector<std::pair<std::string, bool>>{
                                   {"CTestShapeBase", true}, {"CTestRoundShape", true}, {"CTestDisc", true}}));
    EXPECT_TRUE(shape->HasDeclaredProperties());
    EXPECT_TRUE(round->HasDeclaredProperties());

    std::vector<IProperty*> all;
    disc->GetProperties(all);
    // Names keeps the order, so this checks both the set of properties and that Friction and Layer
    // from the root come before Radius and Thickness.
    EXPECT_EQ(Names(all), (std::vector<std::string>{"Friction", "Layer", "Radius", "Thickness"}));
    EXPECT_EQ(Names(shape->GetLocalProperties()), (std::vector<std::string>{"Friction", "Layer"}));

    // The offsets measured on the descendant reach the members of any instance.
    CTestDisc* object = CObject::CreateObject<CTestDisc>();
    ASSERT_NE(object, nullptr);
    object->m_Friction = 0.75f;
    object->m_Layer = 9;
    object->m_Radius = 2.5f;
    // Property offsets count from the start of the CObject part of the object, so the base address
    // is taken through a cast to CObject* before the member addresses are subtracted from it.
    const char* bytes = reinterpret_cast<const char*>(static_cast<CObject*>(object));
    EXPECT_EQ(shape->FindLocalProperty(CName("Friction"))->GetOffset(),
              unsigned(reinterpret_cast<const char*>(&object->m_Friction) - bytes));
    EXPECT_EQ(shape->FindLocalProperty(CName("Layer"))->GetOffset(),
              unsigned(reinterpret_cast<const char*>(&object->m_Layer) - bytes));
    EXPECT_EQ(round->FindLocalProperty(CName("Radius"))->GetOffset(),
              unsigned(reinterpret_cast<const char*>(&object->m_Radius) - bytes));
    object->Release();
}

// EnumClasses returns the class itself and its descendants but skips the abstract
// CTestAbstractNode, while EnumChildClasses keeps it. CTestLeafNode appears in the first list but
// not among the children. Both lists go through the sorting Names, so only their contents are
// compared.
TEST(Registry, EnumClassesSkipsAbstractChildEnumerationKeepsThem)
{
    CClass* node = CTestNode::GetStaticClass();
    CClass* abstractNode = CTestAbstractNode::GetStaticClass();
    CClass* leaf = CTestLeafNode::GetStaticClass();
    EXPECT_TRUE(abstractNode->IsAbstract()) << "abstract in C++ means abstract in the registry";
    EXPECT_FALSE(leaf->IsAbstract());
    EXPECT_TRUE(node->IsPlaceable());

    std::vector<CClass*> classes;
    GRTTI->EnumClasses(node, classes);
    EXPECT_EQ(Names(classes), (std::vector<std::string>{"CTestLeafNode", "CTestNode"}));

    std::vector<CClass*> children;
    GRTTI->EnumChildClasses(node, children);
    EXPECT_EQ(Names(children), std::vector<std::string>{"CTestAbstractNode"});

    // The abstract class's default object was made by its ancestor's construct function.
    ASSERT_NE(abstractNode->GetDefaultObject(), nullptr);
    // Even so, the default object reports the abstract class itself, not that ancestor, and
    // carries OF_DefaultObject.
    EXPECT_EQ(abstractNode->GetDefaultObject()->GetClass(), abstractNode);
    EXPECT_TRUE(abstractNode->GetDefaultObject()->HasFlag(CObject::OF_DefaultObject));
}

// A second enumeration registered under the same name replaces the first in the name lookup. The
// first object still exists as a separate pointer, and a line is written to LOG_General.
TEST(Registry, DuplicateNameIsReportedAndTheNewerFieldWins)
{
    CLogCapture log;
    CEnum* first = CEnumBuilder("ETwice", 4).Add("TW_A", 1).GetEnum();
    CEnum* second = CEnumBuilder("ETwice", 4).Add("TW_B", 2).GetEnum();
    EXPECT_EQ(GRTTI->FindEnum(CName("ETwice")), second);
    EXPECT_NE(first, second);
    EXPECT_NE(std::find(log.Lines(LOG_General).begin(), log.Lines(LOG_General).end(), "Duplicated field detected 'ETwice'"),
              log.Lines(LOG_General).end());
}

// FromString splits on commas and ORs together the values of the option names it recognises. An
// unknown name adds nothing, and no spaces are trimmed, so in "A, B" the second part is " B" and
// only A counts. Worked: "A,B" gives 1|4 = 5 and "C,A" gives 6|1 = 7.
TEST(Registry, EnumTextForms)
{
    CEnum* e = CEnumBuilder("ETextForms", 4).Add("A", 1).Add("B", 4).Add("C", 6).GetEnum();
    struct Case
    {
        const char* text;
        unsigned value;
    };
    const Case cases[] = {{"A,B", 5}, {"A,X", 1}, {"", 0}, {"B", 4}, {"A, B", 1} /* no trimming */, {"C,A", 7}};
    for (const Case& c : cases)
        EXPECT_EQ(e->FromString(c.text), c.value) << c.text;
    EXPECT_EQ(e->ToString(0), "");
    // ToString lists each option whose value shares a bit with the argument. For 5, A (1&5=1), B
    // (4&5=4) and C (6&5=4) all qualify; for 1, only A does.
    EXPECT_EQ(e->ToString(5), "A,B,C") << "every option sharing a bit, in declaration order";
    EXPECT_EQ(e->ToString(1), "A");

    // Older data stored numbers.
    unsigned short saved = CObject::s_CurObjSerializationVer;
    // With the global serialization version set to 2, FromString reads the text as a number; at
    // the saved version "5" is no option name and gives 0. Since these checks are EXPECTs, the
    // restore always runs before the next check.
    CObject::s_CurObjSerializationVer = 2;
    EXPECT_EQ(e->FromString("5"), 5u);
    CObject::s_CurObjSerializationVer = saved;
    EXPECT_EQ(e->FromString("5"), 0u);

    int value = 0;
    CName option;
    EXPECT_TRUE(e->FindValue(CName("B"), value));
    EXPECT_EQ(value, 4);
    // FindName matches exact values only: 6 finds C, but 2 fails even though it is one of C's
    // bits.
    EXPECT_TRUE(e->FindName(6, option));
    EXPECT_EQ(option, "C");
    EXPECT_FALSE(e->FindName(2, option));
}

// How type texts become properties. Each case builds one property at offset 0 of a scratch structure.
TEST(Registry, TypeNamesPickThePropertyClass)
{
    // Every case adds its property at offset 0 of one scratch structure, so the properties
    // overlap. Only the kind of property each type text produces is examined.
    CStructBuilder builder("SScratchTypes", nullptr, 64);
    // These calls come first so that the types the cases name, ETestColor, STestPoint, STestShape
    // and CTestItem, are known before any type text is resolved by name.
    TTypeName<ETestColor>::Get();
    TTypeName<std::vector<STestPoint>>::Get(); // registers the element accessor
    STestShape::GetStaticStruct();
    CTestItem::GetStaticClass();
    CEnumBuilder("EBits", 2).Add("BI_A", 1);

    struct Case
    {
        const char* type;
        unsigned char flags;
        int code; // -1: no property
        const char* message;
    };
    // Only the spellings listed are accepted. Leading spaces, surrounding quotes and words after a
    // structure name are ignored, while "float" and "String" are unknown even though "Float" and
    // "string" work. A '#' or '@' prefix makes an array, and '$' makes a smart pointer only for a
    // class, so "$Int32" is refused. The same class text gives an object property with flags 1 and
    // an array with flags 0x44.
    const Case cases[] = {
        {"  Float", 1, FT_Float, nullptr},
        {"Float", 1, FT_Float, nullptr},
        {"float", 1, -1, "Unknown field 'float' for property 'P' in 'SScratchTypes'"},
        {"int32", 1, FT_Int, nullptr},
        {"Uint32", 1, FT_Int, nullptr},
        {"uint8", 1, FT_Byte, nullptr},
        {"Int8", 1, FT_Byte, nullptr},
        {"Int16", 1, FT_Short, nullptr},
        {"Uint16", 1, FT_Short, nullptr},
        {"Double", 1, FT_Double, nullptr},
        {"bool", 1, FT_Bool, nullptr},
        {"string", 1, FT_String, nullptr},
        {"String", 1, -1, "Unknown field 'String' for property 'P' in 'SScratchTypes'"},
        {"CName", 1, FT_Name, nullptr},
        {"<undefined>", 1, -1, "Undefined type for property 'P' in 'SScratchTypes'"},
        {"ETestColor", 1, FT_EnumProperty, nullptr},
        {"STestPoint", 1, FT_StructProperty, nullptr},
        {"\"STestPoint\"", 1, FT_StructProperty, nullptr},
        {"STestPoint trailing words", 1, FT_StructProperty, nullptr},
        {"CTestItem", 1, FT_Object, nullptr},
        {"CTestItem", 0x44, FT_Array, nullptr},
        {"#Int32", 1, FT_Array, nullptr},
        {"#STestPoint", 1, FT_Array, nullptr},
        {"@Float", 1, FT_Array, nullptr},
        {"$CTestItem", 1, FT_SmartPtr, nullptr},
        {"$Int32", 1, -1, "Incompatible type '$Int32' for property 'P' in 'SScratchTypes'"},
        {"Int32", 0x10, -1, "Unknown field 'EP' for property 'P' in 'SScratchTypes'"},
        {"NoSuchType", 1, -1, "Unknown field 'NoSuchType' for property 'P' in 'SScratchTypes'"},
    };
    // A fresh log capture for each case keeps one case's messages from reaching the next. A
    // refused type must return null and log its exact message; an accepted one must log nothing on
    // LOG_Reflection.
    for (const Case& c : cases)
    {
        CLogCapture log;
        IProperty* property = builder.add(0u, "P", c.type, "", c.flags);
        if (c.code < 0)
        {
            EXPECT_EQ(property, nullptr) << c.type;
            EXPECT_TRUE(log.HasLine(LOG_Reflection, c.message)) << c.type;
        }
        else
        {
            ASSERT_NE(property, nullptr) << c.type;
            EXPECT_EQ(int(property->GetType()), c.code) << c.type;
            EXPECT_TRUE(log.Lines(LOG_Reflection).empty()) << c.type;
        }
    }

    // With flags 0x11 the same Uint16 text gives an enumeration property that is a bit set, and
    // its size stays the 2 bytes of the underlying integer.
    IProperty* bits = builder.add(0u, "Bits", "Uint16", "", 0x11);
    ASSERT_NE(bits, nullptr);
    EXPECT_TRUE(static_cast<CEnumProperty*>(bits)->IsBitSet());
    EXPECT_EQ(bits->Size(), 2u);

    // These unchecked static_casts rely on the case table above, which shows that each of these
    // type texts and flags produces the kind of property it is cast to.
    auto* list = static_cast<IArrayProperty*>(builder.add(0u, "Kids", "CTestItem", "", 0x44));
    EXPECT_TRUE(list->IsNodeList());
    EXPECT_TRUE(list->GetElementProperty()->IsInlined());
    auto* vector = static_cast<CSTLVectorProperty*>(builder.add(0u, "V", "#Float", "", 1));
    EXPECT_EQ(vector->GetElementProperty()->GetName(), "Float") << "the element loses its '*'";
    EXPECT_NE(vector->GetAccessor(), nullptr);
    auto* smart = static_cast<CSmartPtrProperty*>(builder.add(0u, "S", "$CTestItem", "", 1));
    EXPECT_TRUE(smart->GetPointee()->IsSmartPointee());
    EXPECT_FALSE(smart->GetPointee()->IsInlined()) << "a smart pointer without 0x4 travels as a reference";

    // A vector of a type no C++ vector was declared for has no accessor: it stays empty, with a message.
    CLogCapture log;
    auto* orphan = static_cast<CSTLVectorProperty*>(builder.add(0u, "Orphans", "#STestShape", "", 1));
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->GetAccessor(), nullptr);
    EXPECT_TRUE(log.HasLine(LOG_Reflection, "No vector accessor for element type 'STestShape' of property 'Orphans'; it stays empty"));

    // The last of two same-named properties wins the lookup; both stay in the list.
    CStruct* scratch = builder.GetStruct();
    // The case loop already added many properties named P to this structure, yet FindProperty
    // resolves to this newest one.
    IProperty* later = builder.add(4u, "P", "Int32");
    EXPECT_EQ(scratch->FindProperty(CName("P")), later);
}

// The builder is given a real 8-byte instance, so a member can be named by address as well as by
// offset. instance + 8 is one past the end and offset 64 lies far beyond, so both are refused.
// instance + 4 is offset 4, and a four-byte Int32 there ends exactly at byte 8, so it is accepted.
TEST(Registry, MemberOutsideTheInstanceIsRefused)
{
    char instance[8] = {};
    CStructBuilder builder("SScratchBounds", instance, sizeof(instance));
    CLogCapture log;
    EXPECT_EQ(builder.add(instance + 8, "Past", "Int32"), nullptr);
    EXPECT_EQ(builder.add(64u, "Far", "Int32"), nullptr);
    EXPECT_TRUE(log.HasLine(LOG_Reflection, "Member of property 'Past' lies outside 'SScratchBounds'"));
    EXPECT_NE(builder.add(instance + 4, "Inside", "Int32"), nullptr);
}

// These texts are what the builder parses back. A pointer to a class or structure gives the bare
// name, CObjectReference adds '$', std::vector adds '#', and a type with no mapping gives
// "<undefined>", which the builder refuses with the undefined-type message seen in the case table.
TEST(Registry, TypeNamesOfMemberTypes)
{
    EXPECT_EQ(TTypeName<unsigned char>::Get(), "Uint8");
    EXPECT_EQ(TTypeName<short>::Get(), "Int16");
    EXPECT_EQ(TTypeName<unsigned>::Get(), "Uint32");
    EXPECT_EQ(TTypeName<std::string>::Get(), "string");
    EXPECT_EQ(TTypeName<CTestItem*>::Get(), "CTestItem");
    EXPECT_EQ(TTypeName<CObjectReference<CTestItem>>::Get(), "$CTestItem");
    EXPECT_EQ(TTypeName<std::vector<STestPoint>>::Get(), "#STestPoint");
    EXPECT_EQ(TTypeName<STestShape*>::Get(), "STestShape");
    EXPECT_EQ(TTypeName<long double>::Get(), "<undefined>");
    // The accessor is there because TTypeName<std::vector<STestPoint>> was requested, and that
    // request registers the element accessor.
    EXPECT_NE(GRTTI->FindVectorAccessor("STestPoint"), nullptr);
}

// Regression: the empty name is the hash maps' empty key; entering it corrupted the tables.
TEST(Registry, EmptyNamesAreNeverMapKeys)
{
    CLogCapture log;
    // A structure with an empty name is still constructed but only reported on LOG_General, and
    // afterwards a lookup of the empty CName finds nothing.
    auto* nameless = new CStruct("", 4, nullptr);
    EXPECT_NE(std::find(log.Lines(LOG_General).begin(), log.Lines(LOG_General).end(), "A field without a name cannot be registered"),
              log.Lines(LOG_General).end());
    EXPECT_EQ(GRTTI->FindField(CName()), nullptr);

    CStructBuilder builder("SScratchNames", nullptr, 8);
    // A property with an empty name is kept: the local list holds it, but a lookup by the empty
    // name does not find it.
    IProperty* unnamed = builder.add(0u, "", "Int32");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(builder.GetStruct()->GetLocalProperties().size(), 1u);
    EXPECT_EQ(builder.GetStruct()->FindProperty(CName()), nullptr);
    EXPECT_NE(nameless, nullptr);
}
