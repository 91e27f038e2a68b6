// The XML object documents and the text dump: round trips, the document's shape, loading rules for
// hand-written documents, malformed text and the diagnostics of binary-to-XML conversion.
#include "ReflectionTestSupport.h"

#include "files/MemoryWriter.h"
#include "reflection/XMLSerialization.h"

#include <rapidxml/rapidxml.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Save writes an object through a rapidxml tree to text. Document wraps property elements in a
// one-object CTestThing document. Load reads text back as a CTestThing under the name "doc", which
// the expected messages quote.
class XMLSerializationTest : public SerializationFixture
{
protected:
    static std::string Save(CObject* object)
    {
        rapidxml::xml_document<char> document;
        ObjectToXML(object, document);
        return XMLToString(document);
    }

    // A document around one object element of CTestThing with the given content.
    static std::string Document(const std::string& properties, const char* version = "3")
    {
        // The declaration names ISO-8859-1 while saving writes UTF-8; the encoding test shows that
        // both declarations read the same bytes alike. The version parameter lets a case read as
        // an older document.
        return std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<serialization version=\"") + version +
               "\">\n<object index=\"1\" class=\"CTestThing\" template=\"\">" + properties + "</object></serialization>";
    }

    static CTestThing* Load(const std::string& text)
    {
        return static_cast<CTestThing*>(ObjectFromXML(text, CTestThing::GetStaticClass(), "doc"));
    }
};
} // namespace

// A full round trip: everything MakeRichThing sets must come back equal, while the transient
// property keeps the value a new object starts with.
TEST_F(XMLSerializationTest, EveryPropertyTypeRoundTrips)
{
    CTestThing* source = MakeRichThing();
    std::string text = Save(source);
    CTestThing* copy = Load(text);
    ASSERT_NE(copy, nullptr) << text;
    ExpectSameThing(*source, *copy);
    EXPECT_EQ(copy->m_Transient, 1.0f) << "transient properties are not saved";
    source->Destroy();
    copy->Destroy();
}

// Pins the exact text: tab indentation, '<' escaped as &lt;, a null Peer written as a reference
// element with index 0, and a blank line at the end. The object's index comes from GetIndex
// because it is not fixed.
TEST_F(XMLSerializationTest, DocumentShape)
{
    CTestItem* item = CObject::CreateObject<CTestItem>();
    item->m_Value = 3;
    item->m_Text = "a<b";
    std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<serialization version=\"3\">\n"
                           "\t<object index=\"" +
                           std::to_string(item->GetIndex()) +
                           "\" class=\"CTestItem\" template=\"\">\n"
                           "\t\t<property name=\"Value\">3</property>\n"
                           "\t\t<property name=\"Text\">a&lt;b</property>\n"
                           "\t\t<property name=\"Peer\">\n"
                           "\t\t\t<object index=\"0\" class=\"CTestItem\" reference=\"true\"/>\n"
                           "\t\t</property>\n"
                           "\t</object>\n"
                           "</serialization>\n\n";
    EXPECT_EQ(Save(item), expected);
    item->Destroy();
}

// The dump is made from binary with no class given, so the class names come from the data. An
// owned child is printed in full inside Children, a reference such as Target only by its Index,
// and a null reference as NULL. Size = 1 is the root's untouched value.
TEST_F(XMLSerializationTest, TextDumpFormat)
{
    CTestNodeBridge bridge;
    CTestNode* root = CObject::CreateObject<CTestNode>();
    root->m_Name = CName("R");
    CTestNode* child = CObject::CreateObject<CTestNode>();
    child->m_Name = CName("C");
    child->m_Size = 2;
    root->AddChild(child);
    root->m_Target = child;

    rapidxml::xml_document<char> document;
    ObjectToXML(root, document);
    std::unique_ptr<CMemoryWriter> binary(XMLToBinary(document.first_node("serialization")->first_node(), nullptr));
    std::string index = std::to_string(root->GetIndex());
    std::string childIndex = std::to_string(child->GetIndex());
    std::string expected = "\n{\n\tIndex = " + index + "\n\tClass = CTestNode\n\t{\n"
                           "\t\tName = R\n\t\tSize = 1\n\t\tChildren = \n\t\t{\n"
                           "\t\t\t\n\t\t\t{\n\t\t\t\tIndex = " + childIndex + "\n\t\t\t\tClass = CTestNode\n\t\t\t\t{\n"
                           "\t\t\t\t\tName = C\n\t\t\t\t\tSize = 2\n\t\t\t\t\tChildren = \n\t\t\t\t\t{\n\t\t\t\t\t}\n"
                           "\t\t\t\t\tTarget = NULL\n\t\t\t\t}\n\t\t\t}\n\t\t}\n"
                           "\t\tTarget = \n\t\t{\n\t\t\tIndex = " + childIndex + "\n\t\t}\n"
                           "\t}\n}\n";
    EXPECT_EQ(BinaryToText(binary->GetData(), binary->GetSize(), nullptr), expected);
    root->Destroy();
}

