// Per-type property behaviour: text forms, comparison, copy and clean, array element operations.
#include "ReflectionTestSupport.h"

#include "reflection/ArrayProperty.h"
#include "reflection/EnumProperty.h"
#include "reflection/RTTISystem.h"
#include "reflection/SimpleProperties.h"
#include "reflection/StructProperty.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace
{
// Each test gets a fresh CTestThing in m_Thing. TearDown destroys it and then calls ReleaseAll,
// which frees every object a test only marked for destruction, so nothing carries over into the
// next test.
class PropertyTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Thing = CObject::CreateObject<CTestThing>(); }
    void TearDown() override
    {
        m_Thing->Destroy();
        ReleaseAll();
    }

    IProperty* Property(const char* name) { return CTestThing::GetStaticClass()->FindProperty(CName(name)); }
    // Member gives the address of the named property's storage inside m_Thing; Import, Export,
    // Compare and the array operations all take such a member address rather than the object.
    void* Member(const char* name) { return Property(name)->GetMember(m_Thing); }

    CTestThing* m_Thing = nullptr;
};
} // namespace

TEST_F(PropertyTest, ScalarTextForms)
{
    // Each row imports its text into a newly made thing, checks whether the import reports
    // success, then checks the exported text. For example, Byte keeps 300 - 256 = 44, Short keeps
    // 70000 - 65536 = 4464, and 4294967295 read as a 32-bit int comes back as -1.
    struct Case
    {
        const char* property;
        const char* imported; // nullptr: keep the constructed value
        bool importSucceeds;
        const char* exported;
    };
    const Case cases[] = {
        {"Int", "-5", true, "-5"},
        {"Int", "4294967295", true, "-1"}, // "Uint32" members share the int form
        {"Int", "abc", false, "7"},       // rejected text leaves the value
        {"Byte", "300", true, "44"},      // low byte kept
        {"Byte", "17", true, "17"},
        {"Short", "70000", true, "4464"}, // low 16 bits kept
        {"Short", "-2", true, "-2"},
        {"Bool", "true", true, "true"},
        {"Bool", "TRUE", true, "false"}, // only the exact text
        {"Bool", "1", true, "false"},
        {"Float", "1e3", true, "1000"},
        {"Float", "0.1", true, "0.1"},
        {"Float", "0.1234567", true, "0.123457"}, // six significant digits
        {"Float", "", false, "0.5"},
        {"Double", "2.5", true, "2.5"},
        {"Double", "1e-3", true, "0.001"},
        {"String", "with spaces & signs", true, "with spaces & signs"},
        {"String", "", true, ""},
        {"Name", "Rowan01", true, "Rowan01"},
        {"Name", "", true, ""},
        {"Color", "TC_Blue", true, "TC_Blue"},
        {"Flags", "F_One,F_Four", true, "F_One,F_Four"},
        {"Flags", "F_Two,Nope", true, "F_Two"},
        {"Flags", "", true, ""},
    };
    for (const Case& c : cases)
    {
        // A new object per row means every row starts from the constructed values (Int 7, Float
        // 0.5, Bool true), which the failing and rejected rows expect to read back unchanged.
        CTestThing* fresh = CObject::CreateObject<CTestThing>();
        IProperty* property = Property(c.property);
        void* member = property->GetMember(fresh);
        EXPECT_EQ(property->Import(member, c.imported), c.importSucceeds) << c.property << " <- " << c.imported;
        std::string text;
        EXPECT_TRUE(property->Export(member, text)) << c.property;
        EXPECT_EQ(text, c.exported) << c.property << " <- " << c.imported;
        fresh->Destroy();
    }
}

