/*
 * Runs script lines through the action manager against sprite, animation, motion-blur, particle,
 * trail and path nodes, then checks the state each line left behind. SetUp adds an input object, a
 * manager and the drawable action targets, then starts play. TearDown undoes these in reverse
 * order: it removes the targets, resets the game and releases destroyed objects, and only then
 * drops the manager and the input. RunNow queues the lines and ticks the runner once with zero
 * time, so instant lines take effect before the checks. H turns a node into the handle that script
 * lines use to address it.
 */
#include "DrawablesTestSupport.h"

#include "drawables/AnimatedSpriteNode.h"
#include "drawables/MotionBlurNode.h"
#include "drawables/MotionSpriteNode.h"
#include "drawables/ParticleFXNode.h"
#include "drawables/ParticleFXResource.h"
#include "drawables/PointsNode.h"
#include "drawables/SpriteNode.h"
#include "drawables/TrailFXNode.h"
#include "logic/ActionManager.h"
#include "logic/ActionNode.h"
#include "logic/DrawableActionTargets.h"
#include "resources/Texture.h"
#include "scene/Input.h"
#include "reflection/XMLSerialization.h"
#include "scene/World.h"

#include <rapidxml/rapidxml.hpp>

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
        // Action lines reach drawable nodes only through these targets, which TearDown removes
        // first.
        InstallDrawableActionTargets();
        m_Game->OnPlay(false);
    }

    void TearDown() override
    {
        RemoveDrawableActionTargets();
        // The game and any destroyed objects are released while the manager still exists; the
        // manager and the input go afterwards.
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
        // A single zero-time tick runs the queued lines. Lines that take time keep running on
        // later game ticks, as the MoveToPoint test relies on.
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
    // SetTexture also updates the render object so that it draws with the newly loaded texture
    // object.
    RunNow({"SetTexture:" + H(sprite) + ",bark", "Color:" + H(sprite) + ",128,64,255,191"});
    EXPECT_EQ(sprite->m_Texture, "bark");
    ASSERT_NE(sprite->GetTextureObject(), nullptr);
    EXPECT_EQ(sprite->GetRenderObjects().front()->m_Texture, sprite->GetTextureObject());
    EXPECT_FLOAT_EQ(sprite->m_Color.g, 64.0f / 255.0f) << "colour components are bytes";
    EXPECT_FLOAT_EQ(sprite->m_Color.a, 191.0f / 255.0f);

    // Tint switches the sprite's render object to the BM_Tint blend mode.
    RunNow({"Tint:" + H(sprite) + ",255,0,0,255,1"});
    EXPECT_EQ(sprite->GetRenderObjects().front()->m_BlendMode, BM_Tint);
    CNode* plain = CObject::CreateObject<CNode>();
    Add(plain);
    m_Log.Clear();
    // A node that is not a sprite is rejected, and a message is logged instead of the texture
    // being set.
    RunNow({"SetTexture:" + H(plain) + ",bark"});
    EXPECT_TRUE(m_Log.Contains("is no sprite"));
}

