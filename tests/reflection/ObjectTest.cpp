// The object model: creation, indices, flags, the destruction queue, property paths and cloning.
#include "ReflectionTestSupport.h"

#include "reflection/RTTISystem.h"

#include <gtest/gtest.h>

namespace
{
// TearDown calls ReleaseAll after every test, including a test that an assertion stopped early.
class ObjectTest : public ::testing::Test
{
protected:
    void TearDown() override { ReleaseAll(); }
};
} // namespace

TEST_F(ObjectTest, CreationSetsClassFlagsAndFreshIndices)
{
    // Classes are known by name once their static class has run (start-up forces them all).
    CTestThing::GetStaticClass();
    // Lookup by class-name string, which works because CTestThing's static class has been run
    // above.
    CObject* byName = CObject::CreateObject("CTestThing");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->GetClass(), CTestThing::GetStaticClass());
    EXPECT_TRUE(byName->IsA<CObject>());
    EXPECT_TRUE(byName->IsA<CTestThing>());
    EXPECT_FALSE(byName->IsA<CTestItem>());
    EXPECT_EQ(Cast<CTestItem>(byName), nullptr);
    // CreateObject runs the constructor, which sets m_Int to 7.
    EXPECT_EQ(static_cast<CTestThing*>(byName)->m_Int, 7) << "constructed";
    EXPECT_NE(byName->GetIndex(), 0u);

    // The final true asks for construction. The flag value 0x20 comes back unchanged on a class
    // whose constructor adds none.
    CObject* flagged = CObject::CreateObjectStatic(CTestItem::GetStaticClass(), nullptr, 0x20, true);
    EXPECT_EQ(flagged->GetFlags(), 0x20u);
    // Flags a constructor sets are kept on top of the requested ones.
    CObject* node = CObject::CreateObjectStatic(CTestNode::GetStaticClass(), nullptr, 0x20, true);
    // CTestNode's constructor adds OF_Node, which is ORed onto the requested flags rather than
    // replacing them.
    EXPECT_EQ(node->GetFlags(), 0x20u | CObject::OF_Node);

    CLogCapture log;
    EXPECT_EQ(CObject::CreateObject("CNoSuchClass"), nullptr);
    EXPECT_TRUE(log.HasLine(LOG_Reflection, "Class 'CNoSuchClass' not found"));
    // STestPoint is a structure, so a lookup among classes finds nothing.
    EXPECT_EQ(CObject::CreateObject("STestPoint"), nullptr) << "structures are not classes";
    // Abstract classes are refused with null and a log line.
    EXPECT_EQ(CObject::CreateObjectStatic(CTestAbstractNode::GetStaticClass(), nullptr, 0, true), nullptr);
    EXPECT_TRUE(log.HasLine(LOG_Reflection, "Cannot create an object of abstract class 'CTestAbstractNode'"));

    for (CObject* object : {byName, flagged, node})
        object->Destroy();
}

TEST_F(ObjectTest, ConstructionCanFollowAllocation)
{
    CClass* cls = CTestThing::GetStaticClass();
    // With false, the object is allocated and gets its class, index and flags, but the constructor
    // does not run.
    CObject* raw = CObject::CreateObjectStatic(cls, nullptr, 0x20, false);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->GetClass(), cls);
    unsigned index = raw->GetIndex();
    EXPECT_NE(index, 0u);
    // ConstructObject runs the constructor later on the same memory; class, index and flags must
    // survive it.
    cls->ConstructObject(raw);
    auto* thing = static_cast<CTestThing*>(raw);
    EXPECT_EQ(thing->m_String, "default");
    EXPECT_EQ(thing->GetClass(), cls) << "construction keeps the header";
    EXPECT_EQ(thing->GetIndex(), index);
    EXPECT_EQ(thing->GetFlags(), 0x20u);
    thing->Destroy();
}