// Hand-written documents: what loads, what is dropped and what is said about it.
TEST_F(XMLSerializationTest, LoadingRules)
{
    // Each case loads one hand-written document and runs its check. Its LOG_Reflection lines must
    // equal the listed ones exactly and in order, so a missing or extra message fails the case.
    struct Case
    {
        const char* what;
        std::string text;
        void (*check)(const CTestThing&);
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"undeclared property dropped, the rest loads",
         Document("<property name=\"Bogus\">1</property><property name=\"Int\">3</property>"),
         [](const CTestThing& t) { EXPECT_EQ(t.m_Int, 3); },
         {}},
        {"property names are case-sensitive", Document("<property name=\"int\">3</property>"),
         [](const CTestThing& t) { EXPECT_EQ(t.m_Int, 7); }, {}},
        {"index 0 is a null object; its class and children are ignored",
         Document("<property name=\"Child\"><object index=\"0\" class=\"CTestItem\" template=\"\">"
                  "<property name=\"Value\">4</property></object></property>"),
         [](const CTestThing& t) { EXPECT_EQ(t.m_Child, nullptr); },
         {}},
        {"object attributes on the property element itself",
         Document("<property name=\"Child\" index=\"5\" class=\"CTestItem\"><property name=\"Value\">4</property>"
                  "</property>"),
         [](const CTestThing& t) {
             ASSERT_NE(t.m_Child, nullptr);
             EXPECT_EQ(t.m_Child->m_Value, 4);
         },
         {}},
        {"every child node of a vector counts, text included",
         Document("<property name=\"Words\"><item>a</item><item>b</item>tail<item>c</item></property>"),
         [](const CTestThing& t) { EXPECT_EQ(t.m_Words, (std::vector<std::string>{"a", "b", "tail", "c"})); },
         {}},
        {"only lower-case true is true", Document("<property name=\"Bool\">True</property>"),
         [](const CTestThing& t) { EXPECT_FALSE(t.m_Bool); }, {}},
        {"a transient property named in the document loads", Document("<property name=\"Transient\">5</property>"),
         [](const CTestThing& t) { EXPECT_EQ(t.m_Transient, 5.0f); }, {}},
        {"bit sets by option names", Document("<property name=\"Flags\">F_One,F_Four</property>"),
         [](const CTestThing& t) { EXPECT_EQ(t.m_Flags, 5); }, {}},
        {"unknown bit-set option", Document("<property name=\"Flags\">F_One,Nope</property>"),
         [](const CTestThing& t) { EXPECT_EQ(t.m_Flags, 1); },
         {"'Nope' is no option of 'EFlags' (property 'Flags'), it is left out"}},
        {"bit sets by number below version 3", Document("<property name=\"Flags\">6</property>", "2"),
         [](const CTestThing& t) { EXPECT_EQ(t.m_Flags, 6); }, {}},
        {"a structure read through an object child",
         Document("<property name=\"Point\"><object><property name=\"Y\">4</property></object></property>"),
         [](const CTestThing& t) { EXPECT_EQ(t.m_Point.m_Y, 4); }, {}},
        {"vector of structures and by-pointer structure",
         Document("<property name=\"Path\"><item><property name=\"X\">1</property></item><item/></property>"
                  "<property name=\"Extra\"><property name=\"Label\">x</property></property>"),
         [](const CTestThing& t) {
             // The empty second item still makes an element, left at its defaults. Extra, held by
             // pointer, is non-null after loading and carries the Label from the document.
             ASSERT_EQ(t.m_Path.size(), 2u);
             EXPECT_EQ(t.m_Path[0].m_X, 1);
             ASSERT_NE(t.m_Extra, nullptr);
             EXPECT_EQ(t.m_Extra->m_Label, "x");
         },
         {}},
        {"mistyped number keeps the value",
         Document("<property name=\"Int\">abc</property><property name=\"Short\">9</property>"),
         [](const CTestThing& t) {
             // 7 is the value m_Int has on a new object, as the case-sensitive name case shows. A
             // bad number leaves that value in place, and the following Short still loads.
             EXPECT_EQ(t.m_Int, 7);
             EXPECT_EQ(t.m_Short, 9);
         },
         {"Invalid value 'abc' for property 'Int'"}},
        {"mistyped vector element drops the vector",
         Document("<property name=\"Numbers\"><item>1</item><item>x</item></property>"),
         [](const CTestThing& t) { EXPECT_TRUE(t.m_Numbers.empty()); },
         {"Invalid value 'x' for property 'Int32'"}},
        {"unknown option", Document("<property name=\"Color\">TC_Pink</property>"),
         [](const CTestThing& t) { EXPECT_EQ(t.m_Color, 0); },
         {"'TC_Pink' is no option of 'ETestColor' (property 'Color'), 0 is used"}},
        {"object of an unregistered class",
         Document("<property name=\"Child\"><object index=\"2\" class=\"CNoSuch\"/></property>"
                  "<property name=\"Int\">1</property>"),
         [](const CTestThing& t) {
             // The unknown class costs only the Child property: Int, which comes after it, still
             // loads.
             EXPECT_EQ(t.m_Child, nullptr);
             EXPECT_EQ(t.m_Int, 1);
         },
         {"Class 'CNoSuch' not found'", "Unable to deserialize property 'Child' in 'CTestThing'"}},
        {"object without class or index",
         Document("<property name=\"Child\"><object/></property><property name=\"Items\"><item/></property>"),
         [](const CTestThing& t) {
             // An object element with neither class nor index reads as null, both for a pointer
             // property and for a vector item, and produces no message.
             EXPECT_EQ(t.m_Child, nullptr);
             ASSERT_EQ(t.m_Items.size(), 1u);
             EXPECT_EQ(t.m_Items[0], nullptr);
         },
         {}},
    };
    // An ASSERT failure ends the whole test, so a case that fails to load hides every case after
    // it.
    for (const Case& c : cases)
    {
        CLogCapture log;
        CTestThing* thing = Load(c.text);
        ASSERT_NE(thing, nullptr) << c.what;
        c.check(*thing);
        EXPECT_EQ(log.Lines(LOG_Reflection), c.lines) << c.what;
        thing->Destroy();
    }
}

