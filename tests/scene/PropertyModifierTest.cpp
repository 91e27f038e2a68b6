// Property modifiers: resolving dotted property paths and the four functions over time.
#include "SceneTestSupport.h"

#include "scene/PropertyModifierNode.h"

#include <cmath>

namespace
{
class PropertyModifierTest : public SceneFixture
{
protected:
    // A target probe with a transform under the root, the modifier below it; the game plays.
    CPropertyModifierNode* Setup(const std::string& path, EModifierFunc function, std::vector<Vector3> values,
                                 float speed)
    {
        m_Target = Probe("Target");
        m_Target->CreateTransform();
        m_Child = Probe("Child", m_Target);
        auto* modifier = CObject::CreateObject<CPropertyModifierNode>();
        modifier->m_Name = "Modifier";
        modifier->m_PropertyName = path;
        modifier->m_Function = function;
        modifier->m_Values = std::move(values);
        modifier->m_Speed = speed;
        modifier->m_StartTime = 0.0f;
        m_Target->AddChild(modifier);
        World()->AddNodeToRoot(m_Target);
        m_Game->OnPlay(false);
        Tick();
        return modifier;
    }

    CProbeNode* m_Target = nullptr;
    CProbeNode* m_Child = nullptr;
};
} // namespace

TEST_F(PropertyModifierTest, PathsThatDoNotNameADrivableValueLeaveItInactive)
{
    struct Case
    {
        const char* path;
        bool active;
    };
    const Case cases[] = {
        {"Transparency", true},
        {"Transform.Position", true},
        {"Transform.Position.X", true},
        {"Size", true},
        {"Nope", false},
        {"Transform.Nope", false},
        {"Name", false},      // a name is no number
        {"Transform", false}, // a transform is no vector
        {"", false},
        {"Peer.Size", false}, // a null reference ends the search
    };
    for (const Case& c : cases)
    {
        CPropertyModifierNode* modifier = Setup(c.path, MM_Sinus, {Vector3(0, 0, 0), Vector3(1, 1, 1)}, 1.0f);
        EXPECT_EQ(modifier->IsActive(), c.active) << c.path;
        Tick();
        m_Target->Destroy();
        Tick();
    }

    // A missing transform is not made up; a missing effect offset is.
    CPropertyModifierNode* modifier = Setup("Transform.Extra.Scale", MM_Sinus, {Vector3(1, 0, 0), Vector3(2, 0, 0)}, 1.0f);
    EXPECT_TRUE(modifier->IsActive());
    ASSERT_NE(m_Target->GetTransform()->GetExtra(), nullptr);
    CNode* bare = Probe("Bare");
    auto* onBare = CObject::CreateObject<CPropertyModifierNode>();
    onBare->m_PropertyName = "Transform.Position";
    onBare->m_TargetNode = bare;
    World()->AddNodeToRoot(bare);
    World()->AddNodeToRoot(onBare);
    Tick();
    EXPECT_FALSE(onBare->IsActive());
    EXPECT_EQ(bare->GetTransform(), nullptr);
}

TEST_F(PropertyModifierTest, SinusOnTransparencyOscillatesAndChildrenFollow)
{
    CPropertyModifierNode* modifier = Setup("Transparency", MM_Sinus, {Vector3(0.2f, 0, 0), Vector3(1, 0, 0)}, 2.0f);
    m_Child->SetTransparency(0.5f);
    ASSERT_TRUE(modifier->IsActive());
    float low = 10.0f, high = -10.0f;
    std::vector<float> samples;
    const float dt = 1.0f / 60.0f;
    const int perPeriod = int(std::round(3.14159265f / dt)); // the period is pi seconds
    for (int i = 0; i < 2 * perPeriod; ++i)
    {
        Tick(dt);
        const float value = m_Target->GetTransparency();
        low = std::min(low, value);
        high = std::max(high, value);
        samples.push_back(value);
        EXPECT_FLOAT_EQ(m_Child->GetAbsoluteTransparency(), value * 0.5f);
    }
    EXPECT_NEAR(low, 0.2f, 1e-3f);
    EXPECT_NEAR(high, 1.0f, 1e-3f);
    for (int i = 0; i < perPeriod; ++i)
        EXPECT_NEAR(samples[i], samples[i + perPeriod], 0.01f) << i;

    // State 0 pauses it; any other state resumes.
    modifier->OnChangeState(0);
    const float held = m_Target->GetTransparency();
    Ticks(10);
    EXPECT_EQ(m_Target->GetTransparency(), held);
    modifier->OnChangeState(1);
    Tick();
    EXPECT_NE(m_Target->GetTransparency(), held);
}

