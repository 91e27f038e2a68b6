// scenebuild: sources checked against the type registry, archives read back by the engine's loader.
#include "ToolsTestSupport.h"

#include "files/FileManager.h"
#include "game/web/WebLink.h"
#include "game/web/WebObject.h"
#include "physics/PhysicsJoint2DNode.h"
#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsShape2DCircle.h"
#include "physics/PhysicsWorld2D.h"
#include "reflection/RTTISystem.h"
#include "scene/Game.h"
#include "scene/Node.h"
#include "scene/Transform.h"
#include "tests/support/ArchiveEntries.h"
#include "scene/World.h"
#include "tools/common/ToolFiles.h"
#include "tools/scenebuild/SceneBuilder.h"

#include <memory>

namespace
{
using SceneBuildTest = ToolsFixture;

// Outcome of one in-process build: m_Built is true only when both parsing and writing succeed, and
// m_Report keeps the diagnostics text either way so failing assertions can print it.
struct SBuildResult
{
    bool m_Built = false;
    std::string m_Report;
};

// Every source is parsed under the name "test.scene", so each diagnostic is prefixed
// "test.scene:<line>", and the expected strings in the tests below depend on that prefix.
SBuildResult Build(const std::string& text, const std::string& output)
{
    CSceneBuilder builder("test.scene");
    SBuildResult result;
    // The && short-circuits, so Write runs only after a successful Parse; a source with errors
    // never reaches the writer, and no archive appears at `output`.
    result.m_Built = builder.Parse(text) && builder.Write(output);
    result.m_Report = builder.GetDiagnostics().Text();
    return result;
}

// A world that loads scenes from `root`/data, as the game does.
class CLoadedScene
{
public:
    // The file manager is made and installed as GFileManager before CGame is created, and GWorld
    // is used only after that, so the world loads `name` from the `data` folder under `root`.
    CLoadedScene(const fs::path& root, const std::string& name)
    {
        m_Files = std::make_unique<CFileManager>("data", root.string());
        GFileManager = m_Files.get();
        m_Game = std::make_unique<CGame>();
        GWorld->Load(name);
    }
    // Teardown runs in reverse order: first the game, then objects queued for destruction, then
    // the global pointer is cleared. The pointer is cleared in the body, before the m_Files member
    // is destroyed, so GFileManager is never left pointing at a freed manager.
    ~CLoadedScene()
    {
        m_Game.reset();
        CObject::ReleaseDestroyedObjects();
        GFileManager = nullptr;
    }

    // Paths are dot-separated from the root node, as in "Stage.Left.Tip"; callers check the result
    // against nullptr before using it.
    CNode* Find(const std::string& path) const { return GWorld->GetRootNode()->FindChildByPath(path); }

private:
    // Owned here and shared through GFileManager for as long as this object lives.
    std::unique_ptr<CFileManager> m_Files;
    std::unique_ptr<CGame> m_Game;
};
} // namespace

