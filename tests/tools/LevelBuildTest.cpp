// levelbuild: the compact level form, checked line by line and compiled through the scene builder.
#include "ToolsTestSupport.h"

#include "files/FileManager.h"
#include "game/web/WebControllerGame.h"
#include "game/web/WebLink.h"
#include "game/web/WebObject.h"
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
)";

class LevelBuildTest : public ToolsFixture
{
protected:
    void SetUp() override
    {
        WriteFile("level.templates", TemplateSource);
        const std::string tool = SKEINLY_SCENEBUILD;
        SCommandResult built =
            RunCommand(tool + " " + Path("level.templates") + " " + Path("data/templates/level/level.templates.list"));
        ASSERT_EQ(built.m_ExitCode, 0) << built.m_Output;
        CSceneBuilder::SetTemplateFolder(Path("data/templates"));
    }
    void TearDown() override { CSceneBuilder::SetTemplateFolder(""); }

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
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source);
        CLevelBuilder builder("t.level");
        const bool built = builder.Parse(c.source) && builder.Write(Path("data/scenes/t.zip"));
        EXPECT_FALSE(built);
        EXPECT_NE(builder.GetDiagnostics().Text().find(c.expected), std::string::npos) << builder.GetDiagnostics().Text();
        EXPECT_FALSE(fs::exists(Path("data/scenes/t.zip")));
    }
}

TEST_F(LevelBuildTest, ALevelLoadsWithItsWebItsAnimalsAndItsController)
{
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

    CFileManager files("data", m_Folder.Root().string());
    GFileManager = &files;
    {
        CGame game;
        GWorld->CacheTemplates();
        GWorld->Load("level_x");
        CNode* root = GWorld->GetRootNode();
        auto* controller = Cast<CGOWebControllerGame>(root->FindChildByPath("Controller"));
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->m_TimeOut, 45.0f);
        EXPECT_NE(controller->m_RenderPasses, 0) << "without a pass the controller never gets the pointer";
        auto* knot = Cast<CGOWebObject>(root->FindChildByPath("K1"));
        auto* b1 = Cast<CGOWebObject>(root->FindChildByPath("B1"));
        auto* b2 = Cast<CGOWebObject>(root->FindChildByPath("B2"));
        ASSERT_TRUE(knot && b1 && b2);
        EXPECT_EQ(b1->FindChildByPath("Body")->GetTransform()->GetPosition(), Vector3(-1.5f, 2.25f, 0));
        EXPECT_EQ(b2->GetSpriteTexture(), "honey");
        EXPECT_EQ(knot->GetLinks().size(), 1u);
        EXPECT_EQ(b1->GetLinks().size(), 2u) << "the middle of the chain holds both strands";
        EXPECT_EQ(b2->GetLinks().size(), 1u);
        CNode* owl = root->FindChildByPath("Owl");
        ASSERT_NE(owl, nullptr);
        EXPECT_EQ(owl->m_Layer, 7);
        EXPECT_EQ(owl->GetTransform()->GetPosition(), Vector3(3, -3, 0));
        EXPECT_NE(owl->FindChildByPath("Mouth"), nullptr);
        EXPECT_NE(owl->FindChildByPath("Badge"), nullptr);
        CNode* sign = root->FindChildByPath("Sign");
        ASSERT_NE(sign, nullptr);
        EXPECT_EQ(sign->m_QuillScript, "[ON_INIT]\nWait:1\n");
    }
    CObject::ReleaseDestroyedObjects();
    GFileManager = nullptr;
}