TEST_F(PropertyModifierTest, ConstantKeysAreHeldInTurn)
{
    Setup("Size", MM_Const, {Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0)}, 0.5f);
    // Sampled about the middle of each half second: each key for half a second, cycling.
    Ticks(14);
    std::vector<float> seen;
    for (int step = 0; step < 5; ++step)
    {
        seen.push_back(m_Target->m_Size);
        Ticks(30);
    }
    EXPECT_EQ(seen, (std::vector<float>{1, 2, 3, 1, 2}));
}

TEST_F(PropertyModifierTest, LinearMovesTheTransformThroughTheKeys)
{
    CPropertyModifierNode* modifier =
        Setup("Transform.Position", MM_Linear, {Vector3(0, 0, 0), Vector3(3, 4, 0)}, 5.0f);
    ASSERT_TRUE(modifier->IsActive());
    Ticks(30, 1.0f / 60.0f); // half a second at 5 units per second along (0.6, 0.8)
    EXPECT_TRUE(m_Target->GetTransform()->GetPosition().Equals(Vector3(1.5f + 5 / 60.0f * 0.6f, 2 + 5 / 60.0f * 0.8f, 0),
                                                               0.1f));
    EXPECT_TRUE(m_Target->GetTransform()->GetWorldPosition().Equals(m_Target->GetTransform()->GetPosition()))
        << "the world matrix follows";
    Ticks(40, 1.0f / 60.0f);
    // The first goal was reached and the way back began.
    EXPECT_LT(m_Target->GetTransform()->GetPosition().x, 3.0f);
    Ticks(120, 1.0f / 60.0f);
    const Vector3 p = m_Target->GetTransform()->GetPosition();
    EXPECT_GE(p.x, -1e-4f);
    EXPECT_LE(p.x, 3.0f + 1e-4f);
    m_Target->Destroy();
    Tick();

    // One key: it is approached and held.
    Setup("Size", MM_Linear, {Vector3(2, 0, 0)}, 1.0f);
    Ticks(180);
    EXPECT_EQ(m_Target->m_Size, 2.0f);
}

TEST_F(PropertyModifierTest, RandomValuesStayWithinTheKeys)
{
    Setup("Transform.Scale", MM_Random, {Vector3(1, 2, 3), Vector3(2, 3, 4)}, 10.0f);
    std::vector<Vector3> values;
    for (int i = 0; i < 60; ++i)
    {
        Tick();
        const Vector3 s = m_Target->GetTransform()->GetScale();
        if (s == Vector3(1, 1, 1))
            continue; // the first pick comes within a tenth of a second
        EXPECT_TRUE(s.x >= 1 && s.x <= 2 && s.y >= 2 && s.y <= 3 && s.z >= 3 && s.z <= 4) << i;
        if (values.empty() || !(values.back() == s))
            values.push_back(s);
    }
    EXPECT_GE(values.size(), 5u) << "about ten new values a second";
}

TEST_F(PropertyModifierTest, NothingMovesWhileEditingOrWithoutAReferencedTarget)
{
    CProbeNode* other = Probe("Other");
    auto* modifier = CObject::CreateObject<CPropertyModifierNode>();
    modifier->m_PropertyName = "Size";
    modifier->m_Function = MM_Const;
    modifier->m_Values = {Vector3(5, 0, 0)};
    modifier->m_TargetNode = other;
    World()->AddNodeToRoot(other);
    World()->AddNodeToRoot(modifier);
    Ticks(5);
    EXPECT_EQ(other->m_Size, 0.0f) << "not before the game plays";
    m_Game->OnPlay(false);
    Tick();
    EXPECT_EQ(modifier->GetTarget(), other);
    EXPECT_EQ(other->m_Size, 5.0f);

    // The target going away stops the modifier before the target is released.
    other->m_Size = 1.0f;
    other->Destroy();
    Tick();
    EXPECT_FALSE(modifier->IsActive());
    Ticks(3);
}
