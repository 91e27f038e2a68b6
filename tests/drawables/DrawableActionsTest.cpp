#include "DrawablesTestSupport.h"

#include "drawables/AnimatedSpriteNode.h"
#include "drawables/MotionBlurNode.h"
#include "drawables/MotionSpriteNode.h"
#include "drawables/SpriteNode.h"
#include "logic/ActionManager.h"
#include "logic/ActionNode.h"
#include "logic/DrawableActionTargets.h"
#include "resources/Texture.h"
#include "scene/Input.h"
#include "scene/World.h"

namespace
{
// Script lines run by the real action manager against drawable nodes.
class DrawableActionsTest : public DrawablesFixture
{
protected:
    void SetUp() override
    {
        DrawablesFixture::SetUp();
        m_Input = std::make_unique<CInput>();
        GInput = m_Input.get();
        m_Manager = std::make_unique<CppActionManager>();
        InstallDrawableActionTargets();
        m_Game->OnPlay(false);
    }

    void TearDown() override
    {
        RemoveDrawableActionTargets();
        m_Game.reset();
        CObject::ReleaseDestroyedObjects();
        m_Manager.reset();
        GInput = nullptr;
        m_Input.reset();
        DrawablesFixture::TearDown();
    }

    void RunNow(const std::vector<std::string>& lines)
    {
        CActionNode* runner = m_Manager->AddQueue(lines, nullptr, nullptr);
        ASSERT_NE(runner, nullptr);
        runner->OnTick(0.0f);
    }

    static std::string H(CNode* node) { return CppActionManager::Handle(node); }

    std::unique_ptr<CInput> m_Input;
    std::unique_ptr<CppActionManager> m_Manager;
};

TEST_F(DrawableActionsTest, ScriptLinesChangeSpritesAndColours)
{
    WritePng("bark", 8, 4);
    CSpriteNode* sprite = MakeSprite("Tree", "", TestPass::Back2D);
    Add(sprite);
    RunNow({"SetTexture:" + H(sprite) + ",bark", "Color:" + H(sprite) + ",128,64,255,191"});
    EXPECT_EQ(sprite->m_Texture, "bark");
    ASSERT_NE(sprite->GetTextureObject(), nullptr);
    EXPECT_EQ(sprite->GetRenderObjects().front()->m_Texture, sprite->GetTextureObject());
    EXPECT_FLOAT_EQ(sprite->m_Color.g, 64.0f / 255.0f) << "colour components are bytes";
    EXPECT_FLOAT_EQ(sprite->m_Color.a, 191.0f / 255.0f);

    RunNow({"Tint:" + H(sprite) + ",255,0,0,255,1"});
    EXPECT_EQ(sprite->GetRenderObjects().front()->m_BlendMode, BM_Tint);
    CNode* plain = CObject::CreateObject<CNode>();
    Add(plain);
    m_Log.Clear();
    RunNow({"SetTexture:" + H(plain) + ",bark"});
    EXPECT_TRUE(m_Log.Contains("is no sprite"));
}

TEST_F(DrawableActionsTest, ScriptLinesDriveAnimations)
{
    WritePng("atlas", 16, 16);
    WriteData("definitions/bird.mspr", MsprFile::Sample().Encode());
    WritePng("f1", 4, 4);
    WriteData("definitions/leaf.aspr", "<a name=\"fall\" fps=\"5\" images=\"f1\"/>");

    auto* motion = CObject::CreateObject<CMotionSpriteNode>();
    motion->m_MotionSprite = CName("bird");
    motion->m_Animation = "idle";
    motion->CreateTransform();
    auto* animated = CObject::CreateObject<CAnimatedSpriteNode>();
    animated->m_Animation = "fall";
    animated->CreateTransform();
    Add(motion);
    Add(animated);

    const std::string m = H(motion);
    RunNow({"SetAnimIfIdle:" + m + ",jump,2", "SetAnimSpeed:" + m + ",1.5", "SetAnimDef:" + H(animated) + ",leaf"});
    EXPECT_EQ(motion->m_Animation, "jump");
    EXPECT_EQ(motion->GetQueuedAnimation(), "idle");
    EXPECT_FLOAT_EQ(motion->m_AnimSpeed, 1.5f);
    EXPECT_NE(animated->GetCurrentAnimation(), nullptr);

    RunNow({"SetAnimIfIdle:" + m + ",idle", "SetAnim:" + m + ",idle"});
    EXPECT_EQ(motion->m_Animation, "idle") << "not idle: SetAnimIfIdle left it, SetAnim did not";
}

TEST_F(DrawableActionsTest, MotionBlurCopiesNeverTickAndFadeAway)
{
    CSpriteNode* sprite = MakeSprite("Ball", "", TestPass::Back2D, Vector3(10, 20, 0));
    sprite->m_BlendMode = BM_Alpha;
    auto* blur = CObject::CreateObject<CMotionBlurNode>();
    blur->m_Interval = 0.1f;
    blur->m_FadeTime = 0.25f;
    sprite->AddChild(blur);
    Add(sprite);

    Tick(0.05f);
    std::vector<CNode*> copies;
    GWorld->GetRootNode()->GetChildrenByName(CName("Ball"), copies, false);
    ASSERT_EQ(copies.size(), 2u) << "the first tick leaves one copy";
    CSpriteNode* copy = Cast<CSpriteNode>(copies[1] == sprite ? copies[0] : copies[1]);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsPaused());
    EXPECT_EQ(copy->GetNumChildren(), 0u) << "the copy has no motion blur of its own";
    EXPECT_EQ(copy->m_BlendMode, BM_AddWithAlpha);
    EXPECT_FLOAT_EQ(copy->GetTransparency(), 0.5f);
    EXPECT_FLOAT_EQ(copy->GetTransform()->GetPosition().x, 10.0f);
    EXPECT_EQ(copy->GetLayer(), -2);

