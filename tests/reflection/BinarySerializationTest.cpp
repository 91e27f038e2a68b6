// The binary object stream: round trips, defaults, references, node lists, templates and the
// diagnostics of damaged streams.
#include "ReflectionTestSupport.h"

#include "files/MemoryReader.h"
#include "files/MemoryWriter.h"
#include "reflection/ObjectReferencesMapper.h"
#include "reflection/XMLSerialization.h"

#include <gtest/gtest.h>

namespace
{
using BinarySerializationTest = SerializationFixture;

// Wraps one int as the raw bytes of a payload; the tests use it both for int property values and
// for the object ids that reference fields carry.
CRecords Int(int value)
{
    return CRecords().Raw(value);
}
} // namespace

TEST_F(BinarySerializationTest, EveryPropertyTypeRoundTrips)
{
    CTestThing* source = MakeRichThing();
    std::vector<unsigned char> bytes = WriteRecords(source);
    CTestThing* copy = CObject::CreateObject<CTestThing>();
    ReadRecords(copy, bytes);
    ExpectSameThing(*source, *copy);
    EXPECT_EQ(copy->m_Transient, 1.0f) << "transient properties are never written";
    // The child is inlined in the stream, so reading creates a new object instead of pointing at
    // the source's child.
    EXPECT_NE(copy->m_Child, source->m_Child);
    EXPECT_EQ(copy->m_Link, copy->m_Items[1]) << "a reference to an object written later in the stream";

    // Reading again over the loaded object reads the inlined objects in place.
    CTestItem* child = copy->m_Child;
    ReadRecords(copy, bytes);
    // An unchanged pointer shows that the second read filled the existing child rather than
    // replacing it.
    EXPECT_EQ(copy->m_Child, child);
    ExpectSameThing(*source, *copy);
    source->Destroy();
    copy->Destroy();
}

TEST_F(BinarySerializationTest, DefaultsLeaveOutEqualProperties)
{
    CObject* defaults = CTestThing::GetStaticClass()->GetDefaultObject();
    CTestThing* thing = CObject::CreateObject<CTestThing>();
    // Every property of a freshly created thing equals the default object's, so nothing but the
    // 2-byte terminator is written.
    EXPECT_EQ(WriteRecords(thing, defaults).size(), 2u) << "only the terminator";

    // Changing a single property makes exactly one record differ from the defaults, giving 18
    // bytes in all.
    thing->m_Short = 42;
    std::vector<unsigned char> bytes = WriteRecords(thing, defaults);
    EXPECT_EQ(bytes.size(), 2u + 14u + 2u) << "one record: header, 2-byte payload, terminator";

    // Without defaults every property that is not transient is written.
    CTestThing* copy = CObject::CreateObject<CTestThing>();
    // Moved away from its constructed value so the read below can show that a property absent from
    // the stream is left alone.
    copy->m_Int = 1;
    ReadRecords(copy, bytes);
    EXPECT_EQ(copy->m_Short, 42);
    EXPECT_EQ(copy->m_Int, 1) << "properties not in the stream keep their values";
    thing->Destroy();
    copy->Destroy();
}

