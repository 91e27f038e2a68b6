/*
 * Registers the reflected test types and provides the helpers the reflection tests share. A global
 * gtest environment starts the core services, with RegisterReflectionClasses as the registration
 * callback, before any test runs, and stops them at the end. The enumeration, structure and class
 * bodies describe each type's properties to a CPropertyBuilder. CTestNodeBridge exposes
 * CTestNode's first-child and next-sibling links through INodeBridge and owns a table of named
 * prototype nodes. MakeRichThing, WriteRecords, ReadRecords and ExpectSameThing are used together:
 * build a thing, write its records, read them into another object, then compare the two trees.
 */
#include "ReflectionTestSupport.h"

#include "reflection/EngineTypes.h"
#include "reflection/Enum.h"
#include "reflection/RTTISystem.h"
#include "reflection/ReflectionRegistration.h"
#include "tests/support/CoreTestServices.h"

#include <gtest/gtest.h>

// ---------------------------------------------------------------------------------------------------
// Environment: the services the registry needs, created once for the test binary. Diagnostics are
// checked through CLogCapture.

namespace
{
class CReflectionEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { StartCoreTestServices(CoreTestOptions(nullptr, &RegisterReflectionClasses)); }
    void TearDown() override { StopCoreTestServices(); }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new CReflectionEnvironment);
} // namespace

void ReleaseAll()
{
    // Destroy only marks objects, so tests can still check IsMarkedToDestroy. This call is what
    // actually frees them.
    CObject::ReleaseDestroyedObjects();
}

void SerializationFixture::SetUp()
{
    // A class registers itself on first use, so calling GetStaticClass here makes these class
    // names known before a test reads a document that names them.
    CTestThing::GetStaticClass();
    CTestQuietItem::GetStaticClass();
    CTestLeafNode::GetStaticClass();
}

// ---------------------------------------------------------------------------------------------------
// Test types

VESK_IMPLEMENT_ENUM(ETestColor)
{
    // The option values 1, 2 and 4 are single bits. Any other value, such as 3, has no option
    // text.
    builder.Add("TC_Red", TC_Red).Add("TC_Green", TC_Green).Add("TC_Blue", TC_Blue);
}

VESK_IMPLEMENT_STRUCT(STestPoint)

void STestPoint::InitStruct(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, X, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Y, IProperty::PF_Editable);
}

VESK_IMPLEMENT_STRUCT(STestShape)

void STestShape::InitStruct(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Center, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Label, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Corners, IProperty::PF_Editable);
}

VESK_IMPLEMENT_CLASS(CTestItem, 0)

void CTestItem::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Value, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Text, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Peer, IProperty::PF_Editable);
}

VESK_IMPLEMENT_CLASS(CTestQuietItem, 0)

int CTestThing::s_Releases = 0;

VESK_IMPLEMENT_CLASS(CTestThing, CClass::CF_Placeable)

CTestThing::CTestThing() = default;

// m_Extra is an owned by-pointer structure that MakeRichThing creates with new, so the object
// deletes it here.
CTestThing::~CTestThing()
{
    delete m_Extra;
}

void CTestThing::InitClass(CPropertyBuilder& builder)
{
    using P = IProperty;
    // "EFlags" is built only if it does not exist yet. Its size argument of 2 matches the unsigned
    // short m_Flags and is what the Flags property reports as its Size.
    if (!GRTTI->FindEnum(CName::Find("EFlags")))
        CEnumBuilder("EFlags", 2).Add("F_One", 1).Add("F_Two", 2).Add("F_Four", 4);

    VESK_PROPERTY(builder, Int, P::PF_Editable);
    VESK_PROPERTY(builder, Byte, P::PF_Editable);
    VESK_PROPERTY(builder, Short, P::PF_Editable);
    VESK_PROPERTY(builder, Bool, P::PF_Editable);
    VESK_PROPERTY_RANGE(builder, Float, P::PF_Editable, -10.0f, 1000.0f);
    VESK_PROPERTY(builder, Double, P::PF_Editable);
    VESK_PROPERTY(builder, String, P::PF_Editable);
    VESK_PROPERTY(builder, Name, P::PF_Editable);
    VESK_PROPERTY(builder, Color, P::PF_Editable);
    // Flags is added by hand with an explicit type name and PF_BitSet. Its text form is therefore
    // a comma-separated list of the EFlags option names whose bits are set, rather than a number.
    builder.add(&m_Flags, "Flags", "Uint16", "render passes like", P::PF_Editable | P::PF_BitSet);
    VESK_PROPERTY(builder, Point, P::PF_Editable);
    VESK_PROPERTY(builder, Shape, P::PF_Editable);
    VESK_PROPERTY(builder, Extra, P::PF_Editable | P::PF_Inlined | P::PF_ByPointer);
    VESK_PROPERTY(builder, Child, P::PF_Editable | P::PF_Inlined);
    VESK_PROPERTY(builder, Link, P::PF_Editable);
    VESK_PROPERTY(builder, Smart, P::PF_Editable);
    VESK_PROPERTY(builder, Numbers, P::PF_Editable);
    VESK_PROPERTY(builder, Words, P::PF_Editable);
    VESK_PROPERTY(builder, Path, P::PF_Editable);
    VESK_PROPERTY(builder, Items, P::PF_Editable | P::PF_Inlined);
    VESK_PROPERTY(builder, Refs, P::PF_Editable);
    VESK_PROPERTY(builder, Transient, P::PF_Editable | P::PF_Transient);
    // "@Int32" over m_Empty gives the fixed-size array with zero elements that the vector tests
    // check.
    builder.add(&m_Empty, "Empty", "@Int32", "", P::PF_Editable);
}

