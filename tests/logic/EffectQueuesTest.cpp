// The ready-made effect queues: what they do to the node over time, which runner they make, and
// whether it replaces the node's queue.
#include "LogicTestSupport.h"

#include "scene/SubSceneNode.h"

#include <functional>

namespace
{
using EffectQueuesTest = LogicFixture;

float ExtraScale(CNode* node)
{
    const ExtraTrans* extra = node->GetTransform()->GetExtra();
    return extra ? extra->m_Scale : 1.0f;
}
} // namespace

// Three checks in one: a fade given a null parent is registered as the node's action and sits
// under the root, a fade given a parent is not registered for the node, and both runners end.
TEST_F(EffectQueuesTest, FadeRegistersForTheNodeUnlessGivenAParent)
{
    CNode* node = Make("Node");
    CNode* holder = Make("Holder");
    CActionNode* registered = m_Manager->FX_Fade(node, 0.0f, 1.0f, 0.25f, nullptr);
    EXPECT_EQ(node->GetAction(), registered);
    EXPECT_EQ(registered->GetParent(), Root());
    // The check comes straight after the call with no Tick, so the runner's first tick has already
    // run inside FX_Fade.
    EXPECT_FLOAT_EQ(node->GetTransparency(), 1.0f) << "the line runs in the runner's first tick";

    CActionNode* loose = m_Manager->FX_Fade(node, 1.0f, 0.5f, 0.25f, holder);
    EXPECT_EQ(loose->GetParent(), holder);
    EXPECT_EQ(node->GetAction(), registered) << "a runner with a parent is registered for nothing";
    // Three 0.125 s steps reach 0.375 s, beyond the 0.25 s both fades were given, so neither
    // runner is left alive.
    Ticks(3);
    EXPECT_EQ(LiveRunners(), 0u);
}