TEST_F(ObjectTest, ReleasedIndexIsReusedFirst)
{
    CObject* first = CObject::CreateObject<CTestItem>();
    CObject* second = CObject::CreateObject<CTestItem>();
    unsigned firstIndex = first->GetIndex();
    EXPECT_NE(firstIndex, second->GetIndex());
    // Release frees the object at once, unlike Destroy, which only queues it; its index is the
    // next one handed out.
    first->Release();
    CObject* third = CObject::CreateObject<CTestItem>();
    EXPECT_EQ(third->GetIndex(), firstIndex);
    second->Release();
    third->Release();
}

TEST_F(ObjectTest, DestroyQueuesOnceAndReleaseRunsInQueueOrder)
{
    int releases = CTestThing::s_Releases;
    CTestThing* thing = CObject::CreateObject<CTestThing>();
    thing->SetFlag(CObject::OF_Visible);
    thing->m_Child = CObject::CreateObject<CTestItem>();
    size_t queued = CObject::s_ObjectsToDestroy.size();
    thing->Destroy();
    // A second Destroy is a no-op, so the queue grows by exactly one.
    thing->Destroy();
    EXPECT_EQ(CObject::s_ObjectsToDestroy.size(), queued + 1);
    EXPECT_TRUE(thing->IsMarkedToDestroy());
    // Destroy clears OF_Visible immediately.
    EXPECT_FALSE(thing->HasFlag(CObject::OF_Visible));
    EXPECT_EQ(thing->m_Int, 7) << "still valid until the queue is processed";

    // The child is queued by OnRelease during the pass and released in the same pass.
    CObject::ReleaseDestroyedObjects();
    EXPECT_TRUE(CObject::s_ObjectsToDestroy.empty());
    // The thing's OnRelease ran exactly once.
    EXPECT_EQ(CTestThing::s_Releases, releases + 1);
}

TEST_F(ObjectTest, DefaultObjectHoldsConstructedDefaults)
{
    CObject* defaults = CTestThing::GetStaticClass()->GetDefaultObject();
    ASSERT_NE(defaults, nullptr);
    EXPECT_TRUE(defaults->HasFlag(CObject::OF_DefaultObject));
    EXPECT_EQ(defaults->GetIndex(), 0u) << "default objects take no index";
    EXPECT_EQ(static_cast<CTestThing*>(defaults)->m_String, "default");
}

TEST_F(ObjectTest, SetPropertyWalksPaths)
{
    CTestThing* thing = CObject::CreateObject<CTestThing>();
    thing->m_Extra = new STestShape;
    thing->m_Items = {CObject::CreateObject<CTestItem>(), CObject::CreateObject<CTestItem>()};
    CClass* cls = CTestThing::GetStaticClass();

    // Through a by-pointer structure and a nested structure down to a float; the owner is told.
    EXPECT_TRUE(thing->SetProperty("Extra.Center.X", "2.5"));
    EXPECT_EQ(thing->m_Extra->m_Center.m_X, 2.5f);
    EXPECT_EQ(thing->m_LastChanged, STestPoint::GetStaticStruct()->FindProperty(CName("X")));
    EXPECT_EQ(thing->GetProperty("Extra.Center.X"), "2.5");

    // Through a vector of objects: the next piece is the index, the innermost object is the owner.
    EXPECT_TRUE(thing->SetProperty("Items.1.Value", "42"));
    EXPECT_EQ(thing->m_Items[1]->m_Value, 42);
    EXPECT_EQ(thing->GetProperty("Items.1.Value"), "42");
    // Numbers is a vector, and setting it as a whole from text fails.
    EXPECT_TRUE(thing->SetProperty("Numbers", "x") == false) << "vectors do not import";

    // A middle piece that names nothing is skipped.
    EXPECT_TRUE(thing->SetProperty("Nothing.Int", "12"));
    EXPECT_EQ(thing->m_Int, 12);
    EXPECT_EQ(thing->m_LastChanged, cls->FindProperty(CName("Int")));

    // Through a vector of structures to a scalar element.
    thing->m_Path = {{1, 1}, {2, 2}};
    EXPECT_TRUE(thing->SetProperty("Path.1.Y", "7"));
    EXPECT_EQ(thing->m_Path[1].m_Y, 7);
    thing->m_Numbers = {1, 2, 3};
    EXPECT_TRUE(thing->SetProperty("Numbers.2", "30"));
    EXPECT_EQ(thing->m_Numbers[2], 30);

    CLogCapture log;
    // m_Child is null, so the walk stops there, returns false and logs the full path.
    EXPECT_FALSE(thing->SetProperty("Child.Value", "1"));
    EXPECT_NE(std::find(log.Lines(LOG_General).begin(), log.Lines(LOG_General).end(), "SetProperty - Object is NULL for property: Child.Value"),
              log.Lines(LOG_General).end());
    EXPECT_FALSE(thing->SetProperty("Items.5.Value", "1")) << "index past the end";
    // Int is a scalar, so "Byte" cannot be looked up inside it; m_Byte keeps its constructed 200.
    EXPECT_FALSE(thing->SetProperty("Int.Byte", "1")) << "a value holds no properties";
    EXPECT_EQ(thing->m_Byte, 200);
    EXPECT_EQ(thing->GetProperty("Nope"), "");

    // A path ending at an object property imports into the member, not into the object it points to.
    thing->m_Link = thing->m_Items[0];
    // The text "NULL" imports as a null pointer into m_Link.
    EXPECT_TRUE(thing->SetProperty("Link", "NULL"));
    EXPECT_EQ(thing->m_Link, nullptr);
    EXPECT_EQ(thing->m_Items[0]->GetClass(), CTestItem::GetStaticClass()) << "the pointed object is untouched";
    thing->Destroy();
}