// Only the owned, inlined objects are destroyed here. m_Link, m_Smart and m_Refs point into those
// same objects and are left alone. s_Releases counts how many releases ran.
void CTestThing::OnRelease()
{
    ++s_Releases;
    if (m_Child)
        m_Child->Destroy();
    for (CTestItem* item : m_Items)
        if (item)
            item->Destroy();
}

void CTestThing::OnPropertyPostChange(IProperty* property)
{
    // Remembers the last changed property so tests can see which property a change was reported
    // for.
    m_LastChanged = property;
}

VESK_IMPLEMENT_CLASS(CTestBigThing, 0)

void CTestBigThing::InitClass(CPropertyBuilder& builder)
{
    // Only the added member is registered. The base properties come first, as the header
    // describes.
    builder.add(&m_Extra2, "Extra2", "Int32");
}

VESK_IMPLEMENT_CLASS(CTestNode, CClass::CF_Placeable)

CTestNode::CTestNode()
{
    // The OF_Node flag is set in the constructor, so every CTestNode and each derived node carries
    // it from creation.
    SetFlag(OF_Node);
}

void CTestNode::InitClass(CPropertyBuilder& builder)
{
    using P = IProperty;
    VESK_PROPERTY(builder, Name, P::PF_Editable);
    VESK_PROPERTY(builder, Size, P::PF_Editable);
    // Children is stored as a pointer to the first child with PF_NodeList. The remaining children
    // are reached through the bridge's GetNextSibling, which follows m_Next.
    builder.add(&m_Children, "Children", "CTestNode", "", P::PF_Inlined | P::PF_NodeList);
    VESK_PROPERTY(builder, Target, P::PF_Editable);
}

void CTestNode::OnRelease()
{
    for (CTestNode* child = m_Children; child; child = child->m_Next)
        child->Destroy();
}

void CTestNode::AddChild(CTestNode* child)
{
    // Walking the link pointer to the tail keeps children in insertion order. Resetting m_Next
    // afterwards detaches any chain the child was still linked into.
    CTestNode** link = &m_Children;
    while (*link)
        link = &(*link)->m_Next;
    *link = child;
    child->m_Parent = this;
    child->m_Next = nullptr;
}

std::vector<CTestNode*> CTestNode::GetChildren() const
{
    std::vector<CTestNode*> children;
    for (CTestNode* child = m_Children; child; child = child->m_Next)
        children.push_back(child);
    return children;
}

VESK_IMPLEMENT_CLASS(CTestAbstractNode, 0)
VESK_IMPLEMENT_CLASS(CTestLeafNode, 0)

void CTestLeafNode::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Weight, IProperty::PF_Editable);
}

namespace
{
CTestNode* AsNode(const CObject* object)
{
    // A null object or one that is not a CTestNode yields null. The bridge methods use this to
    // return empty names, a null sibling or a null prototype for objects outside this node type.
    // The const_cast is needed because the bridge receives const objects.
    return object && object->IsA(CTestNode::GetStaticClass()) ? static_cast<CTestNode*>(const_cast<CObject*>(object))
                                                              : nullptr;
}
} // namespace

