/*
 * Tests CMotionSpriteNode playing the sample motion, written as "definitions/bird.mspr", over a 32
 * x 32 "atlas" picture. The cases cover its defaults, one render object per piece of the current
 * frame, the node matrix that scales and anchors the motion, animation switching and queuing with
 * the NE_AnimationFinished event, playback bounds, and a missing or damaged file. MakeBird
 * creates, places and adds a node that reports finished animations to OnEvent, which records each
 * payload as an animation name.
 */
#include "DrawablesTestSupport.h"

#include "drawables/MotionSpriteNode.h"
#include "render/RenderTables.h"
#include "resources/Texture.h"

#include <vector>

namespace
{
class MotionSpriteTest : public DrawablesFixture
{
protected:
    void SetUp() override
    {
        DrawablesFixture::SetUp();
        WritePng("atlas", 32, 32);
        WriteData("definitions/bird.mspr", MsprFile::Sample().Encode());
    }

    CMotionSpriteNode* MakeBird(const char* animation, unsigned short passes = TestPass::GUI2D,
                                const Vector3& position = Vector3())
    {
        auto* bird = CObject::CreateObject<CMotionSpriteNode>();
        bird->m_Name = CName("Bird");
        bird->m_MotionSprite = CName("bird");
        bird->m_Animation = animation;
        bird->m_RenderPasses = passes;
        bird->CreateTransform()->SetPosition(position);
        bird->GetEventListener(CNode::NE_AnimationFinished)->Connect(this, &MotionSpriteTest::OnEvent);
        Add(bird);
        return bird;
    }

    void OnEvent(CNode* node, unsigned char event, void* payload)
    {
        // The payload is read as a pointer to the name of the finished animation.
        m_Events.push_back(*static_cast<const std::string*>(payload));
    }

    // Pieces drawn now (objects with a count).
    static unsigned Drawn(const CNode* node)
    {
        unsigned drawn = 0;
        for (const RenderObject* object : node->GetRenderObjects())
            drawn += object->m_Count > 0;
        return drawn;
    }

