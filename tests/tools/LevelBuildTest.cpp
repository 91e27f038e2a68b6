// levelbuild: the compact level form, checked line by line and compiled through the scene builder.
#include "ToolsTestSupport.h"

#include "files/FileManager.h"
#include "game/devices/WallNode.h"
#include "game/effects/JointsVisualizer.h"
#include "game/web/WebControllerGame.h"
#include "game/web/WebLink.h"
#include "game/web/WebObject.h"
#include "physics/PhysicsDistanceJoint2DNode.h"
#include "physics/PhysicsWorld2D.h"
#include "scene/Game.h"
#include "scene/Node.h"
#include "scene/Transform.h"
#include "scene/World.h"
#include "tools/levelbuild/LevelBuilder.h"

namespace
{
// Stand-ins for the game's templates: a food piece, a knot and an animal.
const char* TemplateSource = R"(CGOWebObject berry
    CPhysicsBody2DNode Body Shapes.0=CPhysicsShape2DCircle
        CSpriteNode Sprite Texture=rowan
CGOWebObject knot WBFlags=0
    CPhysicsBody2DNode Body Shapes.0=CPhysicsShape2DCircle
        CSpriteNode Sprite Texture=knot
CNode eater_owl Layer=3
    CNode Mouth
CPhysicsBody2DNode cone Shapes.0=CPhysicsShape2DCircle Shapes.0.Radius=0.4
)";

// SetUp builds the template list with the scene build command, then points CSceneBuilder at it.
// TearDown clears the folder so this static setting does not reach other tests.
class LevelBuildTest : public ToolsFixture
{
protected:
    void SetUp() override
    {
        // In the template source, indentation makes children: berry and knot are web objects with
        // a Body and a Sprite, knot sets WBFlags=0, eater_owl is a plain CNode with a Mouth, and
        // cone is a bare physics body.
        WriteFile("level.templates", TemplateSource);
        const std::string tool = SKEINLY_SCENEBUILD;
        SCommandResult built =
            RunCommand(tool + " " + Path("level.templates") + " " + Path("data/templates/level/level.templates.list"));
        ASSERT_EQ(built.m_ExitCode, 0) << built.m_Output;
        // The template folder is static state shared by every CLevelBuilder. Names such as "berry"
        // in a level resolve against it, so the list must be written before it is set.
        CSceneBuilder::SetTemplateFolder(Path("data/templates"));
    }
    // The folder is cleared after each test, so later tests never see a folder left set by this
    // one.
    void TearDown() override { CSceneBuilder::SetTemplateFolder(""); }

    // Returns the diagnostic text and reports success through built. Because of &&, Write runs
    // only after a clean Parse, so a rejected source never writes a zip.
    std::string Build(const std::string& text, const std::string& name, bool& built) const
    {
        CLevelBuilder builder(name + ".level");
        built = builder.Parse(text) && builder.Write(Path("data/scenes/" + name + ".zip"));
        return builder.GetDiagnostics().Text();
    }
};
} // namespace

