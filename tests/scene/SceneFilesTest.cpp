// Scene archives: saving through the engine and loading back, the scene cache, the unpacked layout
// read through packs, and damaged archives that load what they can.
#include "SceneTestSupport.h"

#include "files/FilePackLinked.h"
#include "scene/Scene.h"
#include "tests/support/ArchiveEntries.h"

namespace
{
using SceneFilesTest = SceneFixture;

// Returns the names of root's direct children in sibling order. In every load below the list
// begins with "_DefaultCamera", followed by the loaded entities in the order they were placed
// under the root.
std::vector<std::string> TopLevelNames(CNode* root)
{
    std::vector<std::string> names;
    for (CNode* child = root->GetChildren(); child; child = child->GetNextSibling())
        names.push_back(child->GetName().c_str());
    return names;
}
} // namespace

TEST_F(SceneFilesTest, SavedSceneLoadsBackWithTreePropertiesAndReferences)
{
    // Two top-level entities with subtrees, a reference across entities, transforms and world settings.
    CProbeNode* tree = Probe("Tree");
    tree->m_Value = 7;
    tree->m_Layer = 3;
    // 1 | 4 gives 5, which is the Back2D and Main3D bits that the environment registers. The
    // loaded value is compared with 5 further down.
    tree->m_RenderPasses = 1 | 4;
    tree->m_QuillScript = "[ON_INIT]\nWait:1\n";
    CTransform* t = tree->CreateTransform();
    t->SetPosition(Vector3(1.5f, -2.25f, 0.5f));
    t->SetRotation(Vector3(0, 0, 30));
    t->SetFlags(TF_IgnoreParentRotation);
    CProbeNode* branch = Probe("Branch", tree);
    CProbeNode* leaf = Make<CProbeLeaf>("Leaf", branch);
    leaf->m_Size = 0.25f;
    CProbeNode* bird = Probe("Bird");
    bird->m_Peer = leaf;
    CProbeNode* runtime = Probe("Runtime");
    // NF_Dynamic keeps this node out of the save. That is why the archive expectation below lists
    // only Tree and Bird.
    runtime->SetFlag(CNode::NF_Dynamic);
    for (CNode* node : {(CNode*)tree, (CNode*)bird, (CNode*)runtime})
        World()->AddNodeToRoot(node);
    World()->m_Music = "forest";
    World()->m_ClearColor = Color(0.25f, 0.5f, 0.75f, 1.0f);
    World()->m_Fog.m_Enabled = true;
    World()->m_LightmapMultiplier = LM_Mul_x4;
    Tick();
    // The camera is moved after the frame has run. Save takes the world's view position from the
    // camera, so the loaded m_ViewPosition must come out as (0, 1, 20).
    World()->GetDefaultCamera()->GetTransform()->SetPosition(Vector3(0, 1, 20));

    ASSERT_TRUE(World()->Save("orchard"));
    const std::string archive = DataPath("scenes/orchard.zip");
    // The entity entries come first, one per saved top-level node and named after it, then one
    // Scene.CWorld entry holding the world's own settings.
    EXPECT_EQ(ArchiveEntries(archive), (std::vector<std::string>{"Tree.CEntity", "Bird.CEntity", "Scene.CWorld"}))
        << "dynamic nodes and the camera are not saved";

    // Clear empties the scene, so everything checked below must come from the loaded archive.
    World()->Clear();
    World()->Load("orchard");
    EXPECT_EQ(World()->GetName(), "orchard");
    EXPECT_EQ(TopLevelNames(Root()), (std::vector<std::string>{"_DefaultCamera", "Tree", "Bird"}));
    auto* loadedTree = Cast<CProbeNode>(Root()->FindChildByName("Tree"));
    ASSERT_NE(loadedTree, nullptr);
    EXPECT_EQ(loadedTree->m_Value, 7);
    EXPECT_EQ(loadedTree->GetLayer(), 3);
    EXPECT_EQ(loadedTree->m_RenderPasses, 5);
    EXPECT_EQ(loadedTree->m_QuillScript, "[ON_INIT]\nWait:1\n");
    ASSERT_NE(loadedTree->GetTransform(), nullptr);
    EXPECT_EQ(loadedTree->GetTransform()->GetOwner(), loadedTree);
    EXPECT_EQ(loadedTree->GetTransform()->GetPosition(), Vector3(1.5f, -2.25f, 0.5f));
    EXPECT_EQ(loadedTree->GetTransform()->GetFlags(), TF_IgnoreParentRotation);
    // Tree sits directly under the root, so its world position equals its local one. This only
    // holds if the world matrix is computed during the load.
    EXPECT_EQ(loadedTree->GetTransform()->GetWorldPosition(), Vector3(1.5f, -2.25f, 0.5f)) << "placed on load";
    auto* loadedLeaf = Cast<CProbeNode>(loadedTree->FindChildByPath("Branch.Leaf"));
    ASSERT_NE(loadedLeaf, nullptr);
    EXPECT_STREQ(loadedLeaf->GetClass()->GetName().c_str(), "CProbeLeaf");
    EXPECT_EQ(loadedLeaf->m_Size, 0.25f);
    auto* loadedBird = Cast<CProbeNode>(Root()->FindChildByName("Bird"));
    ASSERT_NE(loadedBird, nullptr);
    // Before saving, m_Peer pointed into another entity's subtree. After loading it must point at
    // the newly created leaf, not the released original.
    EXPECT_EQ(loadedBird->m_Peer, loadedLeaf) << "references between entities resolve";
    EXPECT_EQ(World()->m_Music, "forest");
    EXPECT_EQ(World()->m_ClearColor, Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_TRUE(World()->m_Fog.m_Enabled);
    EXPECT_EQ(World()->m_LightmapMultiplier, LM_Mul_x4);
    EXPECT_EQ(World()->m_ViewPosition, Vector3(0, 1, 20)) << "the view is taken from the camera when saving";
    EXPECT_EQ(World()->GetDefaultCamera()->GetTransform()->GetPosition(), Vector3(0, 1, 20));
    EXPECT_GT(m_Renderer.m_PassUpdates, 0);
    EXPECT_GE(World()->GetLoadDuration(), 0.0f);
}

// Saving renames duplicate top-level nodes inside the live scene itself, which is why the names
// are read from Root() right after Save.
TEST_F(SceneFilesTest, DuplicateTopLevelNamesAreNumberedWhenSaved)
{
    for (const char* name : {"Rock", "Rock", "rock", "Stone"})
        World()->AddNodeToRoot(Probe(name));
    Tick();
    ASSERT_TRUE(World()->Save("quarry"));
    std::vector<std::string> names = TopLevelNames(Root());
    // Five entries: the default camera plus the four probes.
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[1], "Rock");
    EXPECT_NE(names[2], "Rock");
    EXPECT_EQ(names[2].compare(0, 4, "Rock"), 0);
    // "rock" clashes with "Rock" even though the strings differ. It keeps its prefix but gets a
    // new name, just like the second "Rock".
    EXPECT_NE(names[3], "rock") << "names that differ only in case would share an archive entry";
    EXPECT_EQ(names[3].compare(0, 4, "rock"), 0);

    World()->Load("quarry");
    // All five come back, so the renaming left every entity with its own archive entry.
    EXPECT_EQ(Root()->GetNumChildren(), 5u) << "every node came back";
}