TEST_F(PropertyTest, EnumerationsOutsideTheirOptions)
{
    CLogCapture log;
    std::string text = "unchanged";
    // 3 is TC_Red plus TC_Green, and the options are only 1, 2 and 4, so no single option matches
    // it and Export reports failure.
    m_Thing->m_Color = ETestColor(3);
    EXPECT_FALSE(Property("Color")->Export(Member("Color"), text)) << "a value without an option cannot be shown";

    // An unknown option name still counts as a successful import. The member becomes 0 and one
    // line naming the text, the enumeration and the property goes to LOG_Reflection.
    EXPECT_TRUE(Property("Color")->Import(Member("Color"), "TC_Purple"));
    EXPECT_EQ(m_Thing->m_Color, 0) << "an unknown option reads as 0";
    EXPECT_TRUE(log.HasLine(LOG_Reflection, "'TC_Purple' is no option of 'ETestColor' (property 'Color'), 0 is used"));

    // A bit set with no bits on exports as empty text. Size reports the 2 bytes that
    // CTestThing::InitClass gave "EFlags" when it built that enumeration.
    m_Thing->m_Flags = 0;
    EXPECT_TRUE(Property("Flags")->Export(Member("Flags"), text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(Property("Flags")->Size(), 2u) << "the enumeration's storage size";
    EXPECT_EQ(Property("Color")->Size(), unsigned(sizeof(ETestColor)));
}

TEST_F(PropertyTest, CompositeTextForms)
{
    std::string text;
    // A structure exports its properties in registration order, X then Y, joined by "; ".
    m_Thing->m_Point = {1.5f, -2};
    EXPECT_TRUE(Property("Point")->Export(Member("Point"), text));
    EXPECT_EQ(text, "1.5; -2");
    EXPECT_FALSE(Property("Point")->Import(Member("Point"), "1; 2")) << "structures do not import";

    // m_Extra is a by-pointer structure left null, which is shown as "NULL".
    EXPECT_TRUE(Property("Extra")->Export(Member("Extra"), text));
    EXPECT_EQ(text, "NULL");

    struct Count
    {
        size_t count;
        const char* text;
    };
    // Vector export gives only a summary of the element count, with its own text for zero and the
    // singular for one.
    for (const Count& c : {Count{0, "[Empty Array]"}, Count{1, "[Array of 1 element]"}, Count{3, "[Array of 3 elements]"}})
    {
        m_Thing->m_Numbers.assign(c.count, 9);
        EXPECT_TRUE(Property("Numbers")->Export(Member("Numbers"), text));
        EXPECT_EQ(text, c.text);
    }
    EXPECT_FALSE(Property("Numbers")->Import(Member("Numbers"), "[1]"));

    // Inlined objects show their class; references their class (or node name) and fail.
    EXPECT_TRUE(Property("Child")->Export(Member("Child"), text));
    EXPECT_EQ(text, "Nothing");
    EXPECT_TRUE(Property("Link")->Export(Member("Link"), text));
    EXPECT_EQ(text, "NULL");
    // The same item is now both the inlined child and the referenced link. Export of the reference
    // reports false, but it still fills the text.
    m_Thing->m_Child = CObject::CreateObject<CTestItem>();
    m_Thing->m_Link = m_Thing->m_Child;
    EXPECT_TRUE(Property("Child")->Export(Member("Child"), text));
    EXPECT_EQ(text, "[CTestItem]");
    EXPECT_FALSE(Property("Link")->Export(Member("Link"), text));
    EXPECT_EQ(text, "Ref: [CTestItem]");

    // Constructing the bridge installs it and its destructor uninstalls it. While it is installed,
    // a reference to a node is shown by the node's name rather than its class.
    CTestNodeBridge bridge;
    CTestNode* node = CObject::CreateObject<CTestNode>();
    node->m_Name = CName("Acorn");
    CTestNode* holder = CObject::CreateObject<CTestNode>();
    holder->m_Target = node;
    IProperty* target = CTestNode::GetStaticClass()->FindProperty(CName("Target"));
    EXPECT_FALSE(target->Export(target->GetMember(holder), text));
    EXPECT_EQ(text, "Ref: [Acorn]") << "a node is shown by its name";
    node->Destroy();
    holder->Destroy();
}

TEST_F(PropertyTest, ObjectComparisonAndImport)
{
    IProperty* link = Property("Link");
    IProperty* child = Property("Child");
    CTestItem* a = CObject::CreateObject<CTestItem>();
    CTestItem* b = CObject::CreateObject<CTestItem>();
    CTestItem* none = nullptr;

    // A reference equals the default whenever the default holds one; it differs only from a null default.
    EXPECT_TRUE(link->Compare(&a, &b, 0));
    EXPECT_TRUE(link->Compare(&none, &none, 0));
    EXPECT_TRUE(link->Compare(&none, &b, 0));
    EXPECT_FALSE(link->Compare(&a, &none, 0));

    // Inlined objects compare structurally, and never across classes.
    EXPECT_TRUE(child->Compare(&a, &b, 0));
    b->m_Value = 3;
    EXPECT_FALSE(child->Compare(&a, &b, 0));
    EXPECT_FALSE(child->Compare(&a, &none, 0));
    CTestQuietItem* quiet = CObject::CreateObject<CTestQuietItem>();
    CTestItem* asItem = quiet;
    EXPECT_FALSE(child->Compare(&a, &asItem, 0));

    // "NULL" clears; any other text leaves the pointer. An inlined object cleared this way is destroyed.
    m_Thing->m_Child = a;
    // a stays in m_Child after the non-"NULL" text, so the later "NULL" import is what destroys
    // it.
    EXPECT_TRUE(child->Import(Member("Child"), "something"));
    EXPECT_EQ(m_Thing->m_Child, a);
    EXPECT_TRUE(child->Import(Member("Child"), "NULL"));
    EXPECT_EQ(m_Thing->m_Child, nullptr);
    // The object is only marked here. The fixture's ReleaseAll frees it after the test.
    EXPECT_TRUE(a->IsMarkedToDestroy());
    m_Thing->m_Link = b;
    EXPECT_TRUE(link->Import(Member("Link"), "NULL"));
    EXPECT_EQ(m_Thing->m_Link, nullptr);
    EXPECT_FALSE(b->IsMarkedToDestroy()) << "a reference does not own its object";
    b->Destroy();
    quiet->Destroy();
}

TEST_F(PropertyTest, StructureCompareLogsEachPropertyAndStopsAtTheFirstDifference)
{
    CLogCapture log;
    // X matches and Y differs, so both properties are logged before the false result. Null on both
    // sides compares equal, and null on one side differs.
    STestPoint a{1, 2}, b{1, 3};
    CStruct* point = STestPoint::GetStaticStruct();
    EXPECT_FALSE(point->Compare(&a, &b, 0));
    EXPECT_EQ(log.Lines(LOG_General), (std::vector<std::string>{"compare property: X", "compare property: Y"}));
    EXPECT_TRUE(point->Compare(nullptr, nullptr, 0));
    EXPECT_FALSE(point->Compare(&a, nullptr, 0));

    log.Clear();
    // DebugDump logs a count line, then one line per property with its exported text in quotes.
    point->DebugDump(&a);
    EXPECT_EQ(log.Lines(LOG_General), (std::vector<std::string>{"2 properties in STestPoint", " X = '1'", " Y = '2'"}));
}

TEST_F(PropertyTest, CopyAndClean)
{
    CTestThing* other = CObject::CreateObject<CTestThing>();
    other->m_Int = 99;
    other->m_String = "copied";
    other->m_Shape.m_Center = {4, 5};
    other->m_Numbers = {1, 2};
    // The destination comes first and the source second. Plain and structure members are copied,
    // including the nested m_Shape.m_Center, while m_Numbers is left as it was.
    CTestThing::GetStaticClass()->Copy(m_Thing, other);
    EXPECT_EQ(m_Thing->m_Int, 99);
    EXPECT_EQ(m_Thing->m_String, "copied");
    EXPECT_EQ(m_Thing->m_Shape.m_Center.m_Y, 5);
    EXPECT_TRUE(m_Thing->m_Numbers.empty()) << "vectors are not copied";

    m_Thing->m_Items = {CObject::CreateObject<CTestItem>(), CObject::CreateObject<CTestItem>()};
    CTestItem* first = m_Thing->m_Items[0];
    // Cleaning an inlined vector destroys each element and then empties the vector.
    Property("Items")->Clean(Member("Items"));
    EXPECT_TRUE(m_Thing->m_Items.empty());
    EXPECT_TRUE(first->IsMarkedToDestroy()) << "cleaning inlined elements destroys them";
    other->Destroy();
}

TEST_F(PropertyTest, VectorElementOperations)
{
    // The cast holds because Numbers is a vector property. The trace runs {} to {0,0}, then
    // element 1 is set to give {0,5}, then an insert at 0 gives {0,0,5}. The insert at 9 is past
    // the size, so it returns -1 and changes nothing.
    auto* numbers = static_cast<IArrayProperty*>(Property("Numbers"));
    void* member = Member("Numbers");
    EXPECT_FALSE(numbers->IsFixedSize());
    EXPECT_EQ(numbers->AddArrayElement(member), 0);
    EXPECT_EQ(numbers->AddArrayElement(member), 1);
    *static_cast<int*>(numbers->GetArrayElement(member, 1)) = 5;
    EXPECT_EQ(numbers->InsertArrayElementAt(member, 0), 0);
    EXPECT_EQ(numbers->InsertArrayElementAt(member, 9), -1);
    EXPECT_EQ(m_Thing->m_Numbers, (std::vector<int>{0, 0, 5}));
    // Index 3 equals the size, so no element is returned. The delete at 7 is out of range and
    // fails without touching the vector.
    EXPECT_EQ(numbers->GetArrayElement(member, 3), nullptr);
    EXPECT_TRUE(numbers->DeleteArrayElement(member, 1));
    EXPECT_FALSE(numbers->DeleteArrayElement(member, 7));
    EXPECT_EQ(m_Thing->m_Numbers, (std::vector<int>{0, 5}));
    EXPECT_EQ(numbers->GetArraySize(member), 2u);

    auto* items = static_cast<IArrayProperty*>(Property("Items"));
    m_Thing->m_Items = {CObject::CreateObject<CTestItem>()};
    CTestItem* item = m_Thing->m_Items[0];
    // Deleting an inlined element destroys the object as well as removing its slot.
    EXPECT_TRUE(items->DeleteArrayElement(Member("Items"), 0));
    EXPECT_TRUE(item->IsMarkedToDestroy());

    // "Empty" was registered as "@Int32" over m_Empty, which makes a fixed-size array with no
    // elements and a size of 0.
    auto* empty = static_cast<IArrayProperty*>(Property("Empty"));
    EXPECT_TRUE(empty->IsFixedSize());
    EXPECT_EQ(empty->GetArraySize(Member("Empty")), 0u);
    EXPECT_EQ(empty->Size(), 0u);
}

TEST_F(PropertyTest, FloatRange)
{
    // The range -10 to 1000 comes from VESK_PROPERTY_RANGE in CTestThing::InitClass. STestPoint's
    // X is registered without a range.
    auto* ranged = static_cast<CFloatProperty*>(Property("Float"));
    EXPECT_TRUE(ranged->IsRangeDefined());
    EXPECT_EQ(ranged->Clamp(2000), 1000);
    EXPECT_EQ(ranged->Clamp(-20), -10);
    auto* open = static_cast<CFloatProperty*>(STestPoint::GetStaticStruct()->FindProperty(CName("X")));
    EXPECT_FALSE(open->IsRangeDefined());
    // Serializers never clamp.
    EXPECT_TRUE(ranged->Import(Member("Float"), "5000"));
    EXPECT_EQ(m_Thing->m_Float, 5000);
}
