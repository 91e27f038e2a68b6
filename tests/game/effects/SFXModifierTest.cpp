// The CSFX_ modifiers: their formulas over time, the random jitter of CSFX_Chaos, the hover glow of
// CSFX_Highlight, the waves of CSFX_Wave and the blinking of CSFX_ShowHide.
#include "drawables/SpriteNode.h"
#include "game/effects/SFX_Chaos.h"
#include "game/effects/SFX_Flash.h"
#include "game/effects/SFX_Highlight.h"
#include "game/effects/SFX_Pulse.h"
#include "game/effects/SFX_Roll.h"
#include "game/effects/SFX_ShowHide.h"
#include "game/effects/SFX_Swing.h"
#include "game/effects/SFX_Wave.h"
#include "scene/World.h"
#include "tests/game/effects/EffectsTestScene.h"
#include "tests/support/LogCapture.h"

#include <cmath>
#include <functional>

namespace
{
// Absolute tolerance for the formula checks; the expected values use the time that Tick sums, so
// they see the same float rounding as the nodes do.
constexpr float Tolerance = 1e-4f;

// A parent placed off its defaults, so a modifier that touches more than its own value shows.
CNode* Parent(const char* name)
{
    // The othersKept checks compare against these numbers: position (1,2,0), rotation (5,6,45) and
    // scale (2,3,1).
    CNode* parent = MakeNodeAt(name, Vector3(1.0f, 2.0f, 0.0f));
    parent->GetTransform()->SetRotation(Vector3(5.0f, 6.0f, 45.0f));
    parent->GetTransform()->SetScale(Vector3(2.0f, 3.0f, 1.0f));
    return parent;
}
}

// The fixture adds nothing; every test gets the seeded, playing game of EffectsSceneTest.
class SFXModifierTest : public EffectsSceneTest
{
};