TEST_F(SceneFilesTest, LoadedScenesAreCachedUntilTheCacheIsCleared)
{
    // notes.txt matches neither entry kind, so it is skipped. m_EntityData therefore holds exactly
    // one entity.
    WriteSceneArchive("meadow", {{"Scene.CWorld", Document(NodeXML("CWorld", 1, Prop("Music", "one")))},
                                 {"A.CEntity", Document(NodeXML("CProbeNode", 2, Prop("Name", "A")))},
                                 {"notes.txt", "not a document"}});
    World()->Load("meadow");
    EXPECT_EQ(TopLevelNames(Root()), (std::vector<std::string>{"_DefaultCamera", "A"}));
    CScene* cached = World()->GetCurrentScene();
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->m_EntityData.size(), 1u) << "other entries are ignored";

    // A changed archive is not seen while the scene is cached.
    WriteSceneArchive("meadow", {{"Scene.CWorld", Document(NodeXML("CWorld", 1, Prop("Music", "two")))},
                                 {"B.CEntity", Document(NodeXML("CProbeNode", 2, Prop("Name", "B")))}});
    // The archive on disk has changed, but the second Load returns the cached CScene pointer and
    // rebuilds from it. Music stays "one" and A, not B, is present.
    World()->Load("meadow");
    EXPECT_EQ(World()->GetCurrentScene(), cached);
    EXPECT_EQ(World()->m_Music, "one");
    EXPECT_NE(Root()->FindChildByName("A"), nullptr);

    // ClearSceneCache drops every cached scene, so the next Load reads meadow.zip again and sees
    // "two" and B.
    CWorld::ClearSceneCache();
    World()->Load("meadow");
    EXPECT_EQ(World()->m_Music, "two");
    EXPECT_NE(Root()->FindChildByName("B"), nullptr);

    // Saving replaces the cached copy of that scene, and keeps the previous archive as a backup.
    Root()->FindChildByName("B")->m_Name = "C";
    // Save writes the renamed node, replaces the cached copy of the scene, and keeps the previous
    // archive. The only earlier Save of meadow is this one, so exactly one meadow-*.zip backup is
    // expected.
    ASSERT_TRUE(World()->Save("meadow"));
    World()->Load("meadow");
    EXPECT_NE(Root()->FindChildByName("C"), nullptr);
    std::vector<std::string> backups;
    CFileManager::FindFilesOnDisk(DataPath("scenes/_Backup_"), "meadow-*.zip", backups, false);
    EXPECT_EQ(backups.size(), 1u);
}

