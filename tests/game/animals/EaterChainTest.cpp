// The animal's own rules: the animation that follows each one as its end is reported, the odds of the
// random turns with a fixed seed, where effects go on each animal at each size, and the label.
#include "tests/game/animals/AnimalTestScene.h"

#include "core/RandomGenerator.h"
#include "drawables/MotionSpriteNode.h"
#include "game/animals/GOEater.h"
#include "gui/TextNode.h"
#include "scene/World.h"
#include "tests/support/SceneBuilders.h"

#include <cmath>

namespace
{
// Fixture with one shortcut to a started level; gtest builds a new fixture object for each TEST_F,
// so no squirrel carries over from one test to the next.
class EaterChainTest : public AnimalSceneTest
{
protected:
    // A level with one squirrel and food to spare, so it is neither won nor lost.
    CGOEater* StartWithSquirrel(int amount = 3)
    {
        // Both pieces are placed before Start() so they are part of the level from its start. The
        // walnut is at the origin and the squirrel three units to its right.
        Food("Walnut", "walnut", Vector2(0, 0));
        CGOEater* squirrel = Eater("Squirrel", "squirrel", "walnut", amount, Vector2(3, 0));
        Start();
        return squirrel;
    }
};

// One row of the chain table: the animation whose end is reported, the amount left at that moment,
// and the animation expected to play next.
struct SChainCase
{
    const char* m_Finished;
    // The amount decides the only branch in the table. After hungry2eat, 2 left leads to eat,
    // while 0 left leads to eat2jump.
    int m_Amount;
    const char* m_Next; // what plays afterwards
};

TEST_F(EaterChainTest, EachAnimationIsFollowedByTheNextOfTheCycle)
{
    // Loops such as sniff and hungry map to themselves. The rows share one squirrel, but each one
    // sets its own amount and reports its own end, so no row depends on where the previous one
    // left the animation.
    const SChainCase cases[] = {
        {"sniff2hungry", 3, "hungry"}, {"hungry2sad", 3, "sad"},     {"hungry2eat", 2, "eat"},
        {"hungry2eat", 0, "eat2jump"}, {"eat2jump", 0, "jump"},      {"sad", 3, "sad2idle"},
        {"idle2cry", 3, "cry"},        {"idle2sniff", 3, "sniff"},   {"sad2idle", 3, "idle"},
        {"blink", 3, "idle"},          {"lick", 3, "idle"},          {"buue", 3, "idle"},
        {"sniff2idle", 3, "idle"},     {"sniff", 3, "sniff"},        {"hungry", 3, "hungry"},
        {"jump", 0, "idle"},
    };
    CGOEater* squirrel = StartWithSquirrel();
    for (const SChainCase& c : cases)
    {
        // The amount is set before the end is reported, because the step after hungry2eat reads
        // the amount at that moment.
        squirrel->SetRemainingAmount(c.m_Amount);
        Finish(squirrel, c.m_Finished);
        EXPECT_EQ(AnimationOf(squirrel), c.m_Next) << "after " << c.m_Finished << " with " << c.m_Amount << " left";
    }
}

TEST_F(EaterChainTest, EndStatesLoopForTheRestOfTheLevel)
{
    CGOEater* squirrel = StartWithSquirrel();
    // eat2jump and idle2cry lead into the two end states. The long runs show that neither end
    // state leaves by itself.
    Finish(squirrel, "eat2jump");
    ASSERT_EQ(AnimationOf(squirrel), "jump");
    Tick(600); // ten seconds: fifty loops of 0.2 s
    EXPECT_EQ(AnimationOf(squirrel), "jump");
    // Reporting idle2cry's end moves even a jumping squirrel on to cry.
    Finish(squirrel, "idle2cry");
    ASSERT_EQ(AnimationOf(squirrel), "cry");
    Tick(600);
    EXPECT_EQ(AnimationOf(squirrel), "cry");
}

TEST_F(EaterChainTest, RandomTurnsFollowTheirOddsAndRepeatWithTheSeed)
{
    CGOEater* squirrel = StartWithSquirrel();
    // Reports the same end Runs times and returns the share of runs that turned. It appends '1' or
    // '0' per run, so two passes with one seed can be compared character by character. With 4000
    // runs, one standard error is about 0.008 at p = 0.5 and 0.007 at p = 0.25, so the 0.03
    // tolerance is roughly four of them.
    auto run = [&](const char* finished, const char* turn, std::string& sequence) {
        constexpr int Runs = 4000;
        int turned = 0;
        for (int i = 0; i < Runs; ++i)
        {
            Finish(squirrel, finished);
            const bool t = AnimationOf(squirrel) == turn;
            turned += t;
            sequence += t ? '1' : '0';
        }
        return double(turned) / Runs;
    };
    *GRand = RandomGenerator(20261214);
    std::string first;
    // Both calls append to first, which ends up holding 8000 characters, and second is built the
    // same way below.
    const double lick = run("eat", "lick", first);
    const double blink = run("idle", "blink", first);
    EXPECT_NEAR(lick, 0.5, 0.03) << "after eating, lick or idle, half each";
    EXPECT_NEAR(blink, 0.25, 0.03) << "a blink in a quarter of the idle loops";
    *GRand = RandomGenerator(20261214);
    std::string second;
    run("eat", "lick", second);
    run("idle", "blink", second);
    EXPECT_EQ(first, second) << "the same seed gives the same turns";
}

TEST_F(EaterChainTest, AfterTheLevelEndsEatingAndSpittingEndInTears)
{
    // No food at all: the level fails at its first check.
    CGOEater* squirrel = Eater("Squirrel", "squirrel", "walnut", 2, Vector2(3, 0));
    Start();
    // Thirty frames are ticked before the failure is asserted.
    Tick(30);
    ASSERT_TRUE(m_Controller->HasFailed());
    // Once the level has failed, the end of eating, licking or spitting leads to idle2cry instead
    // of the usual next step.
    for (const char* finished : {"eat", "lick", "buue"})
    {
        Finish(squirrel, finished);
        EXPECT_EQ(AnimationOf(squirrel), "idle2cry") << finished;
    }
    // With the bonus flag set after the failure, the same eat end leads to idle instead.
    GGameData->m_BonusLevel = true;
    Finish(squirrel, "eat");
    EXPECT_EQ(AnimationOf(squirrel), "idle") << "bonus levels end without tears";
}

TEST_F(EaterChainTest, OutsideAPlayedLevelTheAnimalDoesNotReact)
{
    auto* squirrel = Eater("Squirrel", "squirrel", "walnut", 2, Vector2(3, 0));
    // The level is added and played by hand instead of through Start(), so no controller is
    // current, as the assertion confirms. The reported end then changes nothing.
    AddToWorld({m_Level});
    GWorld->InitializeNodes();
    squirrel->OnPlay();
    ASSERT_EQ(CGOWebController::GetCurrent(), nullptr);
    Finish(squirrel, "sniff2hungry");
    EXPECT_EQ(AnimationOf(squirrel), "sniff2hungry");
}

// One row: rig and size of an animal, an effect template, and the scale and effect height expected
// for that combination.
struct SEffectCase
{
    const char* m_Rig;
    float m_Size;
    const char* m_Effect;
    float m_Scale; // effect scale
    float m_Y;     // height of the effect above the sprite
};

TEST_F(EaterChainTest, EffectsSitAboveEachAnimalByItsSize)
{
    // For the squirrel, a size of 0.007 scales FXYum from 0.75 down to 0.6, which is 0.75 × 0.8.
    // The owl's FXFinished goes from 0.7 to 0.56 the same way. Size does not map to scale alike
    // for every rig, though: the bear at 0.007 and the hedgehog at 0.006 keep scale 1.0.
    const SEffectCase cases[] = {
        {"squirrel", 0.01f, "", 1.0f, 0.9f},
        {"squirrel", 0.01f, "FXYum", 1.0f, 0.75f},
        {"squirrel", 0.01f, "FXNomNomNom", 1.0f, 1.0f},
        {"squirrel", 0.007f, "FXYum", 0.8f, 0.6f},
        {"hedgehog", 0.01f, "FXAngry1", 1.0f, 1.03f},
        {"hedgehog", 0.007f, "FXAngry3", 0.8f, 0.675f},
        {"hedgehog", 0.006f, "FXHungry", 1.0f, 1.05f},
        {"owl", 0.01f, "FXFinished", 1.0f, 0.7f},
        {"owl", 0.007f, "FXFinished", 0.8f, 0.56f},
        {"owl", 0.01f, "FXAngry2", 1.0f, 0.83f},
        {"bear", 0.006f, "FXNomNomNom", 0.8f, 0.84f},
        {"bear", 0.007f, "FXNomNomNom", 1.0f, 1.2f},
        {"bear", 0.01f, "FXAngry3", 1.0f, 0.95f},
        {"critter", 0.007f, "FXYum", 1.0f, 0.0f},
    };
    std::vector<CGOEater*> eaters;
    // Each eater's name is its rig plus its index, which keeps names unique. Its x is the index
    // too, so the animals stand apart along y = 5.
    for (const SEffectCase& c : cases)
        eaters.push_back(Eater(std::string(c.m_Rig) + std::to_string(eaters.size()), c.m_Rig, "walnut", 1,
                               Vector2(float(eaters.size()), 5), c.m_Size));
    Food("Walnut", "walnut", Vector2(0, 0));
    Start();
    for (size_t i = 0; i < eaters.size(); ++i)
    {
        const SEffectCase& c = cases[i];
        // Only y depends on rig and effect, so x and z are required to be exactly 0.
        EXPECT_FLOAT_EQ(eaters[i]->GetEffectScale(), c.m_Scale) << c.m_Rig << " at " << c.m_Size;
        const Vector3 at = eaters[i]->EffectPosition(c.m_Effect);
        EXPECT_NEAR(at.y, c.m_Y, 1e-5f) << c.m_Rig << " at " << c.m_Size << ": " << c.m_Effect;
        EXPECT_EQ(at.x, 0.0f);
        EXPECT_EQ(at.z, 0.0f);
    }
}

TEST_F(EaterChainTest, TheLabelShowsTheAmountFromTheStart)
{
    CGOEater* squirrel = StartWithSquirrel(4);
    // The label shows the start amount. With this one eater, the level's required food equals that
    // amount.
    EXPECT_EQ(squirrel->GetLabel()->GetText(), "4");
    EXPECT_EQ(squirrel->GetStartAmount(), 4);
    EXPECT_EQ(GGameData->m_FoodRequired, 4);
    // A negative amount is clamped: −3 reads back as 0.
    squirrel->SetRemainingAmount(-3);
    EXPECT_EQ(squirrel->GetRemainingAmount(), 0) << "an amount never goes below zero";
}
} // namespace