// For each bad source the build must fail, the report must name the line and the fault, and no
// archive may be left behind.
TEST_F(SceneBuildTest, BadSourcesFailWithTheLineAndWhatIsWrong)
{
    struct Case
    {
        const char* source;
        const char* expected; // the report holds "test.scene:<this>"
    };
    const Case cases[] = {
        {"CSpriteNod A", "1: unknown class \"CSpriteNod\""},
        {"CNode A Sise=1,1", "1: unknown property \"Sise\" of class CNode"},
        {"CNode A Transform.Positon=1,2,3", "1: unknown property \"Positon\" of structure CTransform"},
        {"CNode A Layer.X=1", "1: property \"Layer\" of class CNode holds a single value"},
        {"CNode A Transform.Position=1,x,3", "1: bad value \"x\" for property \"Y\": expected a number"},
        {"CNode A Transform.Position=1,2", "1: \"1,2\" is no Vector3: it takes 3 values (X,Y,Z)"},
        {"CNode A Layer=70000", "1: bad value \"70000\" for property \"Layer\": expected a 16-bit whole number"},
        {"CNode A Layer=2.5", "1: bad value \"2.5\" for property \"Layer\""},
        {"world ClearScreen=yes\nCNode A", "1: bad value \"yes\" for property \"ClearScreen\": expected true or false"},
        {"CNode A RenderPasses=Main3D,GUI2d", "1: \"GUI2d\" is no option of ERenderPasses"},
        {"world Fog.Mode=FM_Cubic\nCNode A", "1: \"FM_Cubic\" is no option of EFogMode"},
        {"world PhysicsWorld=CNode\nCNode A", "1: class CNode cannot be held by property \"PhysicsWorld\""},
        {"world PhysicsWorld.Gravity=0,1\nCNode A", "1: property \"PhysicsWorld\" of class CWorld holds no object"},
        {"CPhysicsBody2DNode B Shapes.1=CPhysicsShape2DCircle", "1: no element \"1\" in list \"Shapes\""},
        {"CNode A Transparency=0.5", "1: property \"Transparency\" is never saved"},
        {"CNode A Name=B", "1: the node's name comes right after its class"},
        {"CNode A Layer", "1: expected property=value, got \"Layer\""},
        {"CNode", "1: expected \"ClassName NodeName property=value ...\""},
        {"CWorld W", "1: class CWorld is no node class"},
        {"CNode A.B", "1: node name \"A.B\" may not contain"},
        {"CNode A QuillScript=\"Wait:1", "1: quoted value is not closed"},
        {"  CNode A", "1: bad indentation: top-level nodes start in the first column"},
        {"CNode A\n    CNode B\n  CNode C", "3: bad indentation: the children of \"A\" are indented by 4 spaces, this line by 2"},
        {"CNode A\n\tCNode B", "2: tab in the indentation"},
        {"  world Music=x\nCNode A", "1: \"world\" settings are not indented"},
        {"CNode Rock\nCNode rock", "2: duplicate node name \"rock\" at the top level (first at line 1"},
        {"CNode A\n  CNode B\n  CNode B", "3: duplicate node name \"B\" under \"A\" (first at line 2"},
        {"# nothing but a comment\n", "test.scene: the scene has no nodes"},
        // References and strands
        {"CPhysicsDistanceJoint2DNode J Body1=@Nowhere", "1: no node \"Nowhere\" at the top level"},
        {"CNode A\nCPhysicsDistanceJoint2DNode J Body1=@A", "2: \"@A\" is a CNode; property \"Body1\" refers to a CPhysicsBody2DNode"},
        {"CPhysicsDistanceJoint2DNode J Body1=A", "1: property \"Body1\" refers to another object: give \"@\""},
        {"CPhysicsDistanceJoint2DNode J Body1=@", "1: \"@\" alone names a template's own node"},
        {"CGOWebObject A\nstrand A B", "2: no node \"B\" at the top level"},
        {"CGOWebObject A\nCNode B\nstrand A B", "3: \"B\" is a CNode, not a web object"},
        {"CGOWebObject A\nstrand A A", "2: no strand between \"A\" and \"A\""},
        {"CGOWebObject A\nCGOWebObject B\nstrand A B\nstrand B A", "4: no strand between \"B\" and \"A\""},
        {"CGOWebObject A\n  strand A B", "2: \"strand\" lines are not indented"},
    };
    // All cases write to the same output path. This works only because a failed build must leave
    // nothing there, and the check at the end of each case confirms that.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        const std::string output = Path("scenes/bad.zip");
        SBuildResult result = Build(c.source, output);
        EXPECT_FALSE(result.m_Built);
        EXPECT_NE(result.m_Report.find(c.expected), std::string::npos) << result.m_Report;
        EXPECT_FALSE(fs::exists(output)) << "a failed build writes nothing";
    }
}

