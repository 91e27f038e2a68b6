// Sub-scenes: another scene's entities as children, references among them, what is saved, and
// scenes that include themselves.
#include "SceneTestSupport.h"

#include "files/FilePackZip.h"
#include "scene/SubSceneNode.h"

namespace
{
using SubSceneTest = SceneFixture;

// Records, at the moment it is initialized, whether the world's sort-needed flag is set. This
// shows whether a sub-scene initialized earlier in the same batch raised the flag even though it
// ended up with no content.
class CSortWitness : public CNode
{
    VESK_DECLARE_CLASS(CSortWitness, CNode)
public:
    void OnInitialize() override
    {
        CNode::OnInitialize();
        // Read after the base initialization and captured once. Later changes to the flag are not
        // seen.
        m_SawSortNeeded = GetWorld()->IsSortNeeded();
    }
    bool m_SawSortNeeded = false;
};
VESK_IMPLEMENT_CLASS(CSortWitness, 0)

CSubSceneNode* MakeSubScene(const std::string& name, const std::string& scene)
{
    // Returns a sub-scene that is not yet attached. The caller must add it to the root or a parent
    // before InitializeNodes will fill it.
    auto* node = CObject::CreateObject<CSubSceneNode>();
    node->m_Name = name;
    node->m_Scene = scene;
    return node;
}
} // namespace

TEST_F(SubSceneTest, EntitiesOfTheSceneBecomeChildrenThatAreNotSaved)
{
    // The archive holds a world document whose Music must not be applied, plus two entities. Bee's
    // Peer refers to Bush through object index 2, so the reference must resolve among the entities
    // of this one load.
    WriteSceneArchive("level_a1",
                      {{"Scene.CWorld", Document(NodeXML("CWorld", 1, Prop("Music", "not applied")))},
                       {"Bush.CEntity", Document(NodeXML("CProbeNode", 2, Prop("Name", "Bush")))},
                       {"Bee.CEntity", Document(NodeXML("CProbeNode", 3,
                                                        Prop("Name", "Bee") + "<property name=\"Peer\"><object "
                                                                              "index=\"2\" class=\"CNode\" "
                                                                              "reference=\"true\"/></property>"))}});
    // The fake system services remap the name "level" to "level_a1". The sub-scene's Scene value
    // therefore goes through remapping before an archive is opened.
    m_System.m_Remap.emplace_back("level", "level_a1");
    CSubSceneNode* level = MakeSubScene("Level", "level");
    // This child exists before the sub-scene initializes. The expected order Authored, Bush, Bee
    // shows that loaded entities are appended after existing children.
    Probe("Authored", level);
    World()->AddNodeToRoot(level);
    // A single pass both fills the sub-scene and initializes what it loaded, which the IsAttached
    // check below relies on.
    World()->InitializeNodes();

    std::vector<std::string> children;
    for (CNode* child = level->GetChildren(); child; child = child->GetNextSibling())
        children.push_back(child->GetName().c_str());
    EXPECT_EQ(children, (std::vector<std::string>{"Authored", "Bush", "Bee"}));
    auto* bush = Cast<CProbeNode>(level->FindChildByName("Bush"));
    auto* bee = Cast<CProbeNode>(level->FindChildByName("Bee"));
    ASSERT_NE(bush, nullptr);
    ASSERT_NE(bee, nullptr);
    EXPECT_EQ(bee->m_Peer, bush) << "references among the entities resolve";
    // This flag on loaded entities is what keeps Bush out of the outer save checked below.
    EXPECT_TRUE(bush->HasFlag(CNode::NF_NotSaveable));
    EXPECT_TRUE(bush->IsAttached()) << "initialized in the same pass";
    EXPECT_TRUE(World()->m_Music.empty()) << "the sub-scene's world document is not applied";
    EXPECT_TRUE(level->HasFlag(CNode::NF_InTickList));

    // Writes data/scenes/outer.zip. The sub-scene's entry is named after the node,
    // "Level.CEntity".
    ASSERT_TRUE(World()->Save("outer"));
    CFilePackZip archive;
    ASSERT_TRUE(archive.Open(DataPath("scenes/outer.zip")));
    std::unique_ptr<IFile> entry(archive.CreateFileReader("Level.CEntity"));
    ASSERT_NE(entry, nullptr);
    // Sized from the entry so the whole XML text can be searched as a string.
    std::string text(entry->GetSize(), '\0');
    entry->Serialize(text.data(), unsigned(text.size()));
    archive.Close();
    EXPECT_NE(text.find("Authored"), std::string::npos);
    EXPECT_EQ(text.find("Bush"), std::string::npos) << "the sub-scene's content is not saved with it";

    // The saved entry holds only Authored, so three children after reloading mean level_a1 was
    // loaded again: Authored plus Bush and Bee.
    World()->Load("outer");
    CNode* reloaded = Root()->FindChildByName("Level");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetNumChildren(), 3u) << "the sub-scene fills itself again";

    // Baseline taken first, because earlier loads may already have made release requests.
    const int requests = m_System.m_ReleaseRequests;
    reloaded->Destroy();
    // Destroyed objects are released inside the fixture's frame, so the count is only checked
    // after a Tick.
    Tick();
    EXPECT_EQ(m_System.m_ReleaseRequests, requests + 1) << "released resources of the sub-scene are asked for";
}

