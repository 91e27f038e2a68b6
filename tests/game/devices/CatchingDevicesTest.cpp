// Devices that take the copy in: the cannon that fires it along its barrel, the sucker that keeps it
// until it is thrown itself, and the loader that refills a sucker from its magazine.
#include "tests/game/devices/DeviceTestScene.h"

#include "game/devices/FoodLoader.h"
#include "game/devices/WebObjectCannon.h"
#include "game/devices/WebObjectSucker.h"
#include "game/progress/GameData.h"
#include "scene/World.h"

#include <cmath>

namespace
{
using CatchingDevicesTest = DeviceSceneTest;

TEST_F(CatchingDevicesTest, CannonCatchesTheCopyAndFiresItAlongTheBarrel)
{
    Piece<CGOWebObject>("Thrower", "rowan", Vector2(0, 0));
    Piece<CGOWebObject>("Spare", "walnut", Vector2(0, -3));
    auto* cannon = Piece<CGOWebObjectCannon>("Cannon", "cannon", Vector2(2, 0));
    // The cannon is at (2, 0) with the target 2.5 above it, straight along the upright barrel.
    cannon->m_Speed = 0.0f; // the barrel stays up
    CGOWebObject* target = Piece<CGOWebObject>("Target", "rowan", Vector2(2, 2.5f));
    Start();
    Throw(Vector2(0, 0), Vector2(1, 0));
    // Up to 60 frames are spent waiting for the cannon to catch the thrown copy.
    for (int i = 0; i < 60 && !cannon->GetLoaded(); ++i)
        Tick();
    CGOWebObject* copy = cannon->GetLoaded();
    ASSERT_NE(copy, nullptr);
    // The caught copy stays the controller's flying piece while it is loaded.
    EXPECT_EQ(copy, m_Controller->GetFlying());
    EXPECT_EQ(m_Audio.Count("catch"), 1);

    for (int i = 0; i < 60 && cannon->GetCannonState() != CGOWebObjectCannon::CS_Firing; ++i)
        Tick();
    ASSERT_EQ(cannon->GetCannonState(), CGOWebObjectCannon::CS_Firing);
    // Fired straight up at MuzzleSpeed from (2, 1), one unit above the cannon's (2, 0).
    const Vector2 velocity = copy->GetBody()->GetLinearVelocity();
    EXPECT_NEAR(velocity.x, 0.0f, 1e-3f);
    EXPECT_NEAR(velocity.y, CGOWebObjectCannon::MuzzleSpeed, 1e-3f);
    EXPECT_NEAR(At(copy).x, 2.0f, 1e-3f);
    EXPECT_NEAR(At(copy).y, 1.0f, 1e-3f) << "one unit out of the muzzle";
    // The layer is 200 while firing and 2 again once idle.
    EXPECT_EQ(cannon->GetLayer(), 200);
    EXPECT_EQ(m_Audio.Count("puff"), 1);
    EXPECT_TRUE(copy->IsShown()) << "the fired copy is seen";
    Tick(5);
    EXPECT_GT(At(copy).y, 1.2f) << "and seen flying";

    Settle();
    // The copy reached the rowan above and merged into it, making 2.
    EXPECT_EQ(target->GetAmount(), 2);
    EXPECT_EQ(cannon->GetLoaded(), nullptr);
    Tick(40);
    EXPECT_EQ(cannon->GetCannonState(), CGOWebObjectCannon::CS_Idle);
    EXPECT_EQ(cannon->GetLayer(), 2);
}

TEST_F(CatchingDevicesTest, LoadedCannonLetsASecondCopyFlyOn)
{
    Piece<CGOWebObject>("Thrower", "rowan", Vector2(0, 0));
    CGOWebObject* other = Piece<CGOWebObject>("Other", "honey", Vector2(0, -2));
    auto* cannon = Piece<CGOWebObjectCannon>("Cannon", "cannon", Vector2(2, 0));
    cannon->m_Speed = 0.0f;
    Start();
    Throw(Vector2(0, 0), Vector2(1, 0));
    for (int i = 0; i < 60 && !cannon->GetLoaded(); ++i)
        Tick();
    CGOWebObject* first = cannon->GetLoaded();
    ASSERT_NE(first, nullptr);
    // A loaded cannon refuses a second piece. Neither piece is touched, and no second catch sound
    // plays.
    EXPECT_FALSE(cannon->OnHitByThrown(other));
    EXPECT_EQ(cannon->GetLoaded(), first);
    EXPECT_FALSE(other->IsMarkedToDestroy());
    EXPECT_EQ(m_Audio.Count("catch"), 1);
}

TEST_F(CatchingDevicesTest, CannonBarrelSwingsWithinItsRangeOrTurnsRound)
{
    struct Case
    {
        const char* name;
        FloatRange range;
        float low, high; // bounds the angle keeps to (one step of overshoot allowed)
    };
    const Case cases[] = {
        {"swing", FloatRange{-30.0f, 30.0f}, -31.0f, 31.0f},
        {"full turn", FloatRange{0.0f, 360.0f}, 0.0f, 360.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one test, so each case rebuilds the scene by calling TearDown and SetUp
        // itself.
        TearDown();
        SetUp();
        Piece<CGOWebObject>("Food", "rowan", Vector2(0, 0));
        auto* cannon = Piece<CGOWebObjectCannon>("Cannon", "cannon", Vector2(2, 0));
        cannon->m_AngleRange = c.range;
        cannon->m_Speed = 60.0f;
        CMotionSpriteNode* barrel = Motion(cannon->GetChildren(), "idle");
        Start();
        float low = 1e9f, high = -1e9f;
        // Six seconds' worth of ticks, which gives the barrel time to cross its range.
        for (int i = 0; i < 6 * 60; ++i)
        {
            Tick();
            const float angle = cannon->GetTransform()->GetRotation().z;
            low = std::min(low, angle);
            high = std::max(high, angle);
            // The player aims by the picture, so it shows where the barrel points.
            const float shown = barrel->GetTransform()->GetWorldRotation().z;
            // std::remainder maps the difference into [−180, 180], so a shown 359 against an angle
            // of −1 gives remainder(360, 360) = 0 and passes.
            ASSERT_NEAR(std::remainder(shown - angle, 360.0f), 0.0f, 0.01f) << "tick " << i;
        }
        EXPECT_GE(low, c.low);
        EXPECT_LE(high, c.high);
        // The swing must cover over 55 of its 60 degrees, and the full turn at least as much.
        EXPECT_GT(high - low, 55.0f) << "it moved across the range";
    }
}

class SuckerTest : public DeviceSceneTest
{
protected:
    // The copy out of a sucker at `from`: grabbed and thrown to the right.
    void ThrowSucker(Vector2 from) { Throw(from, Vector2(1, 0)); }
};

TEST_F(SuckerTest, CatchesACopyAndThrownLetsItFly)
{
    Piece<CGOWebObject>("Thrower", "rowan", Vector2(0, 0));
    Piece<CGOWebObject>("Spare", "walnut", Vector2(0, -3));
    auto* sucker = Piece<CGOWebObjectSucker>("Sucker", "sucker", Vector2(2, 0));
    CGOWebObject* target = Piece<CGOWebObject>("Target", "rowan", Vector2(4.5f, 0));
    Start();
    // Empty, the sucker can only be dragged, and its picture is hidden.
    EXPECT_EQ(sucker->GetWBFlags(), WBF_IsDraggable);
    EXPECT_FALSE(sucker->GetSprite()->IsShown());

    Throw(Vector2(0, 0), Vector2(1, 0));
    Settle();
    EXPECT_TRUE(sucker->IsLoaded());
    EXPECT_EQ(sucker->m_Kind, CName("rowan"));
    // Loaded, the sucker can also be thrown and merged, takes the caught kind and shows its
    // texture.
    EXPECT_EQ(sucker->GetWBFlags(), WBF_IsDraggable | WBF_IsThrowable | WBF_IsMergeable);
    EXPECT_TRUE(sucker->GetSprite()->IsShown());
    EXPECT_EQ(sucker->GetSpriteTexture(), "rowan");
    // The target at x = 4.5 behind the sucker received nothing.
    EXPECT_EQ(target->GetAmount(), 1) << "the copy stopped in the sucker";
    EXPECT_EQ(m_Audio.Count("suck"), 1);

    ThrowSucker(Vector2(2, 0));
    CGOWebObject* copy = m_Controller->GetFlying();
    ASSERT_NE(copy, nullptr);
    // The copy thrown out carries WBF_FromSucker, and the sucker is emptied at once.
    EXPECT_TRUE(copy->HasWBFlag(CGOWebObjectSucker::WBF_FromSucker));
    EXPECT_EQ(copy->m_Kind, CName("rowan"));
    EXPECT_FALSE(sucker->IsLoaded());
    EXPECT_EQ(sucker->GetWBFlags(), WBF_IsDraggable);
    EXPECT_FALSE(sucker->GetSprite()->IsShown());
    Settle();
    // The copy passed back through the sucker at x = 2 and merged into the target.
    EXPECT_EQ(target->GetAmount(), 2) << "it did not catch its own copy on the way out";
    EXPECT_FALSE(sucker->IsLoaded());

    // One frame after Undo, the sucker is loaded again and the target is back to 1.
    GGame->SendGlobalMessage("Undo", 0);
    Tick();
    EXPECT_TRUE(sucker->IsLoaded()) << "undo puts the food back into the sucker";
    EXPECT_TRUE(sucker->GetSprite()->IsShown());
    EXPECT_EQ(target->GetAmount(), 1);
    ThrowSucker(Vector2(2, 0));
    Settle();
    EXPECT_EQ(target->GetAmount(), 2) << "and it can be thrown again";
}

TEST_F(SuckerTest, CatchesNothingForAQuarterSecondAfterItWasThrown)
{
    Piece<CGOWebObject>("Thrower", "rowan", Vector2(0, 0));
    auto* sucker = Piece<CGOWebObjectSucker>("Sucker", "sucker", Vector2(2, 0));
    Piece<CGOWebObject>("Spare", "walnut", Vector2(0, -3));
    Start();
    Throw(Vector2(0, 0), Vector2(1, 0));
    Settle();
    ASSERT_TRUE(sucker->IsLoaded());
    ThrowSucker(Vector2(2, 0));
    // Elapsed game time is measured from this moment, independent of the frame step.
    const float thrownAt = GGame->m_GameTime;
    struct Case
    {
        float after;
        bool caught;
    };
    // The refusal window is a quarter second: 0.1 s and 0.2 s are refused, 0.3 s is caught.
    for (const Case& c : {Case{0.1f, false}, Case{0.2f, false}, Case{0.3f, true}})
    {
        SCOPED_TRACE(c.after);
        while (GGame->m_GameTime - thrownAt < c.after)
            Tick();
        // A fresh probe is made for each case. It is destroyed when refused, and it ends the loop
        // when caught.
        CGOWebObject* probe = Piece<CGOWebObject>("Probe", "honey", Vector2(0, 3));
        GWorld->InitializeNodes();
        EXPECT_EQ(sucker->OnHitByThrown(probe), c.caught);
        EXPECT_EQ(sucker->IsLoaded(), c.caught);
        if (!c.caught)
            probe->Destroy();
    }
}

TEST_F(SuckerTest, CopyFromASuckerCaughtByAnotherSuppressesScoringUntilThatOneIsHit)
{
    Piece<CGOWebObject>("First", "rowan", Vector2(0, 0));
    Piece<CGOWebObject>("Second", "rowan", Vector2(0, 1));
    auto* a = Piece<CGOWebObjectSucker>("A", "sucker", Vector2(2, 0));
    auto* b = Piece<CGOWebObjectSucker>("B", "sucker", Vector2(4, 0));
    Start();
    // A copy from a plain rowan goes into A at x = 2. A thrown from there sends its copy into B at
    // x = 4.
    Throw(Vector2(0, 0), Vector2(1, 0));
    Settle();
    ASSERT_TRUE(a->IsLoaded());
    EXPECT_FALSE(GGameData->m_Counters.m_ScoringSuppressed) << "an ordinary copy caught";
    ThrowSucker(Vector2(2, 0));
    Settle();
    ASSERT_TRUE(b->IsLoaded());
    EXPECT_TRUE(GGameData->m_Counters.m_ScoringSuppressed);
    // Hit again: the rowan merges into the loaded sucker and scoring counts again.
    Throw(Vector2(0, 1), Vector2(4, -1) * (1.0f / Vector2(4, -1).Length()));
    Settle();
    EXPECT_EQ(b->GetAmount(), 2);
    EXPECT_FALSE(GGameData->m_Counters.m_ScoringSuppressed);
}

TEST_F(CatchingDevicesTest, FoodLoaderRefillsAnEmptySuckerFromItsMagazine)
{
    CGOWebObject* prototype = Piece<CGOWebObject>("honey", "honey", Vector2());
    // The piece is taken out of the level and made the honey template the loader builds from.
    m_Level->RemoveChild(prototype);
    MakeTemplate(prototype, "honey");
    auto* sucker = Piece<CGOWebObjectSucker>("Sucker", "sucker", Vector2(5, 1));
    // Away from the origin: the row is laid out in the world, not at twice the loader's place.
    auto* loader = MakeNodeAt<CGOFoodLoader>("Loader", Vector3(2, 1, 0), m_Level);
    loader->m_Objects = {"honey"};
    loader->m_WebObjectToLoad = sucker;
    Start();
    // The magazine is full right after the start.
    ASSERT_EQ(loader->GetPieces().size(), CGOFoodLoader::MagazineSize);
    Tick();
    // Where the piece is drawn: the magazine rides under the loader.
    const Vector3 second = loader->GetPieces()[1]->GetBody()->GetTransform()->GetWorldPosition();
    // 2 − 0.32 − 0.71 = 0.97, at the loader's height of 1.
    EXPECT_NEAR(second.x, 2.0f - 0.32f - 0.71f, 1e-4f);
    EXPECT_NEAR(second.y, 1.0f, 1e-4f);
    EXPECT_TRUE(loader->GetPieces()[0]->GetBody()->m_Shapes.empty()) << "magazine pieces do not collide";

    // Up to 120 frames are spent waiting for the refill.
    for (int i = 0; i < 120 && !sucker->IsLoaded(); ++i)
        Tick();
    ASSERT_TRUE(sucker->IsLoaded());
    EXPECT_EQ(sucker->m_Kind, CName("honey"));
    EXPECT_EQ(m_Audio.Count("wish"), 1);
    Tick(60);
    // After 60 more frames the magazine is full again, and a loaded sucker gets no second wish.
    EXPECT_EQ(loader->GetPieces().size(), CGOFoodLoader::MagazineSize) << "a new piece joined the row";
    EXPECT_EQ(m_Audio.Count("wish"), 1) << "a loaded sucker is not refilled";
}
} // namespace
