// Damaged input never crashes and never reads outside its buffer: thousands of truncated and
// bit-flipped copies of valid documents (fixed seed) go through the XML and the binary readers.
// Run it under AddressSanitizer (SKEINLY_SANITIZE=ON) to catch out-of-bounds reads.
#include "ReflectionTestSupport.h"

#include "files/MemoryWriter.h"
#include "reflection/ObjectReferencesMapper.h"
#include "reflection/XMLSerialization.h"

#include <rapidxml/rapidxml.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace
{
// One object saved two ways, as XML text and as binary bytes, together with the class the readers
// are asked to produce.
struct SDocument
{
    std::string xml;
    std::vector<unsigned char> binary;
    CClass* cls;
};

// Saves the object to an XML tree and keeps its text. It then converts the first child of the
// serialization element, which is the object element, to binary. The unique_ptr deletes the writer
// returned by XMLToBinary once its bytes are copied. The code expects ObjectToXML to have written
// that element and its child.
SDocument MakeDocument(CObject* object)
{
    SDocument document;
    rapidxml::xml_document<char> tree;
    ObjectToXML(object, tree);
    document.xml = XMLToString(tree);
    std::unique_ptr<CMemoryWriter> writer(XMLToBinary(tree.first_node("serialization")->first_node(), nullptr));
    auto* data = static_cast<const unsigned char*>(writer->GetData());
    document.binary.assign(data, data + writer->GetSize());
    document.cls = object->GetClass();
    return document;
}

// Feeds damaged copies to every reader and counts them. The generator is seeded from the
// constructor argument, so the same copies are made on every run.
class CDamagedInput
{
public:
    explicit CDamagedInput(unsigned seed) : m_Random(seed) {}

    // Every reader on one damaged copy; whatever they make is destroyed again.
    void Feed(const SDocument& source, const std::string& xml, const std::vector<unsigned char>& binary)
    {
        // Any object a reader builds from damaged input is destroyed at once; only the count of
        // successful loads is kept.
        if (CObject* object = ObjectFromXML(xml, source.cls, "damaged"))
        {
            ++m_Loaded;
            object->Destroy();
        }
        // An exactly sized heap copy, so any read past the end is caught.
        std::unique_ptr<unsigned char[]> bytes(new unsigned char[binary.size() + (binary.empty() ? 1 : 0)]);
        std::copy(binary.begin(), binary.end(), bytes.get());
        // The size handed to the readers is the real length, never counting the extra byte
        // allocated for empty input.
        unsigned size = unsigned(binary.size());
        CObjectReferencesMapper mapper;
        // References met while reading binary are collected in the mapper. They are resolved only
        // for an object that loaded, before it is destroyed, and the mapper is reset either way.
        if (CObject* object = ObjectFromBinary(bytes.get(), size, source.cls, &mapper))
        {
            ++m_Loaded;
            mapper.Resolve();
            object->Destroy();
        }
        mapper.Reset();
        // The results of the dump and the XML conversion are thrown away; these calls only have to
        // run to the end on damaged bytes.
        BinaryToText(bytes.get(), size, source.cls);
        rapidxml::xml_document<char> tree;
        auto* root = tree.allocate_node(rapidxml::node_element, "serialization");
        tree.append_node(root);
        BinaryToXML(bytes.get(), size, source.cls, root);
        XMLToString(tree);
        // Destroyed objects are released after every input so they do not pile up; the test checks
        // at the end that none is left waiting.
        CObject::ReleaseDestroyedObjects();
        ++m_Inputs;
    }

    // Feeds every prefix length from 0 to one less than the longer form; once a length passes the
    // shorter form, that form is fed whole. For example, with 900 bytes of XML and 300 of binary,
    // lengths 0 to 899 are fed and the last 600 inputs carry the full binary.
    void Truncations(const SDocument& source)
    {
        size_t longest = std::max(source.xml.size(), source.binary.size());
        for (size_t length = 0; length < longest; ++length)
            Feed(source, source.xml.substr(0, std::min(length, source.xml.size())),
                 std::vector<unsigned char>(source.binary.begin(),
                                            source.binary.begin() + std::min(length, source.binary.size())));
    }

    // Each copy gets one to three rounds. Each round flips one random bit in one random byte of
    // the XML and, independently, one in the binary. Both forms must be non-empty, since positions
    // are taken modulo their sizes.
    void BitFlips(const SDocument& source, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            std::string xml = source.xml;
            std::vector<unsigned char> binary = source.binary;
            int flips = 1 + int(m_Random() % 3);
            for (int f = 0; f < flips; ++f)
            {
                xml[m_Random() % xml.size()] ^= char(1u << (m_Random() % 8));
                binary[m_Random() % binary.size()] ^= (unsigned char)(1u << (m_Random() % 8));
            }
            Feed(source, xml, binary);
        }
    }

    int Inputs() const { return m_Inputs; }
    int Loaded() const { return m_Loaded; }

private:
    std::mt19937 m_Random;
    int m_Inputs = 0;
    int m_Loaded = 0;
};
} // namespace