// Damaged streams: each is logged, skipped to the end of its record, and the next record still loads.
TEST_F(BinarySerializationTest, DamagedRecordsAreLoggedAndSkipped)
{
    // The valid record appended after every damaged one; reading it back as 42 shows the reader
    // got back in step at the next record boundary.
    const CRecords goodShort = CRecords().Raw<short>(42);
    struct Case
    {
        const char* what;
        CRecords bad;
        std::vector<std::string> lines;
    };
    // Each case lists the exact log lines expected, in order. In 'vector count beyond the data'
    // the payload is a count, an element type and one int, so after the count and type only that
    // int's 4 bytes are left. In 'text longer than the record' a 2-byte length is followed by one
    // 4-byte int, again leaving 4 bytes. The last argument of Record shifts the written size from
    // the true one: the float record for 'X' is 8 bytes, plus 40 gives the reported 48.
    const Case cases[] = {
        {"undeclared property", CRecords().Record("Gone", 3, Int(1)), {"Property 'Gone' not found in 'CTestThing'"}},
        {"changed type",
         CRecords().Record("Int", 7, Int(1)),
         {"Property 'Int' in 'CTestThing' has different type 3 than the one that was serialized (7)"}},
        {"payload shorter than its size",
         CRecords().Record("Int", 3, CRecords().Raw(5).Raw(0)),
         {"Data inconsistency when reading property 'Int' in 'CTestThing', offset 18, exptected 22"}},
        {"vector element type changed",
         CRecords().Record("Numbers", 14, CRecords().Raw(1u).Raw(7u).Raw(1.0f)),
         {"Mismatched array property type 3 != 7", "Unable to deserialize property 'Numbers' in 'CTestThing'"}},
        {"vector count beyond the data",
         CRecords().Record("Numbers", 14, CRecords().Raw(1000000u).Raw(3u).Raw(1)),
         {"Array 'Numbers' claims 1000000 elements but only 4 bytes are left",
          "Unable to deserialize property 'Numbers' in 'CTestThing'"}},
        {"text longer than the record",
         CRecords().Record("String", 9, CRecords().Raw<unsigned short>(60000).Raw(0)),
         {"Text of 60000 bytes runs past the end of the data (4 bytes left)",
          "Unable to deserialize property 'String' in 'CTestThing'"}},
        {"name index never entered",
         CRecords().Record("Name", 11, CRecords().Raw<unsigned short>(65000)),
         {"Invalid name index 65000 in the data", "Unable to deserialize property 'Name' in 'CTestThing'"}},
        {"unregistered class",
         CRecords().Record("Child", 12, CRecords().Object(3, "CNoSuchItem", CRecords().End())),
         {"Class 'CNoSuchItem' not found'", "Unable to deserialize property 'Child' in 'CTestThing'"}},
        {"class of the wrong kind",
         CRecords().Record("Child", 12, CRecords().Object(3, "CTestThing", CRecords().End())),
         {"Class 'CTestThing' is not a 'CTestItem' (property 'Child')",
          "Unable to deserialize property 'Child' in 'CTestThing'"}},
        {"nested record runs past its structure",
         CRecords().Record("Point", 13, CRecords().Record("X", 7, CRecords().Raw(1.0f), 40).End()),
         {"Record of property 'X' in 'STestPoint' has an invalid size 48 (10 bytes left)"}},
    };
    for (const Case& c : cases)
    {
        // Copied because Record and End append to the stream, and the case table is const.
        CRecords stream = c.bad;
        stream.Record("Short", 5, goodShort).End();
        CTestThing* thing = CObject::CreateObject<CTestThing>();
        CLogCapture log;
        ReadRecords(thing, stream.Bytes());
        // Compared as a whole list, so an extra or a missing line fails as well as a wrong one.
        EXPECT_EQ(log.Lines(LOG_Reflection), c.lines) << c.what;
        EXPECT_EQ(thing->m_Short, 42) << c.what;
        // No case may leave a half-read or wrongly typed object attached to m_Child.
        EXPECT_EQ(thing->m_Child, nullptr) << c.what;
        thing->Destroy();
    }
}

TEST_F(BinarySerializationTest, BrokenFramingStopsTheStructureSafely)
{
    struct Case
    {
        const char* what;
        CRecords stream;
        const char* line;
    };
    // The record of 'Int' holding one int is 8 bytes, so an adjustment of 1000 writes 1008 and -6
    // writes 2, as the expected lines show.
    const Case cases[] = {
        {"record size past the end", CRecords().Record("Int", 3, Int(1), 1000).End(),
         "Record of property 'Int' in 'CTestThing' has an invalid size 1008 (10 bytes left)"},
        {"record size below its own field", CRecords().Record("Int", 3, Int(1), -6).End(),
         "Record of property 'Int' in 'CTestThing' has an invalid size 2 (10 bytes left)"},
        {"no terminator", CRecords().Record("Int", 3, Int(5)), "Unexpected end of data in 'CTestThing'"},
        {"header cut short", CRecords().Name("Int").Raw<unsigned short>(0), "Truncated record of property 'Int' in 'CTestThing'"},
    };
    for (const Case& c : cases)
    {
        CTestThing* thing = CObject::CreateObject<CTestThing>();
        CLogCapture log;
        ReadRecords(thing, c.stream.Bytes());
        // HasLine is used instead of the full list because a stream stopped mid-structure may log
        // more. The first captured line is printed to show what was logged instead.
        EXPECT_TRUE(log.HasLine(LOG_Reflection, c.line)) << c.what << ": " << (log.Lines(LOG_Reflection).empty() ? "" : log.Lines(LOG_Reflection)[0]);
        thing->Destroy();
    }
}