TEST_F(SceneBuildTest, EveryErrorOfASourceIsReportedAndChildrenOfABadLineAreStillChecked)
{
    SBuildResult result = Build("CNode A Sise=1\nCNodeX B Texture=a\n  CNode C Layer=x\nCNode D", Path("x.zip"));
    EXPECT_FALSE(result.m_Built);
    for (const char* part : {"test.scene:1: unknown property", "test.scene:2: unknown class", "test.scene:3: bad value"})
        EXPECT_NE(result.m_Report.find(part), std::string::npos) << result.m_Report;
    // Once a class is unknown, its properties are not looked up, so "Texture" must not appear
    // anywhere in the report.
    EXPECT_EQ(result.m_Report.find("\"Texture\""), std::string::npos) << "no echo of a bad class's properties";
}

TEST_F(SceneBuildTest, ArchiveLoadsBackThroughTheWorldWithTreeAndValues)
{
    // The source uses several "world" lines, # comments (also at the end of a line), 4-space
    // nesting three levels deep, and a quoted value. Inside the raw string, \n is a backslash
    // followed by n, which the builder must turn into real newlines.
    const std::string source = R"(# every kind of value the format has
world ClearColor=0.25,0.5,0.75,1 FOV=45 ViewPosition=1,2,20 ViewRotation=10,20,0 Music="night song"
world Fog.Enabled=true Fog.Mode=FM_ExpSquared SunLight.Position=1,2,3 LightmapMultiplier=LM_Mul_x2
world PhysicsWorld=CPhysicsWorld2D PhysicsWorld.Gravity=0,-5

CNode Stage RenderPasses=Main3D,GUI2D Layer=-3 Group=Props Transform.Position=1.5,-2.25,0.5
    CNode Left Transform.Rotation=0,0,30 Transform.TFlags=TF_IgnoreParentScale,TF_SnapToPixel
        CNode Tip Transform.Scale=-1,1,1   # mirrored
    CPhysicsBody2DNode Ball BodyType=PBT_Static Shapes.0=CPhysicsShape2DCircle Shapes.0.Radius=0.75
CNode Hud QuillScript="[ON_INIT]\nWait:1\n"
)";
    // Writing under data/scenes lets CLoadedScene, rooted at the same folder, find the archive by
    // the bare name "roundtrip".
    const std::string output = Path("data/scenes/roundtrip.zip");
    SBuildResult result = Build(source, output);
    ASSERT_TRUE(result.m_Built) << result.m_Report;
    // Each top-level node gets its own entry named Name.CEntity, followed by Scene.CWorld for the
    // world settings. Children such as Left, Tip and Ball have no entries of their own, and
    // because vectors are compared, the entry order matters.
    EXPECT_EQ(ArchiveEntries(output), (std::vector<std::string>{"Stage.CEntity", "Hud.CEntity", "Scene.CWorld"}));
    // The builder stages its output in a folder named after the archive with ".work" appended, and
    // that folder must be gone after a successful build.
    EXPECT_FALSE(fs::exists(output + ".work")) << "the work folder is removed";

    CLoadedScene loaded(m_Folder.Root(), "roundtrip");
    CWorld* world = GWorld;
    EXPECT_EQ(world->m_ClearColor, Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(world->m_FOV, 45.0f);
    EXPECT_EQ(world->m_ViewPosition, Vector3(1, 2, 20)) << "the view survives the save from the camera";
    EXPECT_EQ(world->m_ViewRotation, Vector3(10, 20, 0));
    EXPECT_EQ(world->m_Music, "night song");
    EXPECT_TRUE(world->m_Fog.m_Enabled);
    EXPECT_EQ(world->m_Fog.m_Mode, FM_ExpSquared);
    EXPECT_EQ(world->m_SunLight.m_Position, Vector3(1, 2, 3));
    EXPECT_EQ(world->m_LightmapMultiplier, LM_Mul_x2);
    // Cast yields nullptr when the physics world is absent or of another class, and the ASSERT
    // stops the test before m_Gravity is read through it.
    auto* physics = Cast<CPhysicsWorld2D>(world->GetPhysicsWorld());
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->m_Gravity, Vector2(0, -5));

    CNode* stage = loaded.Find("Stage");
    ASSERT_NE(stage, nullptr);
    // The two named options are combined as a bitmask; the test expects Main3D and GUI2D together
    // to give 4 | 8 = 12.
    EXPECT_EQ(stage->m_RenderPasses, 4 | 8);
    EXPECT_EQ(stage->m_Layer, -3);
    EXPECT_STREQ(stage->m_Group.c_str(), "Props");
    ASSERT_NE(stage->GetTransform(), nullptr);
    EXPECT_EQ(stage->GetTransform()->GetPosition(), Vector3(1.5f, -2.25f, 0.5f));
    CNode* left = loaded.Find("Stage.Left");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->GetTransform()->GetRotation(), Vector3(0, 0, 30));
    // A comma-separated flag list is ORed in the same way as the render passes.
    EXPECT_EQ(left->GetTransform()->GetFlags(), TF_IgnoreParentScale | TF_SnapToPixel);
    CNode* tip = loaded.Find("Stage.Left.Tip");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetTransform()->GetScale(), Vector3(-1, 1, 1));
    auto* ball = Cast<CPhysicsBody2DNode>(loaded.Find("Stage.Ball"));
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->m_BodyType, PBT_Static);
    // "Shapes.0=Class" creates element 0 of the list, and "Shapes.0.Radius" then sets a property
    // on that new element, so exactly one shape is expected.
    ASSERT_EQ(ball->m_Shapes.size(), 1u);
    auto* circle = Cast<CPhysicsShape2DCircle>(ball->m_Shapes[0]);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->m_Radius, 0.75f);
    CNode* hud = loaded.Find("Hud");
    ASSERT_NE(hud, nullptr);
    // The escaped \n pairs from the source must come back as real newline characters.
    EXPECT_EQ(hud->m_QuillScript, "[ON_INIT]\nWait:1\n");
    // Hud sets no Transform.* property, so it must load without a transform at all.
    EXPECT_EQ(hud->GetTransform(), nullptr) << "no transform unless the source gives one";
}