TEST_F(SubSceneTest, EmptyMissingAndSelfIncludingScenes)
{
    // A world document with no entities. "missing" below has no archive at all. Both must give an
    // empty sub-scene.
    WriteSceneArchive("empty", {{"Scene.CWorld", Document(NodeXML("CWorld", 1, ""))}});
    // "loop" holds a sub-scene of itself; "ping" and "pong" hold each other.
    WriteSceneArchive("loop", {{"Sub.CEntity", Document(NodeXML("CSubSceneNode", 1, Prop("Name", "Sub") +
                                                                                      Prop("Scene", "loop")))}});
    WriteSceneArchive("ping", {{"Sub.CEntity", Document(NodeXML("CSubSceneNode", 1, Prop("Name", "Pong") +
                                                                                      Prop("Scene", "pong")))}});
    WriteSceneArchive("pong", {{"Sub.CEntity", Document(NodeXML("CSubSceneNode", 1, Prop("Name", "Ping") +
                                                                                      Prop("Scene", "ping")))}});

    for (const char* scene : {"empty", "missing"})
    {
        // Flushes pending initializations so the sort flag starts clear. The ASSERT checks that
        // precondition for each scene.
        World()->InitializeNodes();
        ASSERT_FALSE(World()->IsSortNeeded());
        CSubSceneNode* node = MakeSubScene(scene, scene);
        World()->AddNodeToRoot(node);
        // Initialized after the sub-scene in the same batch, it sees the flag the sub-scene set.
        CSortWitness* witness = CObject::CreateObject<CSortWitness>();
        World()->AddNodeToRoot(witness);
        // The sub-scene was added before the witness, so it initializes first in this batch.
        World()->InitializeNodes();
        EXPECT_EQ(node->GetNumChildren(), 0u) << scene;
        EXPECT_TRUE(witness->m_SawSortNeeded) << scene;
        node->Destroy();
        witness->Destroy();
        // Releases the destroyed pair so the next iteration starts from a clean root.
        Tick();
    }

    // The inner Sub names the scene that is already being loaded. It stays empty and a log line is
    // written.
    World()->Load("loop");
    CNode* sub = Root()->FindChildByName("Sub");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetNumChildren(), 0u);
    EXPECT_TRUE(m_Log.Contains("includes itself"));

    // ping yields Pong, which loads pong. pong holds Ping, which names ping, already in the chain
    // of loads. So Pong has one child, and that child is empty.
    World()->Load("ping");
    CNode* pong = Root()->FindChildByName("Pong");
    ASSERT_NE(pong, nullptr);
    ASSERT_EQ(pong->GetNumChildren(), 1u) << "pong's content, whose sub-scene is ping again";
    EXPECT_EQ(pong->GetChildren()->GetNumChildren(), 0u);
}

namespace
{
// Nodes in the subtree of `node`, itself included.
size_t CountNodes(const CNode* node)
{
    // Counts the node itself, then recurses into each child. Recursion depth equals tree depth.
    size_t count = 1;
    for (const CNode* child = node->GetChildren(); child; child = child->GetNextSibling())
        count += CountNodes(child);
    return count;
}

// The sub-scene holding "<scene>" as the only entity of a scene document.
std::string SubSceneEntity(const std::string& name, const std::string& scene)
{
    // Index 1, because this sub-scene is the only object in the document.
    return Document(NodeXML("CSubSceneNode", 1, Prop("Name", name) + Prop("Scene", scene)));
}
} // namespace