TEST(Robustness, TruncatedAndBitFlippedDocuments)
{
    CTestQuietItem::GetStaticClass();
    CTestLeafNode::GetStaticClass();
    CTestNodeBridge bridge;
    CTestNode* prototype = CObject::CreateObject<CTestNode>();
    prototype->m_Size = 5;
    // The prototype registered as "acorn" lets the tree hold a template instance, so the documents
    // also carry the template path.
    bridge.AddTemplate("acorn", prototype);

    CTestThing* thing = MakeRichThing();
    CTestNode* tree = CObject::CreateObject<CTestNode>();
    tree->m_Name = CName("Tree");
    for (int i = 0; i < 3; ++i)
    {
        CTestNode* branch = CObject::CreateObject<CTestNode>();
        branch->m_Name = CName("Branch" + std::to_string(i));
        tree->AddChild(branch);
        CTestLeafNode* leaf = CObject::CreateObject<CTestLeafNode>();
        leaf->m_Weight = float(i);
        branch->AddChild(leaf);
        // m_Target points at a node that the branch also holds as a child, so the documents
        // contain references as well as owned objects.
        branch->m_Target = leaf;
    }
    tree->AddChild(static_cast<CTestNode*>(bridge.CreateTemplateInstance(CName("acorn"))));
    // Both documents are taken before their sources are destroyed; from then on only their text
    // and bytes are used.
    const SDocument documents[] = {MakeDocument(thing), MakeDocument(tree)};
    thing->Destroy();
    tree->Destroy();
    CObject::ReleaseDestroyedObjects();

    // The open-file count is saved so it can be compared at the end. The global serialization
    // version is saved so it can be restored after the damaged documents have been read, and no
    // value they left reaches later tests.
    int openFiles = IFile::s_OpenedFiles;
    unsigned short version = CObject::s_CurObjSerializationVer;
    CDamagedInput input(0x5EED);
    CLogCapture log;
    for (const SDocument& document : documents)
    {
        input.Truncations(document);
        input.BitFlips(document, 2500);
    }
    CObject::s_CurObjSerializationVer = version;

    // Each document gives one input per truncation length plus 2500 flipped copies, so two
    // documents give more than 5000 inputs.
    EXPECT_GT(input.Inputs(), 5000);
    EXPECT_GT(input.Loaded(), 1000) << "most single flips still load";
    EXPECT_FALSE(log.Lines(LOG_Reflection).empty());
    EXPECT_EQ(IFile::s_OpenedFiles, openFiles) << "every stream was closed";
    EXPECT_TRUE(CObject::s_ObjectsToDestroy.empty());
}

TEST(Robustness, DeepNestingIsCutNotOverflowed)
{
    CTestNodeBridge bridge;
    CTestNode::GetStaticClass();

    // Far deeper than the parser may recurse: refused before parsing.
    std::string tower = "<serialization version=\"3\">";
    // The root element plus 100000 unclosed <a> elements make the 100001 levels the message
    // reports against the limit of 2000.
    for (int i = 0; i < 100000; ++i)
        tower += "<a>";
    {
        CLogCapture log;
        EXPECT_EQ(ObjectFromXML(tower, CTestNode::GetStaticClass(), "tower"), nullptr);
        EXPECT_TRUE(log.HasLine(LOG_Reflection, "XML error in 'tower': elements nested 100001 levels deep (at most 2000)"));
    }

    // A node chain 300 levels deep parses, and loads down to the nesting limit.
    std::string chain = "<serialization version=\"3\">";
    // Each level opens three elements, object, property and item, so 300 levels come to 901
    // elements with the root. That is within the parser's limit but deeper than the loader's limit
    // of 200 levels.
    for (int i = 1; i <= 300; ++i)
        chain += "<object index=\"" + std::to_string(i) +
                 "\" class=\"CTestNode\" template=\"\"><property name=\"Children\"><item>";
    for (int i = 0; i < 300; ++i)
        chain += "</item></property></object>";
    chain += "</serialization>";
    CLogCapture log;
    auto* root = static_cast<CTestNode*>(ObjectFromXML(chain, CTestNode::GetStaticClass(), "chain"));
    ASSERT_NE(root, nullptr);
    int depth = 0;
    // Follows m_Children down from the root and counts the nodes. The load is cut somewhere along
    // the chain, so only a range is checked.
    for (CTestNode* node = root; node; node = node->m_Children)
        ++depth;
    EXPECT_GT(depth, 150);
    EXPECT_LT(depth, 300);
    EXPECT_TRUE(log.HasLine(LOG_Reflection, "XML of 'CTestNode' nested deeper than 200 levels, skipped"));
    root->Destroy();
    CObject::ReleaseDestroyedObjects();
}