TEST_F(SceneFilesTest, ScenesAreReadFromTheUnpackedFolderWhenPacksAreMounted)
{
    // The cooked layout: every archive unpacked to data/scenes/<scene>/<entry> inside a linked pack.
    const std::string pack = m_Folder.Path("data.pack");
    {
        // The linked pack is built inside its own scope and closed there, so the file is complete
        // before RegisterPack opens it.
        CFilePackLinked linked;
        ASSERT_TRUE(linked.New(pack));
        auto add = [&](const std::string& name, const std::string& text) {
            std::unique_ptr<IFile> writer(linked.CreateFileWriter(name));
            // Serialize takes a mutable pointer, hence the const_cast. Each entry is then flagged
            // FF_Compressed.
            writer->Serialize(const_cast<char*>(text.data()), unsigned(text.size()));
            writer->SetFlags(writer->GetFlags() | IFile::FF_Compressed);
        };
        add("data/scenes/packed/Scene.CWorld", Document(NodeXML("CWorld", 1, Prop("Music", "packed"))));
        add("data/scenes/packed/Oak.CEntity", Document(NodeXML("CProbeNode", 2, Prop("Name", "Oak"))));
        add("data/scenes/packed/Elm.CEntity", Document(NodeXML("CProbeNode", 3, Prop("Name", "Elm"))));
        // Pine lives under a different scene folder. Loading "packed" must not pick it up.
        add("data/scenes/other/Pine.CEntity", Document(NodeXML("CProbeNode", 4, Prop("Name", "Pine"))));
        ASSERT_TRUE(linked.Close());
    }
    ASSERT_TRUE(GFileManager->RegisterPack(pack));
    // With the pack registered and the data directory set to "data/", Load("packed") finds its
    // entries under data/scenes/packed/.
    GFileManager->SetDataDirectory("data/");
    World()->Load("packed");
    EXPECT_EQ(World()->m_Music, "packed");
    EXPECT_NE(Root()->FindChildByName("Oak"), nullptr);
    EXPECT_NE(Root()->FindChildByName("Elm"), nullptr);
    EXPECT_EQ(Root()->FindChildByName("Pine"), nullptr);
    // Unmounting keeps the pack from serving files to anything that runs after this test.
    GFileManager->UnregisterPacks();
}