TEST_F(LevelBuildTest, BadLinesFailWithTheLineAndWhatIsWrong)
{
    // Each message starts with "t.level:<line>:" from the name given to the builder. The animal
    // case shows that the owl animal is built on a CNode template, and that eats= is set as
    // FoodType, a property a CNode lacks.
    const struct
    {
        const char* source;
        const char* expected;
    } cases[] = {
        {"food B1 berry", "t.level:1: expected \"food <name> <kind> <x>,<y>"},
        {"food B1 berry 1;2", "t.level:1: bad position \"1;2\""},
        {"food B1 berry 1,2,3", "t.level:1: bad position \"1,2,3\""},
        {"food B1 plum 1,2", "t.level:1: unknown template \"plum\""},
        {"food B1 berry 1,2 WBFlag=2", "t.level:1: unknown property \"WBFlag\" of class CGOWebObject"},
        {"knot K 0,0\nstrand K", "t.level:2: expected \"strand <name> <name>"},
        {"knot K 0,0\nstrand K Q", "t.level:2: no node \"Q\" at the top level"},
        {"level timeout=5\nlevel", "t.level:2: a second \"level\" line"},
        {"level speed=2", "t.level:1: unknown level setting \"speed=2\""},
        {"berry B1 1,2", "t.level:1: unknown line \"berry\""},
        {"strand A B\n  CNode X", "t.level:2: an indented line belongs under"},
        {"animal O owl 1,1 eats=honey", "t.level:1: unknown property \"FoodType\" of class CNode"},
        {"node CSpriteNode", "t.level:1: expected \"node <class> <name>"},
        {"wall W 1,2", "t.level:1: expected \"wall <name> <x>,<y> <x>,<y>"},
        {"wall 1,2 3,4", "t.level:1: expected \"wall <name>"},
        {"wall W 1,2 3;4 5,6", "t.level:1: bad point \"3;4\""},
        {"wall W 1,2 3,4 Thickness=x", "t.level:1: bad value"},
        {"rope R C", "t.level:1: expected \"rope <name> <body or x,y> <body or x,y>"},
        {"rope R 1,2 3,4", "t.level:1: a rope between two fixed points holds nothing"},
        {"rope R 1,2 Cone", "t.level:1: no node \"Cone\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source);
        CLevelBuilder builder("t.level");
        const bool built = builder.Parse(c.source) && builder.Write(Path("data/scenes/t.zip"));
        EXPECT_FALSE(built);
        EXPECT_NE(builder.GetDiagnostics().Text().find(c.expected), std::string::npos) << builder.GetDiagnostics().Text();
        // Whichever step failed, Parse or Write, no zip may be left behind.
        EXPECT_FALSE(fs::exists(Path("data/scenes/t.zip")));
    }
}

TEST_F(LevelBuildTest, ALevelLoadsWithItsWebItsAnimalsAndItsController)
{
    // "put" places a template with property overrides, and its indented lines add children. "node"
    // makes a bare node of a class. A path such as Body.Sprite/Texture reaches into a child. The
    // raw string keeps \n as a backslash and an n, and the check at the end expects real newlines,
    // so quoted values get their escapes turned into newlines.
    const std::string source = R"(# two berries on a chain from a knot, and an owl
level timeout=45
knot K1 0,4
food B1 berry -1.5,2.25
food B2 berry 1,2 Body.Sprite/Texture=honey
strand K1 B1 B2
put Owl eater_owl 3,-3 Layer=7
    CNode Badge
node CNode Sign Transform.Position=0,6,0 QuillScript="[ON_INIT]\nWait:1\n"
)";
    bool built = false;
    const std::string report = Build(source, "level_x", built);
    ASSERT_TRUE(built) << report;

    // The file manager is rooted at the test folder's data. The global pointer is set only while
    // the game runs, then cleared once destroyed objects have been released after the scope ends.
    CFileManager files("data", m_Folder.Root().string());
    GFileManager = &files;
    {
        CGame game;
        GWorld->CacheTemplates();
        GWorld->Load("level_x");
        CNode* root = GWorld->GetRootNode();
        // The source has no line named Controller; the builder adds this node and carries the
        // level line's timeout=45 into it.
        auto* controller = Cast<CGOWebControllerGame>(root->FindChildByPath("Controller"));
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->m_TimeOut, 45.0f);
        EXPECT_NE(controller->m_RenderPasses, 0) << "without a pass the controller never gets the pointer";
        auto* knot = Cast<CGOWebObject>(root->FindChildByPath("K1"));
        auto* b1 = Cast<CGOWebObject>(root->FindChildByPath("B1"));
        auto* b2 = Cast<CGOWebObject>(root->FindChildByPath("B2"));
        ASSERT_TRUE(knot && b1 && b2);
        // The position on the food line lands on the Body child, not on the web object itself.
        EXPECT_EQ(b1->FindChildByPath("Body")->GetTransform()->GetPosition(), Vector3(-1.5f, 2.25f, 0));
        EXPECT_EQ(b2->GetSpriteTexture(), "honey");
        EXPECT_EQ(knot->GetLinks().size(), 1u);
        // "strand K1 B1 B2" makes a chain of two strands, K1 to B1 and B1 to B2, so B1 holds both
        // links.
        EXPECT_EQ(b1->GetLinks().size(), 2u) << "the middle of the chain holds both strands";
        EXPECT_EQ(b2->GetLinks().size(), 1u);
        CNode* owl = root->FindChildByPath("Owl");
        ASSERT_NE(owl, nullptr);
        // The override Layer=7 on the put line replaces the template's Layer=3.
        EXPECT_EQ(owl->m_Layer, 7);
        EXPECT_EQ(owl->GetTransform()->GetPosition(), Vector3(3, -3, 0));
        EXPECT_NE(owl->FindChildByPath("Mouth"), nullptr);
        // Badge comes from the indented line under put, and it sits next to Mouth, which the
        // template brings.
        EXPECT_NE(owl->FindChildByPath("Badge"), nullptr);
        CNode* sign = root->FindChildByPath("Sign");
        ASSERT_NE(sign, nullptr);
        EXPECT_EQ(sign->m_QuillScript, "[ON_INIT]\nWait:1\n");
    }
    CObject::ReleaseDestroyedObjects();
    GFileManager = nullptr;
}