TEST_F(EffectQueuesTest, PlumsBounceTheExtraScaleAndEndAtOne)
{
    // Each case starts one plum effect and gives the extra scale expected after exactly one tick.
    struct SCase
    {
        const char* m_Name;
        std::function<CActionNode*(CppActionManager&, CNode*)> m_Start;
        float m_First; // the extra scale after the first tick
    };
    const std::vector<SCase> cases = {
        {"FX_Plum", [](CppActionManager& m, CNode* n) { return m.FX_Plum(n, 0.2f); }, 0.8f},
        {"FX_ClickPlum", [](CppActionManager& m, CNode* n) { return m.FX_ClickPlum(n); }, 0.9f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        CNode* node = MakeAt("Node", {});
        // Hidden first, so the IsShown check after the first tick proves the effect itself shows
        // the node.
        node->Show(false);
        CActionNode* runner = c.m_Start(*m_Manager, node);
        EXPECT_EQ(node->GetAction(), runner);
        Tick();
        EXPECT_TRUE(node->IsShown());
        EXPECT_NEAR(ExtraScale(node), c.m_First, 1e-5f);
        // The bounce goes through the extra scale only, so the transform's own scale is untouched.
        EXPECT_FLOAT_EQ(node->GetTransform()->GetScale().x, 1.0f) << "the authored scale stays";
        // Thirty steps of 1/32 s cover 0.9375 s at a finer step, by which both effects have
        // settled back at 1 and their runners have gone.
        Ticks(30, 1.0f / 32.0f);
        EXPECT_NEAR(ExtraScale(node), 1.0f, 1e-5f);
        EXPECT_EQ(LiveRunners(), 0u);
        // Destroyed and released with a frame so the next case starts on a root without this node.
        node->Destroy();
        Tick();
    }
}

TEST_F(EffectQueuesTest, JumpGoesUpAndLandsExactlyAtTheStart)
{
    CNode* node = MakeAt("Node", {2, 5, 0});
    m_Manager->FX_Jump(node, 3.0f, 0.5f);
    // With no target the runner is not registered for the node, so GetAction stays null.
    EXPECT_EQ(node->GetAction(), nullptr) << "no target";
    Ticks(3);
    // After three steps y is 2, three less than the start of 5.
    EXPECT_NEAR(node->GetTransform()->GetPosition().y, 2.0f, 1e-4f) << "up is -y on screen";
    Ticks(4);
    // Compared exactly, not within a tolerance: the landing puts the node back on its start
    // position.
    EXPECT_EQ(node->GetTransform()->GetPosition(), Vector3(2, 5, 0));
    EXPECT_EQ(LiveRunners(), 0u);
}

TEST_F(EffectQueuesTest, ClickCopiesTheNodeFadesItAndSendsTheMessage)
{
    CLogicProbe* probe = Probe("Probe");
    CNode* parent = MakeAt("Parent", {10, 0, 0});
    CNode* button = MakeAt("Button", {1, 2, 0}, parent);
    Tick();
    m_Manager->FX_Click(button, "Clicked");
    EXPECT_TRUE(GInput->IsLocked());
    EXPECT_GE(GInput->m_InputLockTime, 0.5f);
    // The clone is made before its runner, so it is the last child but one of the root.
    CNode* clone = Root()->GetChild(Root()->GetNumChildren() - 2); // the runner came after it
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->m_Name, CName("Button"));
    EXPECT_EQ(clone->GetLayer(), 30000);
    // The button sits at local (1, 2, 0) under a parent at (10, 0, 0), so the copy at the root
    // lands at (11, 2, 0).
    EXPECT_EQ(clone->GetTransform()->GetPosition(), Vector3(11, 2, 0)) << "at the button's world position";
    Ticks(4);
    EXPECT_EQ(probe->m_Messages.size(), 1u);
    EXPECT_FALSE(clone->IsMarkedToDestroy());
    Tick(); // the fade and scale end at 0.3 s; the copy goes
    EXPECT_EQ(LiveRunners(), 0u);
    // Only the copy is animated and destroyed; the button keeps its parent and stays alive.
    EXPECT_EQ(button->GetParent(), parent);
    EXPECT_FALSE(button->IsMarkedToDestroy());
}

TEST_F(EffectQueuesTest, ClickFlashBlinksAWhiteCopyAboveTheNode)
{
    CLogicProbe* probe = Probe("Probe");
    CNode* button = MakeAt("Button", {1, 2, 0});
    button->SetLayer(5);
    m_Targets.m_Animation[button] = "wave";
    CActionNode* runner = m_Manager->FX_ClickFlash(button, "Flashed");
    ASSERT_NE(runner, nullptr);
    // The copy is inserted right after the button, so it is found as its next sibling.
    CNode* clone = button->GetNextSibling();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->m_Layer, 6);
    EXPECT_EQ(m_Targets.m_Blend[clone], ActionBlend::SolidColor);
    EXPECT_EQ(m_Targets.m_Animation[clone], "wave");
    // The copy is then tracked by handle, not by pointer, so its removal can be detected without
    // touching a released object.
    const unsigned handle = unsigned(std::stoul(H(clone)));
    bool hidden = false;
    // The handle is checked before each IsShown call, so the clone is only read while it still
    // exists; at most 30 steps of 1/32 s are tried.
    for (int i = 0; i < 30 && m_Manager->FindNodeByHandle(handle); ++i)
    {
        hidden = hidden || !clone->IsShown();
        Tick(1.0f / 32.0f);
    }
    EXPECT_EQ(m_Manager->FindNodeByHandle(handle), nullptr) << "the copy went";
    EXPECT_TRUE(hidden) << "it blinked";
    EXPECT_EQ(probe->m_Messages.size(), 1u);
    // One more frame lets the runner itself finish after its copy has gone.
    Tick();
    EXPECT_EQ(LiveRunners(), 0u);
}