TEST_F(BinarySerializationTest, BoolBytesAreNormalised)
{
    CTestThing* thing = CObject::CreateObject<CTestThing>();
    thing->m_Bool = false;
    // The stored byte is 7, neither 0 nor 1; the member must still come out true.
    ReadRecords(thing, CRecords().Record("Bool", 6, CRecords().Raw<unsigned char>(7)).End().Bytes());
    EXPECT_TRUE(thing->m_Bool);
    thing->Destroy();
}

TEST_F(BinarySerializationTest, ReferencesResolveByIdAndOnlyToFittingClasses)
{
    // A reference to an id that never shows up keeps the member's value.
    CTestThing* thing = CObject::CreateObject<CTestThing>();
    CTestItem* keep = CObject::CreateObject<CTestItem>();
    thing->m_Link = keep;
    // Id 999 names no object anywhere in the stream, so the reference is never resolved and m_Link
    // keeps the value set above.
    ReadRecords(thing, CRecords().Record("Link", 12, Int(999)).End().Bytes());
    EXPECT_EQ(thing->m_Link, keep);

    // A reference read before the inlined object it names.
    ReadRecords(thing, CRecords()
                           .Record("Link", 12, Int(31))
                           .Record("Child", 12, CRecords().Object(31, "CTestQuietItem", CRecords().End()))
                           .End()
                           .Bytes());
    ASSERT_NE(thing->m_Child, nullptr);
    // The stream names the subclass CTestQuietItem, and the created child has that class, not the
    // member's declared CTestItem.
    EXPECT_EQ(thing->m_Child->GetClass(), CTestQuietItem::GetStaticClass());
    EXPECT_EQ(thing->m_Link, thing->m_Child);

    // Ids come from data: an object of an unrelated class never lands in a typed member.
    CObjectReferencesMapper mapper;
    CTestNode* node = CObject::CreateObject<CTestNode>();
    // The mapper is driven by hand here: id 5 is bound to a CTestNode while the pointer waiting on
    // id 5 accepts only CTestItem.
    mapper.RecordObject(5, node);
    mapper.RecordPointer(5, reinterpret_cast<CObject**>(&thing->m_Link), CTestItem::GetStaticClass());
    CLogCapture log;
    mapper.Resolve();
    // The refused match leaves m_Link as the previous read set it, pointing at the child.
    EXPECT_EQ(thing->m_Link, thing->m_Child);
    EXPECT_TRUE(log.HasLine(LOG_Reflection, "Object 5 of class 'CTestNode' cannot be referenced as 'CTestItem'"));
    // Entries are dropped after Resolve even when one of them failed.
    EXPECT_EQ(mapper.GetEntryCount(), 0u);
    thing->Destroy();
    keep->Destroy();
    node->Destroy();
}

// Regression: a vector of references read twice (a repeated record) used to leave the first read's
// element addresses in the mapper; resolving then wrote into the freed storage.
TEST_F(BinarySerializationTest, RepeatedVectorRecordDoesNotPatchFreedStorage)
{
    // Payload of the Items vector: count 2, element type 12, then two inlined CTestItem objects
    // with ids 1 and 2.
    CRecords items = CRecords().Raw(2u).Raw(12u);
    items.Object(1, "CTestItem", CRecords().Record("Value", 3, Int(10)).End());
    items.Object(2, "CTestItem", CRecords().Record("Value", 3, Int(20)).End());
    CRecords stream;
    // Two Refs records follow: the first holds ids 1 and 2, the second ids 2, 1 and 2. Only the
    // second read's element addresses may be patched.
    stream.Record("Refs", 14, CRecords().Raw(2u).Raw(12u).Raw(1u).Raw(2u));
    stream.Record("Refs", 14, CRecords().Raw(3u).Raw(12u).Raw(2u).Raw(1u).Raw(2u));
    stream.Record("Items", 14, items).End();

    CTestThing* thing = CObject::CreateObject<CTestThing>();
    ReadRecords(thing, stream.Bytes());
    ASSERT_EQ(thing->m_Items.size(), 2u);
    // Ids 2, 1, 2 map to Items[1], Items[0], Items[1]; a leftover entry from the first read would
    // instead target the vector storage the second read replaced.
    EXPECT_EQ(thing->m_Refs, (std::vector<CTestItem*>{thing->m_Items[1], thing->m_Items[0], thing->m_Items[1]}));
    thing->Destroy();
}