TEST_F(SubSceneTest, OtherSpellingsOfTheSameSceneAreSeenAsTheSame)
{
    // Each scene holds two sub-scenes of itself under different spellings, which used to nest
    // alternately without end.
    const struct
    {
        const char* first;
        const char* second;
    } spellings[] = {
        {"./self", "self"},      {"././self", "./self"}, {"SELF", "Self"},          {".\\self", "self"},
        {".//self", "./self"},   {"sub/../self", "self"}, {"./Sub\\Inner", "sub/inner"},
    };
    for (const auto& row : spellings)
    {
        // Labels any failure with the pair of spellings being tried.
        SCOPED_TRACE(std::string(row.first) + " / " + row.second);
        // "sub/inner" lives in a folder of its own; its sub-scenes name it.
        const bool inner = std::string(row.first).find("nner") != std::string::npos;
        const std::string scene = inner ? "sub/inner" : "self";
        // A and B name the scene they are in, under two spellings. Unless both spellings resolve
        // to the same scene, A loads B, which loads A, and so on.
        WriteSceneArchive(scene, {{"A.CEntity", SubSceneEntity("A", row.first)},
                                  {"B.CEntity", SubSceneEntity("B", row.second)}});
        // Each row rewrites an archive under the same name, so the cache is cleared to force a
        // fresh read.
        CWorld::ClearSceneCache();
        // Cleared so the "includes itself" check belongs to this row only.
        m_Log.Clear();
        World()->Load(scene);
        size_t total = CountNodes(Root());
        // A few nodes at most: root, A and B. Any nesting through the other spelling would push
        // the count up.
        EXPECT_LT(total, 10u);
        for (const char* name : {"A", "B"})
        {
            CNode* sub = Root()->FindChildByName(name);
            ASSERT_NE(sub, nullptr) << name;
            EXPECT_EQ(sub->GetNumChildren(), 0u) << name << " holds the scene it is in";
        }
        EXPECT_TRUE(m_Log.Contains("includes itself"));
    }
}

TEST_F(SubSceneTest, NestingDepthAndNodeCountOfOneLoadAreBounded)
{
    // A chain of distinct scenes deeper than allowed: "chain0" holds "chain1" and so on.
    const int chain = int(CSubSceneNode::MaxNesting) + 4;
    for (int i = 0; i < chain; ++i)
        WriteSceneArchive("chain" + std::to_string(i),
                          {{"Next.CEntity", SubSceneEntity("Next", "chain" + std::to_string(i + 1))}});
    m_Log.Clear();
    World()->Load("chain0");
    int depth = 0;
    // Walks down first children and counts only sub-scene nodes. MaxNesting + 1 means the
    // outermost one plus MaxNesting nested levels.
    for (CNode* node = Root()->FindChildByName("Next"); node; node = node->GetChildren())
        depth += Cast<CSubSceneNode>(node) ? 1 : 0;
    // The innermost sub-scene is there but stays empty.
    EXPECT_EQ(depth, int(CSubSceneNode::MaxNesting) + 1);
    EXPECT_TRUE(m_Log.Contains("nested too deep"));

    // Distinct scenes that each hold many of the next one multiply: 12^5 nodes at the bottom.
    const int fan = 12;
    for (int level = 0; level < 5; ++level)
    {
        std::vector<std::pair<std::string, std::string>> entries;
        for (int i = 0; i < fan; ++i)
            entries.emplace_back("S" + std::to_string(i) + ".CEntity",
                                 SubSceneEntity("S" + std::to_string(i), "fan" + std::to_string(level + 1)));
        WriteSceneArchive("fan" + std::to_string(level), entries);
    }
    WriteSceneArchive("fan5", {{"Leaf.CEntity", Document(NodeXML("CProbeNode", 1, Prop("Name", "Leaf")))}});
    m_Log.Clear();
    World()->Load("fan0");
    const size_t total = CountNodes(Root());
    // Allows a slack of 64 nodes above the per-load bound.
    EXPECT_LE(total, size_t(CSubSceneNode::MaxNodesPerLoad) + 64);
    // More than half the bound survives, so loading stops at the bound instead of discarding what
    // was already made.
    EXPECT_GT(total, size_t(CSubSceneNode::MaxNodesPerLoad) / 2) << "content up to the bound is kept";
    EXPECT_EQ(m_Log.Count("too many nodes"), 1u) << "said once per load";

    // The bound is per load: the next load starts afresh.
    World()->Load("chain0");
    EXPECT_NE(Root()->FindChildByName("Next"), nullptr);
    EXPECT_EQ(Root()->FindChildByName("Next")->GetNumChildren(), 1u);
}