TEST_F(EffectQueuesTest, SubSceneFadesInUnderItsParent)
{
    CNode* holder = Make("Holder");
    CSubSceneNode* sub = m_Manager->FX_SubScene("menu", 7, holder);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetParent(), holder);
    // The sub-scene node's name is the scene name with "SubScene" appended.
    EXPECT_EQ(sub->m_Name, CName("menuSubScene"));
    EXPECT_EQ(sub->m_Layer, 7);
    EXPECT_EQ(sub->m_Scene, "menu");
    Tick();
    EXPECT_FLOAT_EQ(sub->GetTransparency(), 0.0f);
    Ticks(4);
    EXPECT_FLOAT_EQ(sub->GetTransparency(), 1.0f);
}

TEST_F(EffectQueuesTest, CloneFadeDestroyAndWaitFadeAndDie)
{
    CNode* node = MakeAt("Node", {3, 0, 0});
    m_Manager->FX_CloneFadeDestroy(node, 0.25f);
    // As with a click, the clone comes before its runner among the root's children.
    CNode* clone = Root()->GetChild(Root()->GetNumChildren() - 2);
    EXPECT_NE(clone, node);
    Ticks(3);
    EXPECT_EQ(LiveRunners(), 0u);
    EXPECT_FALSE(node->IsMarkedToDestroy());

    node->SetTransparency(0.5f);
    CActionNode* dying = m_Manager->FX_WaitFadeAndDie(node, 0.25f, 0.25f);
    EXPECT_EQ(node->GetAction(), dying);
    Ticks(3);
    // The first three steps reach 0.375 s; transparency is still the 0.5 it was given, and it
    // changes only by the next step at 0.5 s.
    EXPECT_FLOAT_EQ(node->GetTransparency(), 0.5f) << "faded from where it was, after the wait";
    Tick();
    EXPECT_FLOAT_EQ(node->GetTransparency(), 0.25f);
    Ticks(2);
    // The runner's registration for the node is gone as well as the runner.
    EXPECT_TRUE(m_Manager->GetNumActionsForNodes() == 0u);
    EXPECT_EQ(LiveRunners(), 0u);
}

TEST_F(EffectQueuesTest, ScreenTransitionsSlideAcrossOrIn)
{
    for (const char* name : {"screentransitionin", "screentransitionout"})
    {
        // Each cover is kept as a dynamic template under its own name and the source node is
        // destroyed; the Tick below releases it.
        CNode* cover = MakeAt(name, {0, 100, 0});
        World()->PrepareDynamicTemplate(cover, name);
        cover->Destroy();
    }
    Tick();
    // Mode 2 makes no transition and returns null.
    EXPECT_EQ(m_Manager->FX_ScreenTransition(2), nullptr);
    const unsigned before = Root()->GetNumChildren();
    ASSERT_NE(m_Manager->FX_ScreenTransition(1), nullptr);
    EXPECT_GE(GInput->m_InputLockTime, 0.55f);
    ASSERT_NE(m_Manager->FX_ScreenTransition(0), nullptr);
    // Each accepted call adds a cover followed by its runner, so the cover from mode 1 is at
    // `before` and the one from mode 0 is two children later.
    CNode* in = Root()->GetChild(before);
    CNode* out = Root()->GetChild(before + 2);
    EXPECT_EQ(in->GetTransform()->GetPosition(), Vector3(0, 100, 0));
    EXPECT_EQ(out->GetTransform()->GetPosition(), Vector3(-256, 100, 0));
    EXPECT_EQ(in->m_Name, CName("screentransitionin"));
    Ticks(6);
    EXPECT_EQ(Root()->FindChildByName("screentransitionin"), nullptr) << "the cover that slid across went";
    EXPECT_EQ(out->GetTransform()->GetPosition(), Vector3(1024, 100, 0));
    EXPECT_FALSE(out->IsMarkedToDestroy()) << "the cover that slid in stays";
    EXPECT_EQ(LiveRunners(), 0u);
}