    std::vector<std::string> m_Events;
};

TEST_F(MotionSpriteTest, ConstructedForTheGUIPass)
{
    auto* node = CObject::CreateObject<CMotionSpriteNode>();
    EXPECT_EQ(node->m_RenderPasses, TestPass::GUI2D);
    EXPECT_EQ(node->m_BlendMode, BM_Alpha);
    EXPECT_EQ(node->GetTickPriority(), 130);
    node->Release();
}

TEST_F(MotionSpriteTest, OneRenderObjectPerPieceOfTheFrame)
{
    CMotionSpriteNode* bird = MakeBird("idle");
    ASSERT_NE(bird->GetResource(), nullptr);
    m_Game->OnPlay(false);
    Tick(0.0f);
    ASSERT_EQ(bird->GetRenderObjects().size(), 1u);
    const RenderObject* first = bird->GetRenderObjects()[0];
    EXPECT_EQ(first->m_VertexFormat, 8);
    EXPECT_EQ(first->m_BlendMode, BM_Alpha);
    // Count is in triangles: the sample's first piece has 6 indices, giving 2.
    EXPECT_EQ(first->m_Count, 2);
    EXPECT_EQ(first->m_Indices, g_Indices.data());
    EXPECT_EQ(first->m_TexMatrix, &g_TextureMatrix16);
    EXPECT_EQ(first->m_Matrix, &bird->GetNodeMatrix());
    EXPECT_EQ(first->m_Vertices, bird->GetResource()->m_VertexData.data());
    ASSERT_NE(first->m_Texture, nullptr);
    EXPECT_EQ(first->m_Texture->GetLoadKey(), "atlas");

    // At 10 fps, 0.1 s advances exactly one frame.
    Tick(0.1f); // frame 1: pieces 1 (kind 0) and 2 (kind 2)
    ASSERT_EQ(bird->GetRenderObjects().size(), 2u);
    const RenderObject* plain = bird->GetRenderObjects()[0];
    const RenderObject* solid = bird->GetRenderObjects()[1];
    EXPECT_EQ(plain->m_VertexFormat, 5);
    // Piece 1 starts 48 bytes into the shared vertex data, and its object points there instead of
    // holding a copy.
    EXPECT_EQ(plain->m_Vertices, bird->GetResource()->m_VertexData.data() + 48);
    EXPECT_EQ(solid->m_BlendMode, BM_SolidColor);
    // The third piece has 3 indices, giving one triangle.
    EXPECT_EQ(solid->m_Count, 1);

    Tick(0.1f); // back to frame 0: the second object draws nothing
    EXPECT_EQ(Drawn(bird), 1u);
    EXPECT_EQ(bird->GetRenderObjects().size(), 2u);

    // A node tinted through its blend mode colours every piece but the solid ones.
    bird->m_BlendMode = BM_Tint;
    Tick(0.1f);
    EXPECT_EQ(bird->GetRenderObjects()[0]->m_BlendMode, BM_Tint);
    EXPECT_EQ(bird->GetRenderObjects()[0]->m_ColorRef, &bird->m_Color);
    EXPECT_EQ(bird->GetRenderObjects()[1]->m_BlendMode, BM_SolidColor);
    EXPECT_EQ(bird->GetRenderObjects()[1]->m_ColorRef, nullptr);

    // Rebuilt render objects are filled again on the next tick.
    bird->CreateRenderObjects();
    Tick(0.01f);
    EXPECT_EQ(Drawn(bird), 2u);
}

TEST_F(MotionSpriteTest, NodeMatrixScalesAndAnchorsTheMotion)
{
    struct Case
    {
        unsigned short passes;
        Vector3 raw, expected;
    };
    // Motion 60 x 30, divisor 30, size 2, anchor at the centre, node at (100, 50).
    const Case cases[] = {
        {TestPass::GUI2D, {900, 450, 0}, {100, 50, 0}},
        {TestPass::GUI2D, {0, 0, 0}, {40, 20, 0}},
        {TestPass::Main3D, {0, 0, 0}, {40, 80, 0}}, // y up in a camera pass
    };
    for (const Case& c : cases)
    {
        CMotionSpriteNode* bird = MakeBird("idle", c.passes, Vector3(100, 50, 0));
        bird->m_Size = Vector2(2, 2);
        bird->m_AnchorPoint = Vector2(0.5f, 0.5f);
        bird->OnTick(0.0f);
        const Vector3 p = bird->GetNodeMatrix().TransformPoint(c.raw);
        EXPECT_NEAR(p.x, c.expected.x, 1e-3f) << c.passes;
        EXPECT_NEAR(p.y, c.expected.y, 1e-3f) << c.passes;
        // The node is destroyed and a tick clears it before the next case adds a new bird.
        bird->Destroy();
        Tick(0.0f);
    }
}

TEST_F(MotionSpriteTest, LoopedAnimationReturnsToThePreviousOneWithoutEventFour)
{
    CMotionSpriteNode* bird = MakeBird("idle");
    m_Game->OnPlay(false);
    Tick(0.05f);
    // Plays "jump" with 1 and remembers "idle" as the animation to go back to.
    bird->SetAnimation("jump", 1);
    EXPECT_EQ(bird->GetQueuedAnimation(), "idle");
    // Jump's 3 frames at 10 fps end after three 0.1 s ticks.
    for (int i = 0; i < 3; ++i)
        Tick(0.1f);
    EXPECT_EQ(bird->m_Animation, "idle") << "jump played once";
    EXPECT_TRUE(m_Events.empty());

    Tick(0.1f);
    Tick(0.1f);
    // Idle's 2 frames loop after two more ticks, and the loop's end is reported with the name
    // "idle".
    EXPECT_EQ(m_Events, std::vector<std::string>({"idle"})) << "an endless loop reports each end";

    bird->QueueAnimation("jump");
    Tick(0.1f);
    Tick(0.1f);
    EXPECT_EQ(bird->m_Animation, "jump");
    // Handing over to the queued animation adds no further finished event.
    EXPECT_EQ(m_Events.size(), 1u);
}

TEST_F(MotionSpriteTest, SameAnimationKeepsPlayingAndUnknownOnesIdle)
{
    CMotionSpriteNode* bird = MakeBird("jump");
    m_Game->OnPlay(false);
    Tick(0.15f);
    bird->SetAnimation("jump", 0);
    // 0.15 s at 10 fps is frame 1.5; setting the animation that is already playing keeps that
    // position.
    EXPECT_FLOAT_EQ(bird->GetCurrentFrame(), 1.5f);

    bird->SetAnimation("nothing", 0);
    // An unknown name leaves no current animation, and later ticks report nothing.
    EXPECT_EQ(bird->GetCurrentAnimation(), nullptr);
    Tick(1.0f);
    EXPECT_TRUE(m_Events.empty());

    bird->SetAnimation("jump", 0);
    for (int i = 0; i < 10; ++i)
    {
        // For jump's three frames a random start stays within 0 to 2.
        bird->RandomizeCurrFrame();
        EXPECT_GE(bird->GetCurrentFrame(), 0.0f);
        EXPECT_LE(bird->GetCurrentFrame(), 2.0f);
    }
}

TEST_F(MotionSpriteTest, BackwardOrFastPlaybackStaysWithinTheFrames)
{
    CMotionSpriteNode* bird = MakeBird("jump");
    m_Game->OnPlay(false);
    // Speed -3 plays backward and 40 skips many frames per tick; either way the frame must wrap
    // into [0, 3).
    bird->m_AnimSpeed = -3.0f;
    for (int i = 0; i < 5; ++i)
        Tick(0.17f);
    bird->m_AnimSpeed = 40.0f;
    for (int i = 0; i < 5; ++i)
        Tick(0.17f);
    EXPECT_GE(bird->GetCurrentFrame(), 0.0f);
    EXPECT_LT(bird->GetCurrentFrame(), 3.0f);
}

TEST_F(MotionSpriteTest, MissingOrDamagedFileLeavesTheNodeIdle)
{
    // Only the first 40 bytes are kept, so the file is read as damaged.
    WriteData("definitions/cut.mspr", MsprFile::Sample().Encode().substr(0, 40));
    for (const char* name : {"nowhere", "cut"})
    {
        auto* bird = CObject::CreateObject<CMotionSpriteNode>();
        bird->m_MotionSprite = CName(name);
        bird->m_Animation = "idle";
        bird->CreateTransform();
        Add(bird);
        // Both the missing and the cut file log that they cannot be loaded, and neither gives the
        // node a resource.
        EXPECT_TRUE(m_Log.Contains(std::string("definitions/") + name + ".mspr' cannot be loaded")) << name;
        EXPECT_EQ(bird->GetResource(), nullptr);
        m_Game->OnPlay(false);
        Tick(0.5f);
        EXPECT_TRUE(bird->GetRenderObjects().empty()) << name;
        EXPECT_FALSE(bird->HasAnimation("idle"));
    }
    EXPECT_TRUE(m_Log.Contains("is damaged"));
}
} // namespace