TEST_F(BinarySerializationTest, ByPointerStructureIsCreatedOnLoad)
{
    CTestThing* source = CObject::CreateObject<CTestThing>();
    source->m_Extra = new STestShape;
    source->m_Extra->m_Center = {8, 9};
    CTestThing* copy = CObject::CreateObject<CTestThing>();
    ReadRecords(copy, WriteRecords(source));
    ASSERT_NE(copy->m_Extra, nullptr);
    EXPECT_EQ(copy->m_Extra->m_Center.m_Y, 9);
    STestShape* existing = copy->m_Extra;
    ReadRecords(copy, WriteRecords(source));
    EXPECT_EQ(copy->m_Extra, existing) << "an existing instance is read in place";

    // A null by-pointer member writes only its terminator and stays null.
    delete source->m_Extra;
    source->m_Extra = nullptr;
    CTestThing* empty = CObject::CreateObject<CTestThing>();
    ReadRecords(empty, WriteRecords(source));
    EXPECT_EQ(empty->m_Extra, nullptr);
    for (CObject* object : {static_cast<CObject*>(source), static_cast<CObject*>(copy), static_cast<CObject*>(empty)})
        object->Destroy();
}

TEST_F(BinarySerializationTest, NotSaveableObjectsTravelAsNull)
{
    CTestThing* source = CObject::CreateObject<CTestThing>();
    source->m_Child = CObject::CreateObject<CTestItem>();
    // OF_NotSaveable on the inlined child makes the writer put a null in its place.
    source->m_Child->SetFlag(CObject::OF_NotSaveable);
    CTestThing* copy = CObject::CreateObject<CTestThing>();
    ReadRecords(copy, WriteRecords(source));
    EXPECT_EQ(copy->m_Child, nullptr);
    source->Destroy();
    copy->Destroy();
}

TEST_F(BinarySerializationTest, InlinedCycleFailsTheWriteInsteadOfTheStack)
{
    CTestNode* node = CObject::CreateObject<CTestNode>();
    CTestNodeBridge bridge;
    // A node whose child list starts with itself makes inline writing recurse without end. The
    // writer must stop at the depth limit and fail instead.
    node->m_Children = node; // its own child
    CMemoryWriter writer;
    CLogCapture log;
    EXPECT_FALSE(node->OnSerialize(writer, nullptr, nullptr));
    EXPECT_TRUE(log.HasLine(LOG_Reflection, "Object serialization failed ! Please DEBUG !"));
    EXPECT_TRUE(log.Contains(LOG_Reflection, "nested deeper than 200 levels"));
    // Breaks the self-reference before Destroy.
    node->m_Children = nullptr;
    node->Destroy();
}

TEST_F(BinarySerializationTest, NodeListsCreateAttachAndReadInPlace)
{
    // The bridge supplies the scene layer that node lists need; it must stay alive through every
    // write and read in the test.
    CTestNodeBridge bridge;
    CTestNode* root = CObject::CreateObject<CTestNode>();
    root->m_Name = CName("Root");
    for (const char* name : {"A", "B", "C"})
    {
        CTestNode* child = CObject::CreateObject<CTestNode>();
        child->m_Name = CName(name);
        root->AddChild(child);
    }
    CTestLeafNode* leaf = CObject::CreateObject<CTestLeafNode>();
    leaf->m_Weight = 7;
    root->GetChildren()[1]->AddChild(leaf);
    // m_Target points into a different branch, so it travels as a reference and must be remapped
    // to the copied leaf.
    root->GetChildren()[0]->m_Target = leaf; // a reference into another branch

    std::vector<unsigned char> bytes = WriteRecords(root);
    CTestNode* copy = CObject::CreateObject<CTestNode>();
    ReadRecords(copy, bytes);
    std::vector<CTestNode*> children = copy->GetChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]->m_Name, "A");
    EXPECT_EQ(children[2]->m_Name, "C");
    EXPECT_EQ(children[2]->m_Parent, copy);
    ASSERT_EQ(children[1]->GetChildren().size(), 1u);
    // Cast yields null unless the loaded child really has the leaf class, which shows that the
    // class name in the stream was honoured.
    auto* copiedLeaf = Cast<CTestLeafNode>(children[1]->GetChildren()[0]);
    ASSERT_NE(copiedLeaf, nullptr);
    EXPECT_EQ(copiedLeaf->m_Weight, 7);
    EXPECT_EQ(children[0]->m_Target, copiedLeaf);

    // Existing children are read in place, not appended.
    ReadRecords(copy, bytes);
    // Same pointers in the same order, still three, so nothing was appended or duplicated.
    EXPECT_EQ(copy->GetChildren(), children);
    root->Destroy();
    copy->Destroy();
}

