// Devices that hold something back until hit: the ice block, the lock that only a key opens, and the
// switch with its countdown; each taken back by undo.
#include "tests/game/devices/DeviceTestScene.h"

#include "game/devices/WebObjectBlocker.h"
#include "game/devices/WebObjectFreezer.h"
#include "game/devices/WebObjectSwitch.h"
#include "gui/TextNode.h"

#include <string>
#include <vector>

namespace
{
using LockDevicesTest = DeviceSceneTest;

TEST_F(LockDevicesTest, FreezerBreaksOnTheFirstCopyAndUndoFreezesAgain)
{
    // Food at the origin is thrown along +x into the ice at (2, 0). The honey frozen at 2.4 sits
    // just behind the ice, and the rowan at 3.5 lies further down the same line, so it would catch
    // a copy that got past.
    Piece<CGOWebObject>("First", "rowan", Vector2(0, 0));
    Piece<CGOWebObject>("Second", "rowan", Vector2(0, -1));
    auto* freezer = Piece<CGOWebObjectFreezer>("Freezer", "ice", Vector2(2, 0));
    CGOWebObject* frozen = Piece<CGOWebObject>("Frozen", "honey", Vector2(2.4f, 0));
    // The freezer is told by hand which food it holds. The check after Start shows that this food
    // has lost its draggable flag by then.
    freezer->m_FrozenWebObject = frozen;
    CGOWebObject* beyond = Piece<CGOWebObject>("Beyond", "rowan", Vector2(3.5f, 0));
    Start();
    EXPECT_FALSE(frozen->HasWBFlag(WBF_IsDraggable)) << "frozen at the start";

    Throw(Vector2(0, 0), Vector2(1, 0));
    Settle();
    EXPECT_FALSE(freezer->IsShown());
    EXPECT_TRUE(frozen->HasWBFlag(WBF_IsDraggable));
    // Beyond keeps its amount of 1, so the copy never merged past the ice: the block took the
    // whole copy as it broke.
    EXPECT_EQ(beyond->GetAmount(), 1) << "the copy was spent on the ice";
    EXPECT_EQ(m_Audio.Count("icecube"), 1);

    // Undo arrives as a global message and only takes effect on the next Tick. That is why each
    // undo in these tests is followed by a Tick before anything is read.
    GGame->SendGlobalMessage("Undo", 0);
    Tick();
    EXPECT_TRUE(freezer->IsShown());
    EXPECT_FALSE(frozen->HasWBFlag(WBF_IsDraggable));

    // Broken again, the hidden block lets the next copy through (it puffs on the honey it frees).
    Throw(Vector2(0, 0), Vector2(1, 0));
    Settle();
    EXPECT_FALSE(freezer->IsShown());
    // OnHitByThrown is called directly, with the frozen food standing in as the thrown piece. Once
    // the block is hidden it returns false.
    EXPECT_FALSE(freezer->OnHitByThrown(frozen)) << "a broken block ignores copies";
}

TEST_F(LockDevicesTest, OnlyTheDeactivatorOpensTheBlocker)
{
    struct Case
    {
        const char* kind;
        bool opens;
    };
    // Two throwers: rowan does not match the deactivator and must leave the lock shut, while key
    // matches m_Deactivator and must open it.
    for (const Case& c : {Case{"rowan", false}, Case{"key", true}})
    {
        SCOPED_TRACE(c.kind);
        // Tearing down and setting up again gives each case a fresh scene and audio count, so the
        // second case sees nothing of the first.
        TearDown();
        SetUp();
        Piece<CGOWebObject>("Thrower", c.kind, Vector2(0, 0));
        // The walnut at (0, -3) lies well off the +x throwing line.
        Piece<CGOWebObject>("Spare", "walnut", Vector2(0, -3));
        auto* blocker = Piece<CGOWebObjectBlocker>("Blocker", "lock", Vector2(2, 0));
        CGOWebObject* held = Piece<CGOWebObject>("Held", "honey", Vector2(2.4f, 0));
        blocker->m_Deactivator = CName("key");
        blocker->m_BlockedWebObject = held;
        Start();
        EXPECT_FALSE(held->HasWBFlag(WBF_IsDraggable));
        Throw(Vector2(0, 0), Vector2(1, 0));
        Settle();
        // Whether or not the lock opens, no copy is still flying once the scene settles: the
        // blocker ends the throw in both cases.
        EXPECT_EQ(m_Controller->GetFlying(), nullptr) << "the copy ends on the blocker either way";
        EXPECT_EQ(blocker->IsOpen(), c.opens);
        EXPECT_EQ(held->HasWBFlag(WBF_IsDraggable), c.opens);
        // An open blocker hides its sprite, and the "accent" sound plays only in the case that
        // opens it.
        EXPECT_EQ(blocker->GetSprite()->IsShown(), !c.opens);
        EXPECT_EQ(m_Audio.Count("accent"), c.opens ? 1 : 0);
        EXPECT_EQ(held->GetAmount(), 1) << "nothing reached the held food";

        // Undo closes the lock in both cases and makes the held food undraggable again. In the
        // rowan case nothing was opened, so undo has to leave the lock as it was.
        GGame->SendGlobalMessage("Undo", 0);
        Tick();
        EXPECT_FALSE(blocker->IsOpen());
        EXPECT_FALSE(held->HasWBFlag(WBF_IsDraggable));
        EXPECT_TRUE(blocker->GetSprite()->IsShown());
    }
}

// A level hangs the held food exactly under its lock, and a pack may create the food first: a copy then
// reaches both in one step, and the lock must still be the one that answers.
TEST_F(LockDevicesTest, ClosedBlockerShieldsTheFoodUnderIt)
{
    struct Case
    {
        const char* kind;
        bool opens;
    };
    for (const Case& c : {Case{"rowan", false}, Case{"key", true}})
    {
        SCOPED_TRACE(c.kind);
        TearDown();
        SetUp();
        Piece<CGOWebObject>("Thrower", c.kind, Vector2(0, 0));
        // The berry at (0, -1.5) is the second thrower. Along (2, 1.5) it heads straight for (2,
        // 0), where the held food and the lock share one point.
        Piece<CGOWebObject>("Berry", "rowan", Vector2(0, -1.5f));
        Piece<CGOWebObject>("Spare", "walnut", Vector2(0, -3));
        CGOWebObject* held = Piece<CGOWebObject>("Held", "rowan", Vector2(2, 0));
        auto* blocker = Piece<CGOWebObjectBlocker>("Blocker", "lock", Vector2(2, 0));
        blocker->m_Deactivator = CName("key");
        blocker->m_BlockedWebObject = held;
        Start();
        Throw(Vector2(0, 0), Vector2(1, 0));
        Settle();
        EXPECT_EQ(blocker->IsOpen(), c.opens);
        EXPECT_EQ(held->GetAmount(), 1) << "nothing merged through the closed lock";
        // The rowan case stops here. Only the key case, which did open the lock, goes on to test
        // undo and reopening.
        if (!c.opens)
            continue;

        // Undone, the lock is closed and shields the food again.
        GGame->SendGlobalMessage("Undo", 0);
        Tick();
        ASSERT_FALSE(blocker->IsOpen());
        // The berry is thrown at the closed lock, and the held rowan must stay at 1.
        Throw(Vector2(0, -1.5f), Vector2(2, 1.5f));
        Settle();
        EXPECT_EQ(held->GetAmount(), 1);

        // Opened again, it lets copies reach the food.
        GGame->SendGlobalMessage("Undo", 0);
        Tick();
        Throw(Vector2(0, 0), Vector2(1, 0));
        Settle();
        ASSERT_TRUE(blocker->IsOpen());
        Throw(Vector2(0, -1.5f), Vector2(2, 1.5f));
        Settle();
        // The rowan berry merges into the rowan food once the lock is open: 1 + 1 = 2.
        EXPECT_EQ(held->GetAmount(), 2);
    }
}

// The fixture builds one switch and keeps handles on its sprite, its countdown label and a message
// probe for the tests to read.
class SwitchTest : public DeviceSceneTest
{
protected:
    // A switch at (2, 0) with its countdown label and a script that reports its sections.
    CGOWebObjectSwitch* MakeSwitch(float timer, bool oneWay)
    {
        auto* device = Piece<CGOWebObjectSwitch>("Switch", "switch", Vector2(2, 0));
        device->m_Timer = timer;
        device->m_OneWay = oneWay;
        // Each script section sends one message. The probe records those messages, which shows
        // which of on, off and undo the switch ran, and in what order.
        device->m_QuillScript =
            "[ON_SWITCH_ON]\nMsg:SwitchOn\n[ON_SWITCH_OFF]\nMsg:SwitchOff\n[ON_SWITCH_UNDO]\nMsg:SwitchUndo\n";
        // The body is the switch's first child. Its motion sprite starts on "idle_red", and the
        // label sits inside a "TimeBack" frame. The tests read the countdown's visibility from
        // that frame, through the label's parent.
        CNode* body = device->GetChildren();
        m_Motion = Motion(body, "idle_red");
        CNode* frame = MakeNodeAt<CNode>("TimeBack", Vector3(), body);
        m_Label = MakeNodeAt<CTextNode>("Label", Vector3(), frame);
        m_Probe = MakeNode<CMessageProbe>("Probe", m_Level);
        return device;
    }