// Builds and loads a scene file kept in the source tree, then spot-checks nested nodes and the
// physics world.
TEST_F(SceneBuildTest, TheEngineOnlyContentSceneBuildsAndLoads)
{
    std::string text;
    ASSERT_TRUE(ToolFiles::ReadText(SKEINLY_SOURCE_DIR "/content/scenes/engine_test.scene", text));
    SBuildResult result = Build(text, Path("data/scenes/engine_test.zip"));
    ASSERT_TRUE(result.m_Built) << result.m_Report;
    CLoadedScene loaded(m_Folder.Root(), "engine_test");
    EXPECT_NE(loaded.Find("Stage.Left.LeftTip"), nullptr);
    EXPECT_NE(loaded.Find("Overlay.Caption"), nullptr);
    EXPECT_NE(GWorld->GetPhysicsWorld(), nullptr);
}

// Game-side classes go through the same checks as engine classes: a non-numeric WBFlags is
// refused, and a number is accepted.
TEST_F(SceneBuildTest, GameClassesAreCheckedAndLoadBackLikeEngineOnes)
{
    SBuildResult bad = Build("CGOWebObject Rowan WBFlags=lots\n", Path("data/scenes/bad_web.zip"));
    EXPECT_FALSE(bad.m_Built);
    // Only the line prefix is checked here, not the wording of the message.
    EXPECT_NE(bad.m_Report.find("test.scene:1"), std::string::npos) << bad.m_Report;

    SBuildResult good = Build("CGOWebObject Rowan WBFlags=10 Transform.Position=1,2,0\n",
                              Path("data/scenes/web.zip"));
    ASSERT_TRUE(good.m_Built) << good.m_Report;
    CLoadedScene loaded(m_Folder.Root(), "web");
    auto* rowan = Cast<CGOWebObject>(loaded.Find("Rowan"));
    ASSERT_NE(rowan, nullptr);
    // The test expects the value 10 to equal the two flags WBF_IsDraggable and WBF_IsMergeable
    // combined.
    EXPECT_EQ(rowan->GetWBFlags(), WBF_IsDraggable | WBF_IsMergeable);
}