TEST_F(BinarySerializationTest, NodeListNeedsTheSceneLayer)
{
    std::vector<unsigned char> bytes;
    {
        // The bridge exists only in this scope, while writing; the objects are released before it
        // goes.
        CTestNodeBridge bridge;
        CTestNode* root = CObject::CreateObject<CTestNode>();
        root->AddChild(CObject::CreateObject<CTestNode>());
        bytes = WriteRecords(root);
        root->Destroy();
        ReleaseAll();
    }
    CTestNode* copy = CObject::CreateObject<CTestNode>();
    CLogCapture log;
    // This read runs with no bridge alive.
    ReadRecords(copy, bytes);
    EXPECT_EQ(copy->m_Children, nullptr);
    EXPECT_TRUE(log.HasLine(LOG_Reflection, "Node list 'Children' cannot be read without the scene layer"));
    copy->Destroy();
}

TEST_F(BinarySerializationTest, TemplateInstancesAreWrittenAgainstTheirPrototype)
{
    CTestNodeBridge bridge;
    CTestNode* prototype = CObject::CreateObject<CTestNode>();
    prototype->m_Name = CName("Acorn");
    prototype->m_Size = 5;
    prototype->AddChild(CObject::CreateObject<CTestNode>());
    // Registered under "acorn", the name that instances carry.
    bridge.AddTemplate("acorn", prototype);

    CTestNode* holder = CObject::CreateObject<CTestNode>();
    auto* instance = static_cast<CTestNode*>(bridge.CreateTemplateInstance(CName("acorn")));
    // Size is the only property in which the instance differs from its prototype.
    instance->m_Size = 9;
    holder->AddChild(instance);
    CTestNode* plain = CObject::CreateObject<CTestNode>();
    holder->AddChild(plain);

    std::vector<unsigned char> bytes = WriteRecords(holder);
    // bytes holds only the holder's property records. For BinaryToText they are preceded by an
    // object header built from the holder's index, its class name and a zero unsigned short, so
    // the dump can print them as an object.
    CRecords payload = CRecords().Raw(holder->GetIndex()).Name("CTestNode").Raw<unsigned short>(0);
    std::vector<unsigned char> object = payload.Bytes();
    object.insert(object.end(), bytes.begin(), bytes.end());
    std::string dump = BinaryToText(object.data(), unsigned(object.size()), nullptr);
    // The instance lists only what differs from its prototype; the plain node lists everything.
    EXPECT_NE(dump.find("Size = 9"), std::string::npos) << dump;
    // Name equals the prototype's "Acorn", so the instance does not write it.
    EXPECT_EQ(dump.find("Name = Acorn"), std::string::npos) << dump;
    // The plain node has no prototype and writes its own Size.
    EXPECT_NE(dump.find("Size = 1"), std::string::npos) << dump;

    CTestNode* copy = CObject::CreateObject<CTestNode>();
    ReadRecords(copy, bytes);
    std::vector<CTestNode*> children = copy->GetChildren();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->m_Size, 9);
    EXPECT_EQ(children[0]->m_Name, "Acorn") << "the rest comes from the template";
    EXPECT_EQ(children[0]->GetChildren().size(), 1u);
    EXPECT_FALSE(children[0]->HasFlag(CObject::OF_Dynamic)) << "loaded instances are not dynamic";
    // The plain node names no template.
    EXPECT_EQ(children[1]->m_TemplateName, CName());

    // An unknown template falls back to the class alone.
    CLogCapture log;
    CTestNode* orphan = CObject::CreateObject<CTestNode>();
    // Hand-built Children payload: count 1, element type 12, object id 77, the class name, then
    // the template name "missing".
    CRecords unknown = CRecords().Raw(1u).Raw(12u).Raw(77u).Name("CTestNode").Name("missing");
    unknown.Record("Size", 3, Int(3)).End();
    ReadRecords(orphan, CRecords().Record("Children", 14, unknown).End().Bytes());
    ASSERT_NE(orphan->m_Children, nullptr);
    // The object made from the class alone still receives the Size record that follows its header.
    EXPECT_EQ(orphan->m_Children->m_Size, 3);
    EXPECT_TRUE(log.HasLine(LOG_Reflection,
        "Template 'missing' not found for class 'CTestNode', the object is made from its class alone"));
    for (CObject* object : {static_cast<CObject*>(holder), static_cast<CObject*>(copy), static_cast<CObject*>(orphan)})
        object->Destroy();
}