TEST_F(ObjectTest, CloneIsDeepAndRemapsInnerReferences)
{
    CTestThing* source = CObject::CreateObject<CTestThing>();
    source->m_Int = 11;
    source->m_String = "cloned";
    source->m_Transient = 9.0f;
    source->m_Extra = new STestShape;
    source->m_Extra->m_Label = "extra";
    source->m_Child = CObject::CreateObject<CTestItem>();
    source->m_Child->m_Value = 5;
    source->m_Items = {CObject::CreateObject<CTestItem>()};
    source->m_Link = source->m_Items[0];      // inside the clone's stream
    source->m_Smart = source->m_Child;         // inside as well
    CTestItem* outsider = CObject::CreateObject<CTestItem>();
    source->m_Refs = {outsider};               // outside the stream
    source->m_Child->m_Peer = source->m_Items[0];

    // Inlined objects become new objects, and references that point inside the copied data are
    // remapped to the copies.
    auto* clone = static_cast<CTestThing*>(source->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->GetIndex(), source->GetIndex());
    EXPECT_EQ(clone->GetFlags(), 0u);
    EXPECT_EQ(clone->m_Int, 11);
    EXPECT_EQ(clone->m_String, "cloned");
    EXPECT_EQ(clone->m_Transient, 1.0f) << "transient properties keep their constructed value";
    ASSERT_NE(clone->m_Extra, nullptr);
    EXPECT_NE(clone->m_Extra, source->m_Extra);
    EXPECT_EQ(clone->m_Extra->m_Label, "extra");
    ASSERT_NE(clone->m_Child, nullptr);
    EXPECT_NE(clone->m_Child, source->m_Child);
    EXPECT_EQ(clone->m_Child->m_Value, 5);
    ASSERT_EQ(clone->m_Items.size(), 1u);
    EXPECT_NE(clone->m_Items[0], source->m_Items[0]);
    EXPECT_EQ(clone->m_Link, clone->m_Items[0]);
    EXPECT_EQ(clone->m_Smart.Get(), clone->m_Child);
    // m_Peer runs from one inlined object to another, and it is still remapped to the copy.
    EXPECT_EQ(clone->m_Child->m_Peer, clone->m_Items[0]);
    ASSERT_EQ(clone->m_Refs.size(), 1u);
    EXPECT_EQ(clone->m_Refs[0], nullptr) << "a reference outside the stream keeps the constructed value";

    source->Destroy();
    clone->Destroy();
    outsider->Destroy();
}