// CDATA sections are the value's text, alone or between plain text, for any scalar or vector item.
TEST_F(XMLSerializationTest, CDataSectionsAreReadAsTheValue)
{
    struct Case
    {
        const char* what;
        std::string properties;
        void (*check)(const CTestThing&);
    };
    const Case cases[] = {
        {"string with markup characters", "<property name=\"String\"><![CDATA[a<b> & \"c\"]]></property>",
         [](const CTestThing& t) { EXPECT_EQ(t.m_String, "a<b> & \"c\""); }},
        {"plain text around CDATA", "<property name=\"String\">x<![CDATA[<y>]]>z<![CDATA[!]]></property>",
         [](const CTestThing& t) { EXPECT_EQ(t.m_String, "x<y>z!"); }},
        {"empty CDATA", "<property name=\"String\"><![CDATA[]]></property>",
         [](const CTestThing& t) { EXPECT_EQ(t.m_String, ""); }},
        {"multi-line script", "<property name=\"String\"><![CDATA[if a < b then\n  go()\nend]]></property>",
         [](const CTestThing& t) { EXPECT_EQ(t.m_String, "if a < b then\n  go()\nend"); }},
        {"number", "<property name=\"Int\"><![CDATA[42]]></property>",
         [](const CTestThing& t) { EXPECT_EQ(t.m_Int, 42); }},
        {"option name", "<property name=\"Color\"><![CDATA[TC_Blue]]></property>",
         [](const CTestThing& t) { EXPECT_EQ(t.m_Color, TC_Blue); }},
        {"vector items", "<property name=\"Words\"><item><![CDATA[p&q]]></item><item>r</item></property>",
         [](const CTestThing& t) { EXPECT_EQ(t.m_Words, (std::vector<std::string>{"p&q", "r"})); }},
        {"structure member", "<property name=\"Point\"><property name=\"Y\"><![CDATA[6]]></property></property>",
         [](const CTestThing& t) { EXPECT_EQ(t.m_Point.m_Y, 6); }},
    };
    // As with the loading rules, each case must load and log nothing on LOG_Reflection.
    for (const Case& c : cases)
    {
        CLogCapture log;
        CTestThing* thing = Load(Document(c.properties));
        ASSERT_NE(thing, nullptr) << c.what;
        c.check(*thing);
        EXPECT_TRUE(log.Lines(LOG_Reflection).empty()) << c.what;
        thing->Destroy();
    }
}