// Each case attaches one modifier to a fresh Parent and first checks that nothing moves while the
// game is paused. It then checks the driven value after 1, 13 and 44 frames of 1/60 s in total
// against the case's formula.
TEST_F(SFXModifierTest, PeriodicModifiersFollowTheirFormulasWhileTheGamePlays)
{
    struct SCase
    {
        const char* name;
        // Builds the modifier as a child of the parent; only the parent is passed to Start.
        std::function<void(CNode* parent)> attach;
        // The value the modifier drives, and every other value it must leave alone.
        std::function<float(CNode* parent)> driven;
        // Maps the seconds played since the game resumed to the driven value, so paused frames
        // must not advance the modifier's clock.
        std::function<float(float time)> expected;
        std::function<bool(CNode* parent)> othersKept;
    };
    const auto transform = [](CNode* p) { return p->GetTransform(); };
    const SCase cases[] = {
        {"swing",
         [](CNode* p) {
             auto* fx = MakeNode<CSFX_Swing>("Swing", p);
             fx->m_Speed = 2.0f;
             // With x range 0, y range 10 and z range 30 under one sine, x stays 0 and y is always
             // z/3. The authored rotation (5,6,45) is replaced, not added to: z is 30
             // sin((0.25+t)·2), with m_StartTime as a phase offset.
             fx->m_Range = Vector3(0.0f, 10.0f, 30.0f);
             fx->m_StartTime = 0.25f;
         },
         [&](CNode* p) { return transform(p)->GetRotation().z; },
         [](float t) { return 30.0f * std::sin((0.25f + t) * 2.0f); },
         [&](CNode* p) {
             const Vector3 r = transform(p)->GetRotation();
             return r.x == 0.0f && std::fabs(r.y - r.z / 3.0f) < Tolerance; // the whole vector swings
         }},
        {"flash",
         [](CNode* p) {
             auto* fx = MakeNode<CSFX_Flash>("Flash", p);
             fx->m_Speed = 3.0f;
             // The sine is mapped from [-1,1] onto this range, so at t = 0 the transparency is 0.2
             // + 0.5·0.6 = 0.5.
             fx->m_Range = FloatRange{0.2f, 0.8f};
         },
         [](CNode* p) { return p->GetTransparency(); },
         [](float t) { return 0.2f + (std::sin(t * 3.0f) + 1.0f) * 0.5f * 0.6f; },
         [&](CNode* p) { return transform(p)->GetRotation().z == 45.0f; }},
        {"roll about y",
         [](CNode* p) {
             auto* fx = MakeNode<CSFX_Roll>("Roll", p);
             fx->m_Speed = 1.5f;
             fx->m_Range = 20.0f;
             // Axis 1 selects y, which becomes 20 sin(1.5t) in place of the authored 6; x and z
             // must keep 5 and 45.
             fx->m_Angle = 1;
         },
         [&](CNode* p) { return transform(p)->GetRotation().y; },
         [](float t) { return 20.0f * std::sin(t * 1.5f); },
         [&](CNode* p) { return transform(p)->GetRotation().x == 5.0f && transform(p)->GetRotation().z == 45.0f; }},
        {"pulse",
         [](CNode* p) {
             auto* fx = MakeNode<CSFX_Pulse>("Pulse", p);
             fx->m_Speed = 4.0f;
             // Only scale y is driven, as 1 + 0.1 sin(4t), ignoring the authored 3; x stays 2 and
             // z stays 1.
             fx->m_Scale = 0.1f;
         },
         [&](CNode* p) { return transform(p)->GetScale().y; },
         [](float t) { return std::sin(t * 4.0f) * 0.1f + 1.0f; },
         [&](CNode* p) { return transform(p)->GetScale().x == 2.0f && transform(p)->GetScale().z == 1.0f; }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CNode* parent = Parent(c.name);
        c.attach(parent);

        // Not playing: authored values stay.
        m_Game->m_Playing = false;
        // Start initializes the nodes while paused, so the five ticks below must leave the driven
        // value as initialization left it.
        Start({parent});
        const float before = c.driven(parent);
        Tick(5);
        EXPECT_EQ(c.driven(parent), before);

        m_Game->m_Playing = true;
        // Time restarts at zero when play resumes, matching the formulas' t.
        float time = 0.0f;
        for (int frames : {1, 12, 31})
        {
            // Tick returns its summed step, so the checks fall at 1/60, 13/60 and 44/60 s.
            time += Tick(frames);
            EXPECT_NEAR(c.driven(parent), c.expected(time), Tolerance) << "at " << time << " s";
            EXPECT_TRUE(c.othersKept(parent)) << "at " << time << " s";
        }
        parent->Destroy();
    }
}

// Runs twice. Speed 0 must jump straight onto each new target, and speed 3 must close in by 3/60 =
// 5% of the remaining distance each frame.
TEST_F(SFXModifierTest, ChaosGivesTheParentAnExtraLayerAndJumpsOrClosesInOnRandomTargets)
{
    for (float speed : {0.0f, 3.0f})
    {
        SCOPED_TRACE(speed);
        // Made without a transform, so the checks after Start show Chaos creating both the
        // transform and its extra layer.
        CNode* parent = MakeNode("Jittery"); // no transform of its own yet
        auto* chaos = MakeNode<CSFX_Chaos>("Chaos", parent);
        chaos->m_ChangeTime = FloatRange{0.1f, 0.2f};
        // A z range of 0 means every target must have z exactly 0.
        chaos->m_Range = Vector3(0.5f, 0.25f, 0.0f);
        chaos->m_Speed = speed;
        Start({parent});
        ASSERT_NE(parent->GetTransform(), nullptr);
        ExtraTrans* extra = parent->GetTransform()->GetExtra();
        ASSERT_NE(extra, nullptr) << "made on initialisation";
        // The first change time is already drawn from m_ChangeTime during initialization.
        EXPECT_GE(chaos->GetChangeTime(), 0.1f);
        EXPECT_LE(chaos->GetChangeTime(), 0.2f);

        int changes = 0;
        Vector3 firstTarget;
        for (int frame = 0; frame < 120; ++frame)
        {
            // State is sampled before the frame so the test can predict whether this frame reaches
            // the change time.
            const Vector3 before = extra->m_Position;
            const float changeTime = chaos->GetChangeTime();
            const float elapsed = chaos->GetElapsed();
            Tick(1);
            const Vector3 target = chaos->GetTarget();
            // A frame changes the target when elapsed plus one step passes changeTime. For
            // example, elapsed 0.15 with changeTime 0.16 changes at 0.1667; elapsed must then read
            // 0.
            if (elapsed + EffectsStep > changeTime)
            {
                ++changes;
                EXPECT_EQ(chaos->GetElapsed(), 0.0f);
                EXPECT_LE(std::fabs(target.x), 0.5f);
                EXPECT_LE(std::fabs(target.y), 0.25f);
                EXPECT_EQ(target.z, 0.0f);
                if (changes == 1)
                    firstTarget = target;
            }
            // Only the extra layer moves: before + (target − before)·0.05 at speed 3, or the
            // target itself at speed 0.
            const Vector3 expected = speed == 0.0f ? target : before + (target - before) * (EffectsStep * speed);
            EXPECT_NEAR(extra->m_Position.x, expected.x, 1e-5f) << "frame " << frame;
            EXPECT_NEAR(extra->m_Position.y, expected.y, 1e-5f) << "frame " << frame;
        }
        // 120 frames make 2 s, and changes at most 0.2 s apart give at least 10.
        EXPECT_GE(changes, 10); // every 0.1 to 0.2 s over two seconds
        EXPECT_NE(chaos->GetTarget().x, firstTarget.x) << "targets are drawn anew";
        EXPECT_EQ(parent->GetTransform()->GetPosition(), Vector3()) << "the authored position stays";
        parent->Destroy();
    }
}

// Covers the three ways the glow ends: its 0.5 s running out, hover refreshes keeping it alive for
// 30 frames, and the parent being faded.
TEST_F(SFXModifierTest, HighlightTintsItsParentAndGivesItBackWhenItEnds)
{
    struct SCase
    {
        const char* name;
        int refreshFrames;         // frames during which a hover keeps the glow at 0.5 s
        float fadeParentAt;        // seconds after which the parent is faded; < 0: never
        float expectedGoneAfter;   // seconds
    };
    const SCase cases[] = {
        {"runs out", 0, -1.0f, 0.5f},
        {"refreshed by hovering", 30, -1.0f, 1.0f},
        {"parent faded", 0, 0.2f, 0.2f + EffectsStep},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* button = MakeNodeAt<CSpriteNode>("Button", Vector3());
        button->m_RenderPasses = TestPass::Main3D;
        button->m_Color = Color(0.9f, 0.8f, 0.7f, 1.0f);
        // Start must switch this to BM_Tint, and the glow's end must bring BM_Alpha back.
        button->m_BlendMode = BM_Alpha;
        auto* glow = MakeNode<CSFX_Highlight>("Glow", button);
        glow->m_Speed = 8.0f;
        glow->m_Range = FloatRange{0.0f, 0.2f};
        glow->SetRemainingTime(0.5f);
        Start({button});
        EXPECT_EQ(button->m_BlendMode, BM_Tint);

        float time = 0.0f;
        int frame = 0;
        // The 3 s bound only stops the loop if the glow never removes itself.
        while (button->GetNumChildren() > 0 && time < 3.0f)
        {
            // The last refresh comes at frame 29, about 0.48 s, and 0.5 s more ends the glow near
            // 1.0 s.
            if (frame < c.refreshFrames)
                glow->SetRemainingTime(0.5f);
            // From 0.2 s the button sits at transparency 0.99, and the glow is expected gone one
            // step later.
            if (c.fadeParentAt >= 0.0f && time >= c.fadeParentAt)
                button->SetTransparency(0.99f);
            // Sampled before the tick so that left is the time remaining after this frame.
            const float remaining = glow->GetRemainingTime();
            time += Tick(1);
            ++frame;
            // The frame on which the glow leaves has the colour restored already, so its strength
            // is not checked.
            if (button->GetNumChildren() == 0)
                break;
            const float left = remaining - EffectsStep;
            // The glow follows the sine over 0..0.2 in alpha. Within FadeOutTime of the end it is
            // scaled by left/FadeOutTime, so half of FadeOutTime left halves it.
            float strength = (std::sin(time * 8.0f) + 1.0f) * 0.5f * 0.2f;
            if (left < CSFX_Highlight::FadeOutTime)
                strength *= left / CSFX_Highlight::FadeOutTime;
            // The glow is written into alpha alone; r must keep its authored 0.9.
            EXPECT_NEAR(button->m_Color.a, strength, Tolerance) << "at " << time << " s";
            EXPECT_NEAR(button->m_Color.r, 0.9f, 1e-6f);
        }
        // Allows one and a half frames either way around the expected end.
        EXPECT_NEAR(time, c.expectedGoneAfter, 1.5f * EffectsStep);
        EXPECT_EQ(button->GetNumChildren(), 0u) << "the glow destroyed itself";
        EXPECT_EQ(button->m_Color, Color(0.9f, 0.8f, 0.7f, 1.0f));
        EXPECT_EQ(button->m_BlendMode, BM_Alpha);
        button->Destroy();
        // One frame with the button destroyed before the next case builds another.
        Tick(1);
    }
}

TEST_F(SFXModifierTest, WaveFadesInOverItsFirstFifthThenFollowsItsAlphaRange)
{
    CNode* parent = Parent("Ripple");
    auto* wave = MakeNode<CSFX_Wave>("Wave", parent);
    // One wave lasts 1.2 s, and GetPhase/1.2 runs from 0 to 1 within each wave.
    wave->m_Time = 1.2f;
    wave->m_Scale = Vector3(2.0f, 2.0f, 1.0f);
    // Transparency runs from 0.9 down to 0.1 across a wave, but over its first fifth it rises
    // linearly from 0 instead.
    wave->m_Alpha = FloatRange{0.9f, 0.1f};
    wave->m_MoveOffset = Vector3(0.0f, 3.0f, 0.0f);
    Start({parent});
    ASSERT_TRUE(wave->IsPlaying()) << "plays from the game's start";

    // 0.1 s steps; the first fifth is 0.24 s.
    const struct
    {
        int steps;
        float alpha;
    } checks[] = {{1, 0.1f / 0.24f}, {1, 0.2f / 0.24f}, {1, 0.9f - 0.8f * 0.3f / 1.2f}, {7, 0.9f - 0.8f * 1.0f / 1.2f},
                  {3, 0.1f / 0.24f}}; // 1.3 s: the second wave has begun
    // Worked through: 0.1 s and 0.2 s lie in the fade-in (0.1/0.24 and 0.2/0.24); 0.3 s gives 0.9
    // − 0.8·0.25 = 0.7; 1.0 s gives about 0.233; 1.3 s is 0.1 s into the second wave.
    float time = 0.0f;
    for (const auto& check : checks)
    {
        time += Tick(check.steps, 0.1f);
        // Scale x must be 2c, and position y the authored 2 plus 3c, while position x keeps its
        // authored 1.
        const float c = wave->GetPhase() / 1.2f;
        SCOPED_TRACE(time);
        EXPECT_NEAR(parent->GetTransparency(), check.alpha, 1e-4f);
        EXPECT_NEAR(parent->GetTransform()->GetScale().x, 2.0f * c, 1e-5f);
        EXPECT_NEAR(parent->GetTransform()->GetPosition().y, 2.0f + 3.0f * c, 1e-5f);
        EXPECT_NEAR(parent->GetTransform()->GetPosition().x, 1.0f, 1e-6f);
    }

    // After Stop the parent must keep whatever transparency the wave last gave it.
    wave->Stop();
    const float alpha = parent->GetTransparency();
    Tick(3);
    EXPECT_EQ(parent->GetTransparency(), alpha) << "a stopped wave leaves the parent";
}

TEST_F(SFXModifierTest, ShowHideSetsTheStartStateAndBlinksWithFades)
{
    CNode* shown = MakeNode("Shown");
    // Nodes with only m_State set, and no times, take that state on start and never blink.
    MakeNode<CSFX_ShowHide>("ShowHide", shown)->m_State = true;
    CNode* hidden = MakeNode("Hidden");
    MakeNode<CSFX_ShowHide>("ShowHide", hidden)->m_State = false;
    CNode* blinker = MakeNode("Blinker");
    auto* blink = MakeNode<CSFX_ShowHide>("ShowHide", blinker);
    blink->m_ShowTime = 0.5f;
    blink->m_HideTime = 0.3f;
    blink->m_FadeTime = 0.2f;
    // Shown before Start, so Start itself must hide the node because its m_State is false.
    hidden->Show(true);
    Start({shown, hidden, blinker});
    EXPECT_TRUE(shown->IsShown());
    EXPECT_FALSE(hidden->IsShown());

    // Shown 0.5 s, fading out 0.2 s, hidden 0.3 s, fading in 0.2 s; checked mid-phase (at 0.25, 0.6, 0.85,
    // 1.1 and 1.45 s) in 0.01 s steps.
    const struct
    {
        int steps;
        CSFX_ShowHide::EPhase phase;
        // The node counts as shown throughout both fades, and is hidden only in P_Hidden.
        bool shownNow;
    } checks[] = {{25, CSFX_ShowHide::P_Shown, true},   {35, CSFX_ShowHide::P_FadingOut, true},
                  {25, CSFX_ShowHide::P_Hidden, false}, {25, CSFX_ShowHide::P_FadingIn, true},
                  {35, CSFX_ShowHide::P_Shown, true}};
    for (const auto& check : checks)
    {
        // The steps add up to 0.25, 0.6, 0.85, 1.1 and 1.45 s, one point inside each phase.
        Tick(check.steps, 0.01f);
        EXPECT_EQ(blink->GetPhase(), check.phase);
        EXPECT_EQ(blinker->IsShown(), check.shownNow);
    }
    EXPECT_TRUE(shown->IsShown()) << "no times: no blinking";
    EXPECT_FALSE(hidden->IsShown());
}

// Misplaced or badly set modifiers log once and leave their parents in a usable state.
TEST_F(SFXModifierTest, BadSetupsAreLoggedAndLeaveTheParentUsable)
{
    // Collects the log output for the Contains and Count checks below.
    CLogCapture log;
    CNode* plain = MakeNodeAt("Plain", Vector3());
    MakeNode<CSFX_Highlight>("Glow", plain);
    CNode* still = MakeNodeAt("Still", Vector3());
    // A wave time of 0 must be logged and leave transparency 1 and scale 1.
    MakeNode<CSFX_Wave>("Wave", still)->m_Time = 0.0f;
    CNode* rolled = Parent("Rolled");
    auto* roll = MakeNode<CSFX_Roll>("Roll", rolled);
    // Axis 7 is no known axis; the roll must fall back to z and log once.
    roll->m_Angle = 7;
    roll->m_Range = 10.0f;
    roll->m_Speed = 1.0f;
    Start({plain, still, rolled});
    // Ten frames make 1/6 s, and each message must still appear just once.
    const float time = Tick(10);

    EXPECT_EQ(plain->GetNumChildren(), 0u) << "a highlight without a drawable removes itself";
    EXPECT_TRUE(log.Contains("is no drawable"));
    EXPECT_EQ(still->GetTransparency(), 1.0f) << "a wave of no length stays still";
    EXPECT_EQ(still->GetTransform()->GetScale(), Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(log.Count("wave time 0 is not usable"), 1u);
    // A speed of 1 makes the fallback z rotation 10 sin(time), replacing the authored 45.
    EXPECT_NEAR(rolled->GetTransform()->GetRotation().z, 10.0f * std::sin(time), Tolerance) << "an unknown axis rolls z";
    EXPECT_EQ(rolled->GetTransform()->GetRotation().x, 5.0f);
    EXPECT_EQ(log.Count("axis 7 does not exist"), 1u);
}