CTestNodeBridge::CTestNodeBridge()
{
    InstallNodeBridge(this);
}

CTestNodeBridge::~CTestNodeBridge()
{
    // The bridge is uninstalled before its prototypes are destroyed. Releasing the destroyed
    // objects then frees them before the bridge goes away.
    InstallNodeBridge(nullptr);
    for (auto& entry : m_Templates)
        entry.second->Destroy();
    CObject::ReleaseDestroyedObjects();
}

CObject* CTestNodeBridge::GetNextSibling(const CObject* node) const
{
    CTestNode* testNode = AsNode(node);
    return testNode ? testNode->m_Next : nullptr;
}

void CTestNodeBridge::AddChild(CObject* parent, CObject* child)
{
    CTestNode* parentNode = AsNode(parent);
    CTestNode* childNode = AsNode(child);
    // A child that cannot be attached, because either side is not a CTestNode, is destroyed rather
    // than left unowned. A null child is ignored.
    if (parentNode && childNode)
        parentNode->AddChild(childNode);
    else if (child)
        child->Destroy();
}

CName CTestNodeBridge::GetNodeName(const CObject* node) const
{
    CTestNode* testNode = AsNode(node);
    return testNode ? testNode->m_Name : CName();
}

CName CTestNodeBridge::GetTemplateName(const CObject* node) const
{
    CTestNode* testNode = AsNode(node);
    return testNode ? testNode->m_TemplateName : CName();
}

const CObject* CTestNodeBridge::GetTemplatePrototype(const CObject* node) const
{
    CTestNode* testNode = AsNode(node);
    return testNode ? testNode->m_Prototype : nullptr;
}

CObject* CTestNodeBridge::CreateTemplateInstance(const CName& templateName)
{
    // Templates are looked up by the name's text. An unknown name returns null and creates
    // nothing.
    auto found = m_Templates.find(templateName.c_str());
    if (found == m_Templates.end())
        return nullptr;
    // The instance is a clone of the prototype. It records the template name and the prototype,
    // which GetTemplateName and GetTemplatePrototype later return, and is flagged OF_Dynamic.
    auto* instance = static_cast<CTestNode*>(found->second->Clone());
    instance->m_TemplateName = templateName;
    instance->m_Prototype = found->second;
    instance->SetFlag(CObject::OF_Dynamic);
    return instance;
}

void CTestNodeBridge::AddTemplate(const std::string& name, CTestNode* prototype)
{
    // The bridge destroys every stored prototype in its destructor.
    m_Templates[name] = prototype;
}

// ---------------------------------------------------------------------------------------------------
// Shared fixtures

#include "files/MemoryReader.h"
#include "files/MemoryWriter.h"
#include "reflection/ObjectReferencesMapper.h"

CTestThing* MakeRichThing()
{
    // Every value differs from the constructed default. For example, Flags 5 is F_One plus F_Four,
    // Color is TC_Blue instead of TC_Green, and Bool is false instead of true.
    auto* thing = CObject::CreateObject<CTestThing>();
    thing->m_Int = -123456;
    thing->m_Byte = 9;
    thing->m_Short = -7;
    thing->m_Bool = false;
    thing->m_Float = 3.25f;
    thing->m_Double = -1.5e10;
    thing->m_String = "hello <world> & \"friends\"";
    thing->m_Name = CName("Leaf");
    thing->m_Color = TC_Blue;
    thing->m_Flags = 5;
    thing->m_Point = {1, 2};
    thing->m_Shape.m_Center = {3, 4};
    thing->m_Shape.m_Label = "square";
    thing->m_Shape.m_Corners = {{1, 1}, {2, 2}};
    thing->m_Extra = new STestShape;
    thing->m_Extra->m_Label = "extra";
    thing->m_Extra->m_Center = {-1, -2};
    thing->m_Child = CObject::CreateObject<CTestItem>();
    thing->m_Child->m_Value = 5;
    thing->m_Child->m_Text = "child";
    thing->m_Numbers = {1, -2, 3};
    thing->m_Words = {"a", "", "c"};
    thing->m_Path = {{5, 6}};
    for (int i = 0; i < 2; ++i)
    {
        auto* item = CObject::CreateObject<CTestItem>();
        item->m_Value = 100 + i;
        thing->m_Items.push_back(item);
    }
    // These references point into the thing's own child and items, so a read-back copy must remap
    // them onto its own objects rather than keep the old addresses.
    thing->m_Link = thing->m_Items[1];
    thing->m_Smart = thing->m_Child;
    thing->m_Refs = {thing->m_Items[0], thing->m_Child};
    thing->m_Child->m_Peer = thing->m_Items[0];
    thing->m_Transient = 3.0f;
    return thing;
}