// Line ends read as XML defines them: CRLF and lone CR become LF, in plain text and CDATA alike; a
// CR written as a character reference is kept.
TEST_F(XMLSerializationTest, LineEndsAreNormalisedOnRead)
{
    struct Case
    {
        const char* what;
        std::string value;
        std::string expected;
    };
    // In "a\r\r\nb" the first CR stands alone and becomes LF, then the CRLF becomes LF, giving
    // "a\n\nb". In "a\n\rb" the LF stays and the lone CR becomes LF. Character references expand
    // after line ends are normalised, so &#13; stays a CR.
    const Case cases[] = {
        {"CRLF", "a\r\nb\r\nc", "a\nb\nc"},
        {"lone CR", "a\rb\rc", "a\nb\nc"},
        {"CR before CRLF", "a\r\r\nb", "a\n\nb"},
        {"LF then CR", "a\n\rb", "a\n\nb"},
        {"CR at the end", "ab\r", "ab\n"},
        {"CRLF inside CDATA", "<![CDATA[x\r\ny\rz]]>", "x\ny\nz"},
        {"character reference", "a&#13;b&#xD;&#10;c", "a\rb\r\nc"},
        {"LF alone untouched", "a\nb", "a\nb"},
    };
    for (const Case& c : cases)
    {
        // The document's own line ends are CRLF too.
        std::string text = Document("\r\n<property name=\"String\">" + c.value + "</property>\r\n" +
                                    "<property name=\"Int\">\r\n5\r\n</property>");
        CTestThing* thing = Load(text);
        ASSERT_NE(thing, nullptr) << c.what;
        EXPECT_EQ(thing->m_String, c.expected) << c.what;
        // The CRLFs around the Int value must not stop 5 from being read.
        EXPECT_EQ(thing->m_Int, 5) << c.what;
        thing->Destroy();
    }
}

// Documents declare the UTF-8 their bytes are in; documents declaring ISO-8859-1 over the same bytes,
// as older ones do, read the same.
TEST_F(XMLSerializationTest, NonAsciiTextIsDeclaredUtf8AndOldDeclarationsStillLoad)
{
    const std::string text = "Gr\xC3\xBC\xC3\x9F""e \xE2\x86\x92 \xE2\x9C\x93";
    CTestThing* source = CObject::CreateObject<CTestThing>();
    source->m_String = text;
    std::string saved = Save(source);
    // rfind with position 0 can match only at the start, so this checks that the text begins with
    // the UTF-8 declaration.
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << saved;
    EXPECT_NE(saved.find(text), std::string::npos) << "written as UTF-8 bytes";
    CTestThing* copy = Load(saved);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_String, text);

    std::string old = saved;
    // Only the first "UTF-8" is replaced, and that is the one in the declaration at the start of
    // the text.
    old.replace(old.find("UTF-8"), 5, "ISO-8859-1");
    CTestThing* oldCopy = Load(old);
    ASSERT_NE(oldCopy, nullptr);
    EXPECT_EQ(oldCopy->m_String, text);
    source->Destroy();
    copy->Destroy();
    oldCopy->Destroy();
}

TEST_F(XMLSerializationTest, FloatsSaveWithSixDigits)
{
    CTestThing* thing = Load(Document("<property name=\"Float\">0.1234567</property>"));
    ASSERT_NE(thing, nullptr);
    // 0.1234567 has seven significant digits; saved with six, it rounds to 0.123457.
    EXPECT_NE(Save(thing).find("<property name=\"Float\">0.123457</property>"), std::string::npos);
    thing->Destroy();
}