TEST_F(SceneFilesTest, DamagedArchivesLoadWhatTheyCan)
{
    const std::string good = NodeXML("CProbeNode", 10, Prop("Name", "Good") + Prop("Value", "5"));
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
        // Compared against the top-level names after the leading "_DefaultCamera" entry.
        std::vector<std::string> expected; // top-level names after the camera
        // An empty string skips the log check for that case.
        std::string logged;                // a part of a line that must be logged
    };
    // In the fourth case, the alien child and the CWorld child are dropped while both probe
    // children stay. The block after the loop checks this on the node itself.
    const Case cases[] = {
        {"malformed XML in one entity",
         {{"Bad.CEntity", Document("<object index=\"2\" class=\"CProbeNode\"><property name=\"Name\">Bad")},
          {"Good.CEntity", Document(good)}},
         {"Good"},
         "XML error"},
        {"an entity of an unknown class",
         {{"Alien.CEntity", Document(NodeXML("CAlienNode", 2, Prop("Name", "Alien")))},
          {"Good.CEntity", Document(good)}},
         {"Good"},
         "unknown class"},
        {"an entity that is no node",
         {{"World.CEntity", Document(NodeXML("CWorld", 2, ""))}, {"Good.CEntity", Document(good)}},
         {"Good"},
         "is not a 'CNode'"},
        {"a child of an unknown class keeps its siblings",
         {{"Parent.CEntity",
           Document(NodeXML("CProbeNode", 2, Prop("Name", "Parent"),
                            "<item>" + NodeXML("CAlienNode", 3, Prop("Name", "Alien")) + "</item><item>" +
                                NodeXML("CProbeNode", 4, Prop("Name", "Kept")) + "</item><item>" +
                                NodeXML("CWorld", 5, "") + "</item><item>" +
                                NodeXML("CProbeNode", 6, Prop("Name", "AlsoKept")) + "</item>"))}},
         {"Parent"},
         "left out"},
        {"a reference to a missing object and an unknown property",
         {{"Good.CEntity", Document(NodeXML("CProbeNode", 2,
                                            Prop("Name", "Good") + Prop("Bogus", "1") +
                                                "<property name=\"Peer\"><object index=\"99\" class=\"CNode\" "
                                                "reference=\"true\"/></property>"))}},
         {"Good"},
         ""},
        {"two entities with the same name both load",
         {{"Twin.CEntity", Document(NodeXML("CProbeNode", 2, Prop("Name", "Twin")))},
          {"Twin2.CEntity", Document(NodeXML("CProbeNode", 3, Prop("Name", "Twin")))}},
         {"Twin", "Twin"},
         ""},
        {"a world document of the wrong class",
         {{"Scene.CWorld", Document(NodeXML("CProbeNode", 1, ""))}, {"Good.CEntity", Document(good)}},
         {"Good"},
         "is not a 'CWorld'"},
        {"an empty document", {{"Empty.CEntity", ""}, {"Good.CEntity", Document(good)}}, {"Good"}, "holds no object"},
        {"an entity naming a missing template",
         {{"Made.CEntity",
           Document("<object index=\"2\" class=\"CProbeNode\" template=\"NoSuchTemplate\">" + Prop("Name", "Made") +
                    "</object>")}},
         {"Made"},
         "Template 'NoSuchTemplate' not found"},
    };
    // Each case gets its own archive name (broken0, broken1, ...). A scene loaded by an earlier
    // case is cached, so reusing a name would never read the new entries.
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string name = "broken" + std::to_string(n++);
        WriteSceneArchive(name, c.entries);
        // The log is cleared before each load, so Contains only sees lines written by this load.
        m_Log.Clear();
        World()->Load(name);
        std::vector<std::string> names = TopLevelNames(Root());
        ASSERT_FALSE(names.empty()) << c.what;
        EXPECT_EQ(names[0], "_DefaultCamera") << c.what;
        EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.end()), c.expected) << c.what;
        if (!c.logged.empty())
        {
            EXPECT_TRUE(m_Log.Contains(c.logged)) << c.what;
        }
        Tick();
    }

    // What survived of the damaged child list.
    WriteSceneArchive("kept", cases[3].entries);
    World()->Load("kept");
    CNode* parent = Root()->FindChildByName("Parent");
    ASSERT_NE(parent, nullptr);
    std::vector<std::string> children;
    for (CNode* child = parent->GetChildren(); child; child = child->GetNextSibling())
        children.push_back(child->GetName().c_str());
    EXPECT_EQ(children, (std::vector<std::string>{"Kept", "AlsoKept"}));
    // Across all cases, only the missing-template case writes to the console, and it writes
    // exactly this one line.
    EXPECT_EQ(m_Console.m_Lines, (std::vector<std::string>{"Template not found: NoSuchTemplate"}));
}