// References may name nodes that come later in the file, since @Left.Body is a path from the top
// level. A single strand line creates a link on each of its two ends.
TEST_F(SceneBuildTest, ReferencesAndStrandsResolveAcrossTopLevelNodesWhenLoaded)
{
    // The joint names bodies that come after it; the strand ties two web objects at both ends.
    const std::string source = R"(CNode Rig
    CPhysicsDistanceJoint2DNode Joint Body1=@Left.Body Body2=@Right.Body
CGOWebObject Left
    CPhysicsBody2DNode Body Transform.Position=-1,0,0 Shapes.0=CPhysicsShape2DCircle
CGOWebObject Right
    CPhysicsBody2DNode Body Transform.Position=1,0,0 Shapes.0=CPhysicsShape2DCircle
strand Left Right
)";
    SBuildResult result = Build(source, Path("data/scenes/refs.zip"));
    ASSERT_TRUE(result.m_Built) << result.m_Report;
    CLoadedScene loaded(m_Folder.Root(), "refs");
    // The distance joint is read through its base class CPhysicsJoint2DNode, which holds m_Body1
    // and m_Body2.
    auto* joint = Cast<CPhysicsJoint2DNode>(loaded.Find("Rig.Joint"));
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->m_Body1, loaded.Find("Left.Body"));
    EXPECT_EQ(joint->m_Body2, loaded.Find("Right.Body"));
    auto* left = Cast<CGOWebObject>(loaded.Find("Left"));
    auto* right = Cast<CGOWebObject>(loaded.Find("Right"));
    ASSERT_TRUE(left && right);
    ASSERT_EQ(left->GetLinks().size(), 1u);
    ASSERT_EQ(right->GetLinks().size(), 1u);
    EXPECT_EQ(left->GetLinks()[0]->m_WebObjectB, right);
    // Only the first-named end of the strand (Left) carries m_CreateJoint, so the two links do not
    // produce two joints.
    EXPECT_TRUE(left->GetLinks()[0]->m_CreateJoint) << "the first end makes the joint";
    EXPECT_EQ(right->GetLinks()[0]->m_WebObjectB, left);
    EXPECT_FALSE(right->GetLinks()[0]->m_CreateJoint);
}