// Without a template attribute, or with an empty one, the object is made from its class alone.
// With "acorn" it is made from the prototype the bridge holds, so Size is 5 and the template name
// is remembered. The bridge has to be alive while these documents load.
TEST_F(XMLSerializationTest, TemplatesFromTheTemplateAttribute)
{
    CTestNodeBridge bridge;
    CTestNode* prototype = CObject::CreateObject<CTestNode>();
    prototype->m_Size = 5;
    bridge.AddTemplate("acorn", prototype);
    auto load = [](const char* object) {
        std::string text = std::string("<serialization version=\"3\">") + object + "</serialization>";
        return static_cast<CTestNode*>(ObjectFromXML(text, CTestNode::GetStaticClass(), "doc"));
    };
    for (const char* object : {"<object index=\"1\" class=\"CTestNode\"/>",
                               "<object index=\"1\" class=\"CTestNode\" template=\"\"/>"})
    {
        CTestNode* plain = load(object);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->m_Size, 1) << "made from the class alone";
        plain->Destroy();
    }
    CTestNode* instance = load("<object index=\"1\" class=\"CTestNode\" template=\"acorn\"/>");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->m_Size, 5);
    EXPECT_EQ(instance->m_TemplateName, "acorn");
    instance->Destroy();
}

TEST_F(XMLSerializationTest, ObjectsBeyondTheSharedBuffer)
{
    CTestThing* big = CObject::CreateObject<CTestThing>();
    for (int i = 0; i < 30000; ++i)
        big->m_Numbers.push_back(i * 7);
    // The round trip of a large vector must keep all 30000 values, in order.
    CTestThing* copy = Load(Save(big));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_Numbers, big->m_Numbers);
    big->Destroy();
    copy->Destroy();
}

// Each text must give no object and log either an XML error or the no-object message.
// "<serialization version=\"3\"/>" is well formed but holds no object, and the last text has a
// byte-order mark followed by an undeclared entity.
TEST_F(XMLSerializationTest, MalformedTextIsLoggedAndGivesNothing)
{
    const char* texts[] = {
        "",
        "<",
        "not xml at all",
        "<serialization version=\"3\">",
        "<serialization version=\"3\"><object index=\"1\" class=\"CTestThing\">",
        "<serialization version=\"3\"><object index=\"1\" class=\"CTestThing\" template=\"",
        "<serialization version=\"3\"><object index=\"1\" class='CTestThing\"/></serialization>",
        "<serialization version=\"3\"><!-- unterminated comment",
        "<serialization version=\"3\"/>",
        "\xEF\xBB\xBF<serialization version=\"3\">&bogus;</serialization>",
    };
    for (const char* text : texts)
    {
        CLogCapture log;
        EXPECT_EQ(ObjectFromXML(text, CTestThing::GetStaticClass(), "doc"), nullptr) << text;
        EXPECT_TRUE(log.Contains(LOG_Reflection, "XML error in 'doc'") ||
                    log.HasLine(LOG_Reflection, "XML document 'doc' holds no object"))
            << text;
    }
    // A byte-order mark is skipped.
    CTestThing* thing = Load("\xEF\xBB\xBF" + Document("<property name=\"Int\">4</property>"));
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->m_Int, 4);
    thing->Destroy();
}

// Each case puts one faulty record before a valid Short record holding 4. The converter must
// report exactly the listed problem, still return true, and carry on, so the Short property
// appears in the XML.
TEST_F(XMLSerializationTest, BinaryToXMLDiagnostics)
{
    struct Case
    {
        const char* what;
        CRecords records;
        std::vector<std::string> lines;
        const char* kept; // a property that must still appear
    };
    const Case cases[] = {
        {"undeclared property", CRecords().Record("Gone", 3, CRecords().Raw(1)), {"Property 'Gone' not found in 'CTestThing'"}, "Short"},
        {"unregistered class",
         CRecords().Record("Child", 12, CRecords().Object(2, "CNoSuchItem", CRecords().End())),
         {"Class 'CNoSuchItem' not found'"},
         "Short"},
        {"vector element type changed",
         CRecords().Record("Numbers", 14, CRecords().Raw(1u).Raw(7u).Raw(1.0f)),
         {"Mismatched array property type 3 != 7"},
         "Short"},
    };
    for (const Case& c : cases)
    {
        // The case table is const, so its records are copied before the Short record and End are
        // appended.
        CRecords records = c.records;
        records.Record("Short", 5, CRecords().Raw<short>(4)).End();
        CRecords payload = CRecords().Object(1, "CTestThing", records);
        rapidxml::xml_document<char> document;
        auto* root = document.allocate_node(rapidxml::node_element, "serialization");
        document.append_node(root);
        CLogCapture log;
        EXPECT_TRUE(BinaryToXML(payload.Bytes().data(), unsigned(payload.Bytes().size()), nullptr, root));
        EXPECT_EQ(log.Lines(LOG_Reflection), c.lines) << c.what;
        EXPECT_NE(XMLToString(document).find("<property name=\"Short\">4</property>"), std::string::npos) << c.what;
    }
}