void ExpectSameThing(const CTestThing& expected, const CTestThing& actual)
{
    EXPECT_EQ(actual.m_Int, expected.m_Int);
    EXPECT_EQ(actual.m_Byte, expected.m_Byte);
    EXPECT_EQ(actual.m_Short, expected.m_Short);
    EXPECT_EQ(actual.m_Bool, expected.m_Bool);
    EXPECT_EQ(actual.m_Float, expected.m_Float);
    EXPECT_EQ(actual.m_Double, expected.m_Double);
    EXPECT_EQ(actual.m_String, expected.m_String);
    EXPECT_EQ(actual.m_Name, expected.m_Name);
    EXPECT_EQ(actual.m_Color, expected.m_Color);
    EXPECT_EQ(actual.m_Flags, expected.m_Flags);
    CStruct* point = STestPoint::GetStaticStruct();
    CStruct* shape = STestShape::GetStaticStruct();
    // Structures are compared through their reflected Compare rather than by operator ==.
    EXPECT_TRUE(point->Compare(&actual.m_Point, &expected.m_Point, 0));
    EXPECT_TRUE(shape->Compare(&actual.m_Shape, &expected.m_Shape, 0));
    EXPECT_TRUE(shape->Compare(actual.m_Extra, expected.m_Extra, 0));
    EXPECT_EQ(actual.m_Numbers, expected.m_Numbers);
    EXPECT_EQ(actual.m_Words, expected.m_Words);
    ASSERT_EQ(actual.m_Path.size(), expected.m_Path.size());
    for (size_t i = 0; i < actual.m_Path.size(); ++i)
        EXPECT_TRUE(point->Compare(&actual.m_Path[i], &expected.m_Path[i], 0));

    CClass* item = CTestItem::GetStaticClass();
    EXPECT_TRUE(item->Compare(actual.m_Child, expected.m_Child, 0));
    ASSERT_EQ(actual.m_Items.size(), expected.m_Items.size());
    for (size_t i = 0; i < actual.m_Items.size(); ++i)
    {
        ASSERT_NE(actual.m_Items[i], nullptr);
        EXPECT_EQ(actual.m_Items[i]->m_Value, expected.m_Items[i]->m_Value);
    }
    // References land on the same places of the new tree.
    auto where = [](const CTestThing& thing, const CObject* object) -> std::string {
        if (!object)
            return "null";
        if (object == thing.m_Child)
            return "child";
        for (size_t i = 0; i < thing.m_Items.size(); ++i)
            if (object == thing.m_Items[i])
                return "item" + std::to_string(i);
        return "elsewhere";
    };
    EXPECT_EQ(where(actual, actual.m_Link), where(expected, expected.m_Link));
    EXPECT_EQ(where(actual, actual.m_Smart.Get()), where(expected, expected.m_Smart.Get()));
    ASSERT_EQ(actual.m_Refs.size(), expected.m_Refs.size());
    for (size_t i = 0; i < actual.m_Refs.size(); ++i)
        EXPECT_EQ(where(actual, actual.m_Refs[i]), where(expected, expected.m_Refs[i]));
    if (actual.m_Child && expected.m_Child)
    {
        EXPECT_EQ(where(actual, actual.m_Child->m_Peer), where(expected, expected.m_Child->m_Peer));
    }
}

std::vector<unsigned char> WriteRecords(CObject* object, CObject* defaults)
{
    CMemoryWriter writer;
    // The defaults object is passed as the baseline for the write, and no reference mapper is used
    // when writing.
    EXPECT_TRUE(object->OnSerialize(writer, defaults, nullptr));
    auto* data = static_cast<const unsigned char*>(writer.GetData());
    return std::vector<unsigned char>(data, data + writer.GetSize());
}

void ReadRecords(CObject* object, const std::vector<unsigned char>& bytes)
{
    // The mapper collects references while records are read. Resolve then links them once every
    // object in the stream exists.
    CObjectReferencesMapper mapper;
    CMemoryReader reader(bytes.data(), unsigned(bytes.size()), false);
    object->OnSerialize(reader, nullptr, &mapper);
    mapper.Resolve();
}