// Run through the command-line tool, a .templates source writes one Name.Class file per top-level
// node next to the given list path. On a later run, the file of any template dropped from the
// source is deleted.
TEST_F(SceneBuildTest, TemplateFilesWriteOneNodeTemplateEachThatTheWorldInstantiates)
{
    const std::string list = Path("data/templates/props/props.templates.list");
    // Inside a template, @Body is looked up under the template's own node, so Hook refers to its
    // sibling Body.
    WriteFile("props.templates", R"(CNode Lamp Layer=4
    CPhysicsBody2DNode Body Shapes.0=CPhysicsShape2DCircle
    CPhysicsDistanceJoint2DNode Hook Body1=@Body
CNode Old
)");
    const std::string tool = SKEINLY_SCENEBUILD;
    SCommandResult first = RunCommand(tool + " " + Path("props.templates") + " " + list);
    ASSERT_EQ(first.m_ExitCode, 0) << first.m_Output;
    EXPECT_TRUE(fs::exists(Path("data/templates/props/Old.CNode")));

    // A template dropped from the source goes with its file.
    WriteFile("props.templates", "CNode Lamp Layer=4\n    CPhysicsBody2DNode Body\n    "
                                 "CPhysicsDistanceJoint2DNode Hook Body1=@Body\n");
    SCommandResult second = RunCommand(tool + " " + Path("props.templates") + " " + list);
    ASSERT_EQ(second.m_ExitCode, 0) << second.m_Output;
    EXPECT_TRUE(fs::exists(Path("data/templates/props/Lamp.CNode")));
    EXPECT_FALSE(fs::exists(Path("data/templates/props/Old.CNode")));

    // The setup is done by hand instead of with CLoadedScene because templates must be cached and
    // no scene is loaded. GFileManager is still installed before the game is created.
    CFileManager files("data", m_Folder.Root().string());
    GFileManager = &files;
    {
        CGame game;
        GWorld->CacheTemplates();
        // The template is looked up as "lamp" in lower case, although the source names it "Lamp".
        CNode* lamp = GWorld->CreateTemplateInstance("lamp", true);
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(lamp->m_Layer, 4);
        auto* hook = Cast<CPhysicsJoint2DNode>(lamp->FindChildByPath("Hook"));
        ASSERT_NE(hook, nullptr);
        // The reference must resolve to the Body of this instance, not to some other node.
        EXPECT_EQ(hook->m_Body1, lamp->FindChildByPath("Body")) << "a reference inside a template points into the instance";
    }
    CObject::ReleaseDestroyedObjects();
    GFileManager = nullptr;

    // These sources are only parsed, under the name bad.templates. World settings and strands are
    // refused, and @A inside A is looked up under A rather than at the top level.
    const struct
    {
        const char* source;
        const char* expected;
    } bad[] = {
        {"world Music=x\nCNode A", "1: \"world\" settings belong to scenes"},
        {"CGOWebObject A\nCGOWebObject B\nstrand A B", "3: strands are made in scenes"},
        {"CNode A\n    CPhysicsDistanceJoint2DNode J Body1=@A", "2: no node \"A\" under \"A\""},
    };
    for (const auto& c : bad)
    {
        SCOPED_TRACE(c.source);
        CSceneBuilder builder("bad.templates");
        EXPECT_FALSE(builder.Parse(c.source));
        EXPECT_NE(builder.GetDiagnostics().Text().find(c.expected), std::string::npos) << builder.GetDiagnostics().Text();
    }
}

TEST_F(SceneBuildTest, TemplateInstancesKeepTheirPartsAndTakeSettingsForNodesInside)
{
    WriteFile("food.templates", R"(CGOWebObject Berry WBFlags=14
    CPhysicsBody2DNode Body Shapes.0=CPhysicsShape2DCircle Shapes.0.Radius=0.25
        CSpriteNode Sprite Texture=rowan
)");
    const std::string tool = SKEINLY_SCENEBUILD;
    SCommandResult templates =
        RunCommand(tool + " " + Path("food.templates") + " " + Path("data/templates/food/food.templates.list"));
    ASSERT_EQ(templates.m_ExitCode, 0) << templates.m_Output;

    CSceneBuilder::SetTemplateFolder(Path("data/templates"));
    // <berry> places an instance of template "berry". A name/property setting reaches a node
    // inside the instance, as in Body.Sprite/Texture. Right also overrides WBFlags and adds a
    // child of its own.
    const std::string source = R"(<berry> Left Body/Transform.Position=-1,2,0
<berry> Right WBFlags=10 Body/Transform.Position=1,2,0 Body.Sprite/Texture=honey
    CNode Badge Layer=5
strand Left Right
)";
    SBuildResult result = Build(source, Path("data/scenes/placed.zip"));
    SBuildResult missing = Build("<plum> P\n", Path("data/scenes/missing.zip"));
    SBuildResult badPath = Build("<berry> B Stem/Layer=1\n", Path("data/scenes/bad_path.zip"));
    CSceneBuilder::SetTemplateFolder("");
    ASSERT_TRUE(result.m_Built) << result.m_Report;
    EXPECT_NE(missing.m_Report.find("1: unknown template \"plum\""), std::string::npos) << missing.m_Report;
    EXPECT_NE(badPath.m_Report.find("1: no node \"Stem\" under \"B\""), std::string::npos) << badPath.m_Report;

    CFileManager files("data", m_Folder.Root().string());
    GFileManager = &files;
    {
        CGame game;
        // Templates are cached before Load so the placed instances can be rebuilt from them.
        GWorld->CacheTemplates();
        GWorld->Load("placed");
        auto* left = Cast<CGOWebObject>(GWorld->GetRootNode()->FindChildByPath("Left"));
        auto* right = Cast<CGOWebObject>(GWorld->GetRootNode()->FindChildByPath("Right"));
        ASSERT_TRUE(left && right);
        EXPECT_STREQ(left->m_BaseTemplate.c_str(), "berry");
        // Left keeps the template's WBFlags of 14, while Right's own setting of 10 takes its
        // place.
        EXPECT_EQ(left->GetWBFlags(), 14);
        EXPECT_EQ(right->GetWBFlags(), 10);
        CNode* leftBody = left->FindChildByPath("Body");
        ASSERT_NE(leftBody, nullptr);
        EXPECT_EQ(leftBody->GetTransform()->GetPosition(), Vector3(-1, 2, 0));
        EXPECT_EQ(right->FindChildByPath("Body")->GetTransform()->GetPosition(), Vector3(1, 2, 0));
        EXPECT_EQ(right->GetSpriteTexture(), "honey");
        // The texture setting applies only to Right's sprite; Left keeps the template's rowan.
        EXPECT_EQ(left->GetSpriteTexture(), "rowan");
        // The template's body and the source's own child, each once.
        int children = 0;
        // Counting siblings makes sure the template's Body is not duplicated: one Body plus one
        // Badge gives 2.
        for (CNode* child = right->GetChildren(); child; child = child->GetNextSibling())
            ++children;
        EXPECT_EQ(children, 2);
        EXPECT_NE(right->FindChildByPath("Badge"), nullptr);
        ASSERT_EQ(left->GetLinks().size(), 1u);
        EXPECT_EQ(left->GetLinks()[0]->m_WebObjectB, right);
    }
    CObject::ReleaseDestroyedObjects();
    GFileManager = nullptr;
}