TEST_F(SceneFilesTest, ArchivesThatCannotBeOpenedLoadEmpty)
{
    WriteFile(DataPath("scenes/garbage.zip"), "this is no zip archive");
    for (const char* name : {"garbage", "does_not_exist", "../outside"})
    {
        m_Log.Clear();
        // A leftover node is added before each load. An empty result then shows that a failed load
        // still clears the scene.
        World()->AddNodeToRoot(Probe("Leftover"));
        World()->Load(name);
        EXPECT_EQ(TopLevelNames(Root()), (std::vector<std::string>{"_DefaultCamera"})) << name;
        EXPECT_TRUE(m_Log.Contains("cannot be opened")) << name;
        // The failure is cached too: the archive is not tried again.
        m_Log.Clear();
        // The failed load is cached as well, so no second "cannot be opened" line appears.
        World()->Load(name);
        EXPECT_FALSE(m_Log.Contains("cannot be opened")) << name;
    }
    // Save rejects a name that walks out of the data folder and returns false.
    EXPECT_FALSE(World()->Save("../outside")) << "a name leaving the data folder is refused";
}

TEST_F(SceneFilesTest, AnEntityThatWouldFillTheNamesTableIsLeftOut)
{
    // A copy keeps every index; the process's own table stays as it was.
    CNamesMap names(*GNames);
    // GNames is pointed at a copy for the duration of the test, so the 70000 names cannot change
    // the process's own table. The real pointer is put back at the end.
    CNamesMap* real = GNames;
    GNames = &names;
    std::string children;
    // Each child gets a distinct name "Crowd<i>". This is more names than the loader lets the Huge
    // entity add.
    for (int i = 0; i < 70000; ++i)
        children += NodeXML("CNode", i + 2, Prop("Name", "Crowd" + std::to_string(i)));
    WriteSceneArchive("crowded", {{"Scene.CWorld", Document(NodeXML("CWorld", 1, Prop("Music", "calm")))},
                                  {"Huge.CEntity", Document(NodeXML("CProbeNode", 1, Prop("Name", "Huge"), children))},
                                  {"Small.CEntity", Document(NodeXML("CProbeNode", 1, Prop("Name", "Small")))}});
    const unsigned count = names.GetCount();
    World()->Load("crowded");
    EXPECT_EQ(Root()->FindChildByName("Huge"), nullptr);
    EXPECT_NE(Root()->FindChildByName("Small"), nullptr);
    EXPECT_EQ(World()->m_Music, "calm");
    EXPECT_TRUE(m_Log.Contains("crowded:Huge.CEntity' refused"));
    // The refused entity entered none of its names. The allowance of two covers names that the
    // other two documents may add.
    EXPECT_LE(names.GetCount(), count + 2) << "the refused entity entered none of its names";
    GNames = real;
}