TEST_F(LevelBuildTest, WallsAndRopesLoadAsBodiesAndJointsWithOneVisualizer)
{
    // A cone hung from a fixed point, a second cone hung below it, and a bent wall.
    const std::string source = R"(put Cone1 cone -2,4
put Cone2 cone -2,2
rope R1 -2,6 Cone1
rope R2 Cone1 Cone2 Length=1.5
wall Log -4,-1 0,0 4,-1 Thickness=0.5
)";
    bool built = false;
    const std::string report = Build(source, "level_ropes", built);
    ASSERT_TRUE(built) << report;

    CFileManager files("data", m_Folder.Root().string());
    GFileManager = &files;
    {
        CGame game;
        GWorld->CacheTemplates();
        GWorld->Load("level_ropes");
        CNode* root = GWorld->GetRootNode();
        auto* wall = Cast<CGOWallNode>(root->FindChildByPath("Log"));
        ASSERT_NE(wall, nullptr);
        // The wall keeps its points in the order given, with the bend at (0, 0).
        EXPECT_EQ(wall->m_Points, (std::vector<Vector2>{Vector2(-4, -1), Vector2(0, 0), Vector2(4, -1)}));
        EXPECT_EQ(wall->m_Thickness, 0.5f);
        ASSERT_NE(wall->GetBody(), nullptr) << "without a body of its own a wall lets throws through";
        EXPECT_TRUE(wall->IsStatic());
        EXPECT_NE(wall->m_RenderPasses, 0) << "a wall without a pass is never drawn";

        auto* r1 = Cast<CPhysicsDistanceJoint2DNode>(root->FindChildByPath("R1"));
        auto* r2 = Cast<CPhysicsDistanceJoint2DNode>(root->FindChildByPath("R2"));
        ASSERT_TRUE(r1 && r2);
        ASSERT_TRUE(r1->IsValid() && r2->IsValid());
        // R1 joins a coordinate to Cone1. The coordinate end is fixed in the world at (-2, 6), and
        // the body end sits at Cone1's position (-2, 4). R2 begins at the same cone.
        EXPECT_EQ(r1->GetWorldPointA(), Vector2(-2, 6)) << "a fixed end hangs from that point in the world";
        EXPECT_EQ(r1->GetWorldPointB(), Vector2(-2, 4));
        EXPECT_EQ(r2->GetWorldPointA(), Vector2(-2, 4));
        // Length=1.5 on the rope line is set on the joint.
        EXPECT_EQ(r2->m_Length, 1.5f);

        std::vector<CGOJointsVisualizer*> visualizers;
        // Walks only the top-level children and collects every joints visualizer among them. Two
        // ropes must still give exactly one.
        for (CNode* node = root->GetChildren(); node; node = node->GetNextSibling())
            if (auto* visualizer = Cast<CGOJointsVisualizer>(node))
                visualizers.push_back(visualizer);
        ASSERT_EQ(visualizers.size(), 1u) << "one visualizer draws every rope";
        EXPECT_EQ(visualizers[0]->FindJoints().size(), 2u);
        EXPECT_EQ(visualizers[0]->m_Texture, CName("rope_fat"));
    }
    // The CGame scope has ended, so the destroyed objects are released before the global file
    // manager pointer is cleared.
    CObject::ReleaseDestroyedObjects();
    GFileManager = nullptr;
}