TEST_F(SceneBuildTest, TheViewerSceneBuildsWithTheDrawableClasses)
{
    std::string text;
    ASSERT_TRUE(ToolFiles::ReadText(SKEINLY_SOURCE_DIR "/content/scenes/viewer_test.scene", text));
    SBuildResult result = Build(text, Path("data/scenes/viewer_test.zip"));
    EXPECT_TRUE(result.m_Built) << result.m_Report;
}

// Runs the built tool as a subprocess and checks its exit codes: 0 for success, 1 for a bad or
// missing source, and 2 when no arguments are given.
TEST_F(SceneBuildTest, CommandLineReportsErrorsAndKeepsTheLastGoodArchive)
{
    const std::string tool = SKEINLY_SCENEBUILD;
    const std::string output = Path("out/level.zip");
    WriteFile("good.scene", "CNode A Transform.Position=1,2,3\n");
    SCommandResult good = RunCommand(tool + " " + Path("good.scene") + " " + output);
    EXPECT_EQ(good.m_ExitCode, 0) << good.m_Output;
    ASSERT_TRUE(fs::exists(output));
    // The archive's timestamp is kept so the failed run below can be shown not to touch the
    // archive.
    const auto stamp = fs::last_write_time(output);

    WriteFile("bad.scene", "CNode A\nCNode B Sise=1\n");
    SCommandResult bad = RunCommand(tool + " " + Path("bad.scene") + " " + output);
    EXPECT_EQ(bad.m_ExitCode, 1);
    // The tool prefixes diagnostics with the source path it was given, here the real path of
    // bad.scene instead of "test.scene".
    EXPECT_NE(bad.m_Output.find(Path("bad.scene") + ":2: unknown property \"Sise\" of class CNode"), std::string::npos)
        << bad.m_Output;
    EXPECT_EQ(fs::last_write_time(output), stamp) << "a failed build leaves the previous archive alone";

    EXPECT_EQ(RunCommand(tool + " " + Path("missing.scene") + " " + output).m_ExitCode, 1);
    EXPECT_EQ(RunCommand(tool).m_ExitCode, 2);
}