TEST_F(DrawableActionsTest, ScriptLinesDriveAnimations)
{
    WritePng("atlas", 16, 16);
    // The bird motion sprite comes from the encoded sample file, which has idle and jump
    // animations.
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
    // SetAnimIfIdle plays jump at once and keeps the earlier idle as the queued animation; speed
    // and the animation definition change directly.
    RunNow({"SetAnimIfIdle:" + m + ",jump,2", "SetAnimSpeed:" + m + ",1.5", "SetAnimDef:" + H(animated) + ",leaf"});
    EXPECT_EQ(motion->m_Animation, "jump");
    EXPECT_EQ(motion->GetQueuedAnimation(), "idle");
    EXPECT_FLOAT_EQ(motion->m_AnimSpeed, 1.5f);
    EXPECT_NE(animated->GetCurrentAnimation(), nullptr);

    // The motion is on jump now, so the SetAnimIfIdle line leaves it alone and only SetAnim brings
    // it back to idle.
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

    // 0.05 s is under the 0.1 s interval, yet a copy already exists after this tick, so one is
    // made on the first tick.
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
    // The copy is frozen at the sprite's position and placed on layer -2, behind it.
    EXPECT_FLOAT_EQ(copy->GetTransform()->GetPosition().x, 10.0f);
    EXPECT_EQ(copy->GetLayer(), -2);

    Tick(0.05f);
    Tick(0.05f);
    copies.clear();
    GWorld->GetRootNode()->GetChildrenByName(CName("Ball"), copies, false);
    // After a further 0.1 s, the sprite plus two copies gives three nodes named Ball.
    EXPECT_EQ(copies.size(), 3u) << "one copy per interval";

    blur->Destroy();
    // Eight ticks make 0.4 s, longer than the 0.25 s fade, with no new copies once the blur is
    // destroyed.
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
    // The look for copies is set before the blur joins the sprite, so even the first copy takes
    // it.
    blur->SetCopyAlpha(1.0f);
    blur->SetCopyColor(Color(0.1176f, 0.1176f, 0.1176f, 1.0f));
    blur->SetStripChildren(false);
    sprite->AddChild(blur);
    Add(sprite);

    // 0.02 s is below the 0.025 s interval, but the first tick still leaves a copy.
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
        // The alpha is clamped to the range 0 to 1: 1.5 becomes 1, -0.2 becomes 0, and 0.3 is
        // kept.
        EXPECT_FLOAT_EQ(blur->GetCopyAlpha(), alpha[1]) << alpha[0];
    }
}
} // namespace

namespace
{
TEST_F(DrawableActionsTest, DyingObjectsLeaveTheirEffectsBehindToFinish)
{
    // A piece carrying a particle effect and a trail is destroyed with "Destroy:N,true": both effects move
    // to the root, stop, and go once their particles and points have run out.
    WritePng("spark", 4, 4);
    {
        // Builds a one-emitter effect in memory and writes it as XML so the node can load it by
        // the name glow; the in-memory object is released once written.
        CParticleFXResource* effect = CObject::CreateObject<CParticleFXResource>();
        effect->m_Emitters.resize(1);
        effect->m_Emitters[0].m_SpawnRate = 20.0f;
        effect->m_Emitters[0].m_LifeTime = {0.3f, 0.3f};
        effect->m_Emitters[0].m_Texture = "spark";
        rapidxml::xml_document<char> document;
        ObjectToXML(effect, document);
        WriteData("particles/glow.pfx", XMLToString(document));
        effect->Release();
    }
    CNode* piece = MakeNodeAt<CNode>("Piece", Vector3(1, 2, 0));
    CNode* holder = MakeNode<CNode>("Holder", piece);
    auto* fx = MakeNode<CParticleFXNode>("Glow", holder);
    fx->m_ParticleFX = "glow";
    auto* trail = MakeNode<CTrailFXNode>("Trail", piece);
    Add(piece);
    // Thirty frames of 1/60 s, each moving 0.1, let the emitter spawn particles (rate 20, 0.3 s
    // life) and the trail collect points.
    for (int i = 0; i < 30; ++i)
    {
        piece->GetTransform()->Move(Vector3(0.1f, 0, 0));
        Tick(1.0f / 60.0f);
    }
    ASSERT_GT(fx->GetNumLiveParticles(), 0u);
    ASSERT_GT(trail->GetNumPoints(), 1u);

    RunNow({"Destroy:" + H(piece) + ",true"});
    // A zero-time tick lets the destroy take effect before the tree is searched.
    Tick(0.0f);
    CNode* root = GWorld->GetRootNode();
    EXPECT_EQ(root->FindChildByCName(CName("Piece"), true), nullptr);
    EXPECT_EQ(fx->GetParent(), root);
    EXPECT_EQ(trail->GetParent(), root);
    EXPECT_TRUE(trail->IsDetached());
    // One second is well past the 0.3 s particle life, so both effects have run out.
    for (int i = 0; i < 60; ++i)
        Tick(1.0f / 60.0f);
    EXPECT_EQ(root->FindChildByCName(CName("Glow"), true), nullptr) << "the effect went once empty";
    EXPECT_EQ(root->FindChildByCName(CName("Trail"), true), nullptr) << "the trail went once run out";
}

TEST_F(DrawableActionsTest, TemplateLinesWithATimeMakeEffectsThatStopEmitting)
{
    WritePng("spark", 4, 4);
    {
        CParticleFXResource* effect = CObject::CreateObject<CParticleFXResource>();
        effect->m_Emitters.resize(1);
        effect->m_Emitters[0].m_SpawnRate = 30.0f;
        effect->m_Emitters[0].m_LifeTime = {0.2f, 0.2f};
        effect->m_Emitters[0].m_Texture = "spark";
        rapidxml::xml_document<char> document;
        ObjectToXML(effect, document);
        WriteData("particles/bits.pfx", XMLToString(document));
        effect->Release();
    }
    auto* prototype = CObject::CreateObject<CParticleFXNode>();
    prototype->m_Name = CName("CrumbsTest");
    prototype->m_ParticleFX = "bits";
    prototype->CreateTransform();
    // The template is registered under crumbstest, and the prototype is released once registration
    // succeeds.
    ASSERT_NE(GWorld->PrepareDynamicTemplate(prototype, "crumbstest"), nullptr);
    prototype->Release();

    // Read from the checks below: the template name, a position of (3, 4, 0), and 0.3 s of
    // emission.
    RunNow({"Template:crumbstest,3,4,0,0.3"});
    Tick(0.0f);
    auto* fx = Cast<CParticleFXNode>(GWorld->GetRootNode()->FindChildByCName(CName("CrumbsTest"), false));
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->GetTransform()->GetPosition(), Vector3(3, 4, 0));
    // Twelve ticks of 1/30 s make 0.4 s: emission has stopped at 0.3 s, but 0.2 s particles
    // spawned late are still alive.
    for (int i = 0; i < 12; ++i)
        Tick(1.0f / 30.0f);
    EXPECT_TRUE(fx->IsStopping()) << "0.3 s of emission";
    EXPECT_GT(fx->GetNumLiveParticles(), 0u);
    for (int i = 0; i < 12; ++i)
        Tick(1.0f / 30.0f);
    // After another 0.4 s every particle has expired, yet the node itself is kept.
    EXPECT_EQ(fx->GetNumLiveParticles(), 0u);
    EXPECT_EQ(GWorld->GetRootNode()->FindChildByCName(CName("CrumbsTest"), false), fx)
        << "the action's effect stops but stays";
}

