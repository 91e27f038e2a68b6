// Changers and multipliers let the copy fly on changed; stones and keys die on them. Which devices carry
// strands and which the aim line sees through.
#include "tests/game/devices/DeviceTestScene.h"

#include "game/devices/WebObjectBlocker.h"
#include "game/devices/WebObjectCannon.h"
#include "game/devices/WebObjectChanger.h"
#include "game/devices/WebObjectFreezer.h"
#include "game/devices/WebObjectMultiplier.h"
#include "game/devices/WebObjectSucker.h"
#include "game/devices/WebObjectSwitch.h"
#include "game/progress/GameData.h"
#include "game/web/WebLink.h"

#include <vector>

namespace
{
using PassThroughDevicesTest = DeviceSceneTest;
// Flags for the stone pieces below, passed to Piece in place of FoodFlags.
constexpr unsigned char StoneFlags = WBF_IsDraggable | WBF_IsThrowable | WBF_IsDestroyable;

TEST_F(PassThroughDevicesTest, ChangersChangeTheKindAndTwoInOneThrowScoreOnce)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> changers; // kinds, left to right
        const char* lastKind;
        int chainAwards;
    };
    // One change makes no chain. Two or three changes in the same throw give exactly one chain
    // award.
    const Case cases[] = {
        {"one changer", {"honey"}, "honey", 0},
        {"two changers", {"honey", "walnut"}, "walnut", 1},
        {"three changers", {"honey", "walnut", "crumbs"}, "crumbs", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Piece<CGOWebObject>("Thrower", "rowan", Vector2(0, 0));
        Piece<CGOWebObject>("Spare", "rowan", Vector2(0, -3));
        // The changers stand 0.9 apart from x = 1.2, and the target is 0.6 beyond the last. With
        // three changers they sit at 1.2, 2.1 and 3.0, x ends at 3.9, and the target is at 4.5.
        float x = 1.2f;
        for (const char* kind : c.changers)
        {
            Piece<CGOWebObjectChanger>(std::string("Changer") + kind, kind, Vector2(x, 0));
            x += 0.9f;
        }
        CGOWebObject* target = Piece<CGOWebObject>("Target", c.lastKind, Vector2(x + 0.6f, 0));
        Start();
        Throw(Vector2(0, 0), Vector2(1, 0));
        Settle();
        EXPECT_EQ(target->GetAmount(), 2) << "the changed copy merged into food of its last kind";
        int chain = 0;
        // Only the awards of the changer's chain type are counted, and each of them must pay
        // ChainPoints.
        for (auto [points, type] : m_Awards)
            if (type == CGOWebObjectChanger::ChainScoreType)
            {
                EXPECT_EQ(points, CGOWebObjectChanger::ChainPoints);
                ++chain;
            }
        EXPECT_EQ(chain, c.chainAwards);
        // One "changer" sound plays per changer crossed.
        EXPECT_EQ(m_Audio.Count("changer"), int(c.changers.size()));
    }
}

TEST_F(PassThroughDevicesTest, ChangerCountStartsAgainWithEveryThrow)
{
    Piece<CGOWebObject>("First", "rowan", Vector2(0, 0));
    Piece<CGOWebObject>("Second", "rowan", Vector2(0, 1));
    Piece<CGOWebObjectChanger>("Changer", "honey", Vector2(1.5f, 0.5f));
    Piece<CGOWebObject>("Spare", "rowan", Vector2(0, -3));
    Start();
    // Each copy crosses the changer once: one change per throw never makes a chain.
    Throw(Vector2(0, 0), Vector2(1.5f, 0.5f) * (1.0f / Vector2(1.5f, 0.5f).Length()));
    Settle();
    Throw(Vector2(0, 1), Vector2(1.5f, -0.5f) * (1.0f / Vector2(1.5f, -0.5f).Length()));
    Settle();
    EXPECT_EQ(m_Audio.Count("changer"), 2);
    for (auto [points, type] : m_Awards)
        EXPECT_NE(type, CGOWebObjectChanger::ChainScoreType);
}

