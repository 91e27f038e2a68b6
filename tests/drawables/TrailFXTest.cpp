#include "DrawablesTestSupport.h"

#include "drawables/TrailFXNode.h"
#include "scene/World.h"

#include <cmath>

namespace
{
class TrailFXTest : public DrawablesFixture
{
protected:
    void SetUp() override
    {
        DrawablesFixture::SetUp();
        m_Game->OnPlay(false);
    }

    // A mover with a trail of `width` and `life` under it.
    CTrailFXNode* MakeTrail(float width, float life)
    {
        m_Mover = MakeNodeAt<CNode>("Mover", Vector3());
        CTrailFXNode* trail = MakeNode<CTrailFXNode>("Trail", m_Mover);
        trail->m_Width = width;
        trail->m_LifeTime = life;
        Add(m_Mover);
        return trail;
    }

    // Moves the mover by `step` along x each frame of 1/60 s.
    void Move(int frames, float step)
    {
        for (int i = 0; i < frames; ++i)
        {
            m_Mover->GetTransform()->Move(Vector3(step, 0, 0));
            Tick(1.0f / 60.0f);
        }
    }

    bool InWorld(const char* name) const
    {
        return GWorld->GetRootNode()->FindChildByCName(CName(name), true) != nullptr;
    }

    CNode* m_Mover = nullptr;
};

TEST_F(TrailFXTest, LengthFollowsSpeedAndLifeTime)
{
    // A point per Width moved, living LifeTime: at speed v the trail holds about v * LifeTime / Width points.
    struct Case
    {
        float width, life, stepPerFrame;
        unsigned low, high;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 0.1f, 5, 8},  // 6 units/s: ~6 points
        {0.5f, 1.0f, 0.1f, 11, 14}, // twice the life, twice the length
        {0.25f, 0.5f, 0.1f, 9, 11},  // a point every third frame: ~10
        {2.0f, 0.5f, 0.1f, 2, 3},    // wide: the head and one laid point
    };
    for (const Case& c : cases)
    {
        CTrailFXNode* trail = MakeTrail(c.width, c.life);
        Move(120, c.stepPerFrame);
        EXPECT_GE(trail->GetNumPoints(), c.low) << c.width << " " << c.life;
        EXPECT_LE(trail->GetNumPoints(), c.high) << c.width << " " << c.life;
        EXPECT_EQ(trail->GetVertices().size(), trail->GetNumPoints() * 2);
        EXPECT_EQ(trail->GetRenderObjects()[0]->m_Count, trail->GetNumPoints() * 2);
        m_Mover->Destroy();
        Tick(0.0f);
    }
}

TEST_F(TrailFXTest, RibbonFadesAlongItsAgeAndFacesTheCamera)
{
    CTrailFXNode* trail = MakeTrail(0.5f, 1.0f);
    Move(60, 0.1f);
    const std::vector<TexCoord>& uv = trail->GetTexCoords();
    ASSERT_GE(uv.size(), 6u);
    EXPECT_FLOAT_EQ(uv[0].u, 0.99f) << "the oldest end";
    EXPECT_NEAR(uv[uv.size() - 1].u, 0.0f, 0.02f) << "the head is new";
    for (size_t i = 2; i < uv.size(); i += 2)
    {
        EXPECT_LE(uv[i].u, uv[i - 2].u + 1e-5f) << "younger toward the head";
        EXPECT_EQ(uv[i].v, 0.0f);
        EXPECT_EQ(uv[i + 1].v, 1.0f);
    }
    // Moving along x with the view along -z: the two edges are Width apart in y.
    const std::vector<Vector3>& v = trail->GetVertices();
    EXPECT_NEAR(std::fabs(v[2].y - v[3].y), 0.5f, 1e-4f);
    EXPECT_NEAR(v[2].x, v[3].x, 1e-4f);
}

TEST_F(TrailFXTest, StandingStillTheTrailRunsOutAndDrawsNothing)
{
    CTrailFXNode* trail = MakeTrail(0.5f, 0.5f);
    Move(30, 0.1f);
    ASSERT_GT(trail->GetNumPoints(), 2u);
    Move(40, 0.0f);
    EXPECT_LE(trail->GetNumPoints(), 1u);
    EXPECT_EQ(trail->GetRenderObjects()[0]->m_Count, 0);
    EXPECT_TRUE(InWorld("Trail")) << "a trail that is not detached stays";
}

TEST_F(TrailFXTest, DetachedTrailFadesOutThenGoes)
{
    CTrailFXNode* trail = MakeTrail(0.5f, 0.5f);
    Move(30, 0.1f);
    trail->Die();
    Move(10, 0.1f);
    EXPECT_TRUE(InWorld("Trail"));
    EXPECT_LT(trail->GetNumPoints(), 6u) << "no new points once detached";
    Move(30, 0.1f);
    EXPECT_FALSE(InWorld("Trail"));
}

TEST_F(TrailFXTest, BadSettingsDrawNothingAndLongLivesAreCapped)
{
    for (float width : {0.0f, -1.0f})
    {
        m_Log.Clear();
        CTrailFXNode* trail = MakeTrail(width, 0.5f);
        Move(30, 0.1f);
        EXPECT_EQ(trail->GetNumPoints(), 0u) << width;
        EXPECT_TRUE(m_Log.Contains("must be above 0")) << width;
        m_Mover->Destroy();
        Tick(0.0f);
    }
    // Living for ever and moving far each frame: the oldest points make room.
    CTrailFXNode* trail = MakeTrail(0.01f, 1.0e6f);
    Move(int(CTrailFXNode::MaxPoints) + 100, 1.0f);
    EXPECT_EQ(trail->GetNumPoints(), CTrailFXNode::MaxPoints);
}
} // namespace