TEST_F(DrawableActionsTest, MoveToPointWalksAPath)
{
    auto* path = MakeNodeAt<CPointsNode>("Route", Vector3(10, 0, 0));
    // The points are local to the path at (10, 0, 0), so point 1, (2, 1), is (12, 1, 0) in the
    // world.
    path->m_Points = {{0, 0, 0}, {2, 1, 0}};
    CNode* mover = MakeNodeAt<CNode>("Mover", Vector3());
    Add(path);
    Add(mover);
    Tick(0.0f);
    RunNow({"MoveToPoint:" + H(mover) + "," + H(path) + ",1,0"});
    EXPECT_EQ(mover->GetTransform()->GetPosition(), Vector3(12, 1, 0));
    m_Log.Clear();
    // Index 5 is past the two points, so the mover stays where it is and a message is logged.
    RunNow({"MoveToPoint:" + H(mover) + "," + H(path) + ",5,0"});
    EXPECT_EQ(mover->GetTransform()->GetPosition(), Vector3(12, 1, 0));
    EXPECT_TRUE(m_Log.Contains("no control point 5"));
    // With a nonzero last argument the move takes time instead of jumping. Seventy frames of 1/60
    // s (about 1.17 s) are enough to reach point 0 at (10, 0, 0).
    RunNow({"MoveToPoint:" + H(mover) + "," + H(path) + ",0,1"});
    for (int i = 0; i < 70; ++i)
        Tick(1.0f / 60.0f);
    EXPECT_EQ(mover->GetTransform()->GetPosition(), Vector3(10, 0, 0));
}
} // namespace