TEST_F(PassThroughDevicesTest, KeysDieOnChangersAndMultipliersStonesShatter)
{
    struct Case
    {
        const char* name;
        const char* kind;
        unsigned char flags;
        bool changer;
    };
    const Case cases[] = {
        {"key on a changer", "key", FoodFlags, true},
        {"key on a multiplier", "key", FoodFlags, false},
        {"stone on a changer", "stone", StoneFlags, true},
        {"stone on a multiplier", "stone", StoneFlags, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Piece<CGOWebObject>("Thrower", c.kind, Vector2(0, 0), c.flags);
        Piece<CGOWebObject>("Spare", "rowan", Vector2(0, -3));
        CGOWebObjectMultiplier* multiplier = nullptr;
        if (c.changer)
            Piece<CGOWebObjectChanger>("Device", "honey", Vector2(1.5f, 0));
        else
            multiplier = Piece<CGOWebObjectMultiplier>("Device", "x2", Vector2(1.5f, 0));
        // Beyond has the thrower's own kind, so any copy that got past the device would have
        // merged into it.
        CGOWebObject* beyond = Piece<CGOWebObject>("Beyond", c.kind, Vector2(3.0f, 0));
        Start();
        Throw(Vector2(0, 0), Vector2(1, 0));
        Settle();
        EXPECT_EQ(beyond->GetAmount(), 1) << "the copy never got past the device";
        EXPECT_EQ(beyond->m_Kind, CName(c.kind));
        // No "changer" sound plays, and beyond keeps its kind: the key or stone was not changed on
        // its way.
        EXPECT_EQ(m_Audio.Count("changer"), 0);
        if (multiplier)
        {
            // A multiplier that a key or stone dies on keeps its 2 and stays shown.
            EXPECT_EQ(multiplier->m_Multiplier, 2) << "not used up";
            EXPECT_TRUE(multiplier->IsShown());
        }
    }
}

TEST_F(PassThroughDevicesTest, MultiplierMultipliesOnceAndUndoGivesItBack)
{
    CGOWebObject* thrower = Piece<CGOWebObject>("Thrower", "rowan", Vector2(0, 0));
    Piece<CGOWebObject>("Second", "rowan", Vector2(0, 1));
    auto* multiplier = Piece<CGOWebObjectMultiplier>("Multiplier", "x2", Vector2(1.5f, 0.5f));
    CGOWebObject* target = Piece<CGOWebObject>("Target", "rowan", Vector2(3, 1));
    Start();
    // The amount is set after Start. Along (1.5, 0.5) the copy crosses the multiplier at (1.5,
    // 0.5) and ends on the target at (3, 1).
    thrower->SetAmount(3);
    Throw(Vector2(0, 0), Vector2(1.5f, 0.5f) * (1.0f / Vector2(1.5f, 0.5f).Length()));
    Settle();
    EXPECT_EQ(target->GetAmount(), 7) << "1 + 3 x 2";
    // The multiplier is spent: its value drops to 0 and the piece hides.
    EXPECT_EQ(multiplier->m_Multiplier, 0);
    EXPECT_FALSE(multiplier->IsShown()) << "a used multiplier without strands goes";
    EXPECT_EQ(m_Audio.Count("pickup2"), 1);

    GGame->SendGlobalMessage("Undo", 0);
    Tick();
    // Undo restores the multiplier's 2, shows it again and takes the 6 back off the target.
    EXPECT_EQ(multiplier->m_Multiplier, 2);
    EXPECT_TRUE(multiplier->IsShown());
    EXPECT_EQ(target->GetAmount(), 1);

    // Thrown again after the undo it doubles again; a used one lets a copy through unchanged.
    Throw(Vector2(0, 0), Vector2(1.5f, 0.5f) * (1.0f / Vector2(1.5f, 0.5f).Length()));
    Settle();
    EXPECT_EQ(target->GetAmount(), 7);
    Throw(Vector2(0, 1), Vector2(1, 0));
    Settle();
    // The second piece adds its single unit unchanged: 7 + 1 = 8.
    EXPECT_EQ(target->GetAmount(), 8);
}

TEST_F(PassThroughDevicesTest, DevicesThatNeverCarryStrandsAreNotLinked)
{
    struct Case
    {
        const char* name;
        int first;  // index into the pieces below
        int second;
        bool linked;
    };
    Piece<CGOWebObject>("Food", "rowan", Vector2(0, 0));
    Piece<CGOWebObjectFreezer>("Freezer", "ice", Vector2(1, 0));
    Piece<CGOWebObjectSwitch>("Switch", "switch", Vector2(2, 0));
    Piece<CGOWebObjectMultiplier>("Multiplier", "x2", Vector2(3, 0));
    Piece<CGOWebObjectBlocker>("Blocker", "lock", Vector2(4, 0));
    Piece<CGOWebObjectCannon>("Cannon", "cannon", Vector2(5, 0));
    Piece<CGOWebObjectChanger>("Changer", "honey", Vector2(6, 0));
    Piece<CGOWebObjectSucker>("Sucker", "sucker", Vector2(7, 0));
    std::vector<CGOWebObject*> pieces;
    // The indices in the cases assume that the level's children come back in the order the pieces
    // were made: food 0, freezer 1, up to sucker 7.
    for (CNode* node = m_Level->GetChildren(); node; node = node->GetNextSibling())
        pieces.push_back(Cast<CGOWebObject>(node));
    const Case cases[] = {
        {"food to freezer", 0, 1, false}, {"switch to food", 2, 0, false}, {"food to multiplier", 0, 3, false},
        {"blocker to food", 4, 0, false}, {"cannon to food", 5, 0, false}, {"food to cannon", 0, 5, true},
        {"changer to food", 6, 0, true},  {"food to sucker", 0, 7, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Direction matters here: food to cannon links, but cannon to food does not.
        EXPECT_EQ(CGOWebLink::LinkObjects(pieces[c.first], pieces[c.second], 0.0f), c.linked);
    }
}

TEST_F(PassThroughDevicesTest, AimLookedThroughChangersAndMultipliers)
{
    Piece<CGOWebObject>("Thrower", "rowan", Vector2(0, 0));
    Piece<CGOWebObjectChanger>("Changer", "honey", Vector2(1.2f, 0));
    Piece<CGOWebObjectMultiplier>("Multiplier", "x2", Vector2(2.2f, 0));
    CGOWebObject* target = Piece<CGOWebObject>("Target", "honey", Vector2(3.5f, 0));
    Start();
    Press(Vector2(0, 0));
    // The drag point lies left of the thrower, while the changer, the multiplier and the target
    // lie to its right. For the aim to report the target, it must look through both devices.
    MoveTo(Vector2(-0.6f, 0));
    const CGOWebControllerGame::SAimHit aim = m_Controller->ComputeAim();
    EXPECT_TRUE(aim.m_Hit);
    EXPECT_EQ(aim.m_Owner, target);
    Release();
}
} // namespace