    CMotionSpriteNode* m_Motion = nullptr;
    CTextNode* m_Label = nullptr;
    CMessageProbe* m_Probe = nullptr;
};

TEST_F(SwitchTest, TimerCountsThreeTwoOneWithTicksThenTurnsRed)
{
    Piece<CGOWebObject>("Thrower", "rowan", Vector2(0, 0));
    Piece<CGOWebObject>("Spare", "walnut", Vector2(0, -3));
    CGOWebObjectSwitch* device = MakeSwitch(3.0f, true);
    Start();
    EXPECT_FALSE(m_Label->GetParent()->IsShown()) << "no countdown before the switch is hit";
    EXPECT_FALSE(device->IsOn());

    Throw(Vector2(0, 0), Vector2(1, 0));
    // Waits at most 30 ticks for the copy to reach the switch at (2, 0) and turn it on.
    for (int i = 0; i < 30 && !device->IsOn(); ++i)
        Tick();
    ASSERT_TRUE(device->IsOn());
    EXPECT_EQ(m_Motion->m_Animation, "switch_green");
    EXPECT_TRUE(m_Label->GetParent()->IsShown());
    std::vector<std::string> shown{m_Label->GetText()};
    // Runs at most 240 ticks while the switch is on, recording each change of label text. This
    // gives the sequence of shown numbers, not one entry per frame.
    for (int frame = 0; frame < 4 * 60 && device->IsOn(); ++frame)
    {
        Tick();
        if (m_Label->GetText() != shown.back())
            shown.push_back(m_Label->GetText());
    }
    // A 3-second timer shows exactly "3", "2", "1", and one "tick" sound plays for each.
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(m_Audio.Count("tick"), 3);
    EXPECT_FALSE(device->IsOn());
    EXPECT_EQ(m_Motion->m_Animation, "switch_red");
    EXPECT_EQ(device->GetRemaining(), 0.0f);
    // A few more ticks pass before the probe is read.
    Tick(3);
    EXPECT_EQ(m_Probe->SwitchMessages(), (std::vector<std::string>{"SwitchOn", "SwitchOff"}));
}

TEST_F(SwitchTest, UndoDuringTheCountdownTurnsItRedAndHidesTheLabel)
{
    Piece<CGOWebObject>("Thrower", "rowan", Vector2(0, 0));
    Piece<CGOWebObject>("Spare", "walnut", Vector2(0, -3));
    CGOWebObjectSwitch* device = MakeSwitch(3.0f, true);
    Start();
    Throw(Vector2(0, 0), Vector2(1, 0));
    // The switch is 60 ticks into its countdown. The assert on a positive remaining time makes
    // sure the undo below lands in the middle of the countdown.
    Tick(60);
    ASSERT_TRUE(device->IsOn());
    ASSERT_GT(device->GetRemaining(), 0.0f);
    GGame->SendGlobalMessage("Undo", 0);
    Tick(2);
    EXPECT_FALSE(device->IsOn());
    // Undo returns the sprite to "idle_red", not to the "switch_red" played when the timer runs
    // out.
    EXPECT_EQ(m_Motion->m_Animation, "idle_red");
    EXPECT_EQ(device->GetRemaining(), 0.0f);
    EXPECT_FALSE(m_Label->GetParent()->IsShown());
    const int ticks = m_Audio.Count("tick");
    Tick(4 * 60);
    // The tick count taken just after the undo must not grow over the next 240 ticks.
    EXPECT_EQ(m_Audio.Count("tick"), ticks) << "the countdown stopped";
    // The probe sees the undo section in place of the off section.
    EXPECT_EQ(m_Probe->SwitchMessages(), (std::vector<std::string>{"SwitchOn", "SwitchUndo"}));
}

TEST_F(SwitchTest, OneWaySwitchStaysOnAnotherOneTogglesAndCopiesFlyOn)
{
    for (bool oneWay : {true, false})
    {
        SCOPED_TRACE(oneWay ? "one way" : "two way");
        TearDown();
        SetUp();
        Piece<CGOWebObject>("First", "rowan", Vector2(0, 0));
        Piece<CGOWebObject>("Second", "rowan", Vector2(0, 1));
        Piece<CGOWebObject>("Spare", "walnut", Vector2(0, -3));
        CGOWebObjectSwitch* device = MakeSwitch(0.0f, oneWay);
        CGOWebObject* target = Piece<CGOWebObject>("Target", "rowan", Vector2(3.5f, 0.5f));
        Start();
        // The second piece at (0, 1) is thrown along (2, -0.5), normalized, toward (2, 0.5) beside
        // the switch at (2, 0). The first throw goes along (1, 0.25), normalized.
        const Vector2 across = Vector2(2.0f, -0.5f) * (1.0f / Vector2(2.0f, -0.5f).Length());
        Throw(Vector2(0, 0), Vector2(1, 0.25f) * (1.0f / Vector2(1, 0.25f).Length()));
        Settle();
        EXPECT_TRUE(device->IsOn());
        // The copy passes the switch, turning it on, and still merges into the target: 1 + 1 = 2.
        EXPECT_EQ(target->GetAmount(), 2) << "the copy flew on through the switch";
        Throw(Vector2(0, 1), across);
        Settle();
        // The second hit leaves a one-way switch on, and only a two-way switch toggles off. The
        // one-way switch also plays no second "switch" sound.
        EXPECT_EQ(device->IsOn(), oneWay);
        EXPECT_EQ(m_Audio.Count("switch"), oneWay ? 1 : 2);
    }
}

TEST_F(SwitchTest, FinishedSwitchAnimationsSettleIntoTheirIdles)
{
    MakeSwitch(0.0f, true);
    Start();
    struct Case
    {
        const char* finished;
        const char* next;
    };
    for (const Case& c : {Case{"switch_green", "idle_green"}, Case{"switch_red", "idle_red"}, Case{"idle_red", "idle_red"}})
    {
        SCOPED_TRACE(c.finished);
        m_Motion->SetAnimation(c.finished, 0);
        std::string name = c.finished;
        // The finished event carries the animation's name as its payload. The switch moves
        // "switch_green" to "idle_green" and "switch_red" to "idle_red", and leaves "idle_red" as
        // it is.
        m_Motion->EmitEvent(CNode::NE_AnimationFinished, &name);
        EXPECT_EQ(m_Motion->m_Animation, c.next);
    }
}
} // namespace