// Data can never fill the names table (which is fatal): a document that would pass the data
// allowance is refused before any of its names is entered, and the table keeps working.
TEST_F(XMLSerializationTest, DocumentsThatWouldFillTheNamesTableAreRefused)
{
    // A copy of the table keeps every index, so the registered classes still read; the real table
    // stays as it was for the other tests.
    CNamesMap names(*GNames);
    CNamesMap* real = GNames;
    // The global is pointed at the copy for the whole test and put back to the real table at its
    // end.
    GNames = &names;

    // Objects of unknown classes: each distinct class name would be a new name.
    auto unknownClasses = [](size_t count, const std::string& prefix) {
        // Builds a CTestThing document with Int set to 5 and an Items vector whose count items
        // each name a different class, so the document brings exactly count new names.
        std::string items = "<property name=\"Int\">5</property><property name=\"Items\">";
        for (size_t i = 0; i < count; ++i)
            items += "<item><object index=\"" + std::to_string(i + 2) + "\" class=\"" + prefix + std::to_string(i) +
                     "\"/></item>";
        return Document(items + "</property>");
    };
    // room is how many more names data may enter, measured when the test starts.
    const unsigned room = CNamesMap::MaxDataNames - (names.GetCount() - 1);
    const size_t nearlyFull = CNamesMap::MaxDataNames - 5;
    const struct
    {
        const char* what;
        size_t fill;   // the program's own names fill the table this far first
        size_t count;  // distinct new names in the document
        bool loads;
    } cases[] = {
        {"far more names than the table holds", 0, 70000, false},
        {"one more than data may enter", 0, room + 1, false},
        {"table nearly full, a few too many", nearlyFull, 6, false},
        {"table nearly full, just enough", nearlyFull, 5, true},
    };
    // The cases run in order on the one table, and filling only adds names, so each case starts
    // from the table as the earlier cases left it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Constructing a CName enters its text, so this loop adds program names until GetCount() -
        // 1 reaches c.fill.
        while (names.GetCount() - 1 < c.fill)
            CName("program" + std::to_string(names.GetCount()));
        const unsigned count = names.GetCount();
        CLogCapture log;
        // The prefix carries the current count, so a case's class names are new even after earlier
        // cases. With the table filled to MaxDataNames - 5, five new names fit exactly, and six go
        // one past the allowance.
        CTestThing* thing = Load(unknownClasses(c.count, std::string("CMissing") + std::to_string(count) + "_"));
        if (!c.loads)
        {
            EXPECT_EQ(thing, nullptr);
            // A refused document enters none of its names, so the whole document is weighed before
            // anything is added.
            EXPECT_EQ(names.GetCount(), count) << "none of its names was entered";
            EXPECT_TRUE(log.Contains(LOG_Reflection, "XML document 'doc' refused"));
        }
        else
        {
            ASSERT_NE(thing, nullptr);
            EXPECT_EQ(thing->m_Int, 5);
            // An accepted document enters its new class names and nothing more.
            EXPECT_EQ(names.GetCount(), count + c.count);
            thing->Destroy();
        }

        // Names already in the table still work, for data and for the program.
        CTestThing* known = Load(Document("<property name=\"Int\">9</property><property name=\"Name\">Int</property>"));
        ASSERT_NE(known, nullptr);
        EXPECT_EQ(known->m_Int, 9);
        // The Name property resolves to the existing "Int" entry, and the program can still make
        // that name afterwards.
        EXPECT_EQ(known->m_Name, CName::Find("Int"));
        known->Destroy();
        EXPECT_STREQ(CName("Int").c_str(), "Int");
        CObject::ReleaseDestroyedObjects();
    }
    GNames = real;
}