    Tick(0.05f);
    Tick(0.05f);
    copies.clear();
    GWorld->GetRootNode()->GetChildrenByName(CName("Ball"), copies, false);
    EXPECT_EQ(copies.size(), 3u) << "one copy per interval";

    blur->Destroy();
    for (int i = 0; i < 8; ++i)
        Tick(0.05f);
    copies.clear();
    GWorld->GetRootNode()->GetChildrenByName(CName("Ball"), copies, false);
    EXPECT_EQ(copies, std::vector<CNode*>({sprite})) << "every copy is gone after its fade time";
}
TEST_F(DrawableActionsTest, MotionBlurCopiesTakeTheLookTheGameSets)
{
    // As for thrown food: a dark additive trail at full strength, children kept.
    CSpriteNode* sprite = MakeSprite("Berry", "", TestPass::Back2D, Vector3(0, 0, 0));
    sprite->AddChild(MakeSprite("Shine", "", TestPass::Back2D, Vector3(0, 0, 0)));
    auto* blur = CObject::CreateObject<CMotionBlurNode>();
    blur->m_Interval = 0.025f;
    blur->m_FadeTime = 0.25f;
    blur->SetCopyAlpha(1.0f);
    blur->SetCopyColor(Color(0.1176f, 0.1176f, 0.1176f, 1.0f));
    blur->SetStripChildren(false);
    sprite->AddChild(blur);
    Add(sprite);

    Tick(0.02f);
    std::vector<CNode*> copies;
    GWorld->GetRootNode()->GetChildrenByName(CName("Berry"), copies, false);
    ASSERT_EQ(copies.size(), 2u);
    CSpriteNode* copy = Cast<CSpriteNode>(copies[1] == sprite ? copies[0] : copies[1]);
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->GetTransparency(), 1.0f);
    EXPECT_FLOAT_EQ(copy->m_Color.r, 0.1176f);
    EXPECT_NE(copy->FindChildByName("Shine"), nullptr) << "children stay when not stripped";

    // Out-of-range alphas are clamped, not passed on as transparencies above 1 or below 0.
    const float alphas[][2] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.3f, 0.3f}};
    for (const auto& alpha : alphas)
    {
        blur->SetCopyAlpha(alpha[0]);
        EXPECT_FLOAT_EQ(blur->GetCopyAlpha(), alpha[1]) << alpha[0];
    }
}
} // namespace
