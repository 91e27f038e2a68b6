// Runners over time: lasting actions reach their end values on time, waits block as long as they
// should, messages arrive on the next tick, one runner per target, runners end with their target,
// node scripts started by the world run through the manager.
#include "LogicTestSupport.h"

#include "logic/LogicAction.h"

#include <cmath>
#include <functional>

namespace
{
using ActionQueueTest = LogicFixture;

struct STimedCase
{
    const char* m_Name;
    Vector3 m_Start;
    // The line, given the node's handle.
    std::function<std::string(const std::string&)> m_Line;
    std::function<float(CNode*)> m_Read;
    // The value after ticks 1 to 5 (the line is read in tick 1, updated from tick 2 on).
    std::vector<float> m_Values;
};

float PositionX(CNode* n) { return n->GetTransform()->GetPosition().x; }
float PositionY(CNode* n) { return n->GetTransform()->GetPosition().y; }
} // namespace

TEST_F(ActionQueueTest, LastingActionsReachTheirEndValuesOnTime)
{
    const std::vector<STimedCase> cases = {
        {"Fade", {}, [](const std::string& n) { return "Fade:" + n + ",1,0,0.5"; },
         [](CNode* node) { return node->GetTransparency(); }, {1.0f, 0.75f, 0.5f, 0.25f, 0.0f}},
        {"Fade from own value", {}, [](const std::string& n) { return "Fade:" + n + ",-1,1,0.25"; },
         [](CNode* node) { return node->GetTransparency(); }, {0.5f, 0.75f, 1.0f, 1.0f, 1.0f}},
        {"MoveTo", {}, [](const std::string& n) { return "MoveTo:" + n + ",8,0,0,0.5"; }, PositionX,
         {0.0f, 2.0f, 4.0f, 6.0f, 8.0f}},
        {"MoveByOffset", {1, 1, 0}, [](const std::string& n) { return "MoveByOffset:" + n + ",0,4,0,0.5"; }, PositionY,
         {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}},
        {"MoveBySin", {0, 3, 0}, [](const std::string& n) { return "MoveBySin:" + n + ",0,2,0,3.14159265,0.5"; }, PositionY,
         {3.0f, 3.0f + 2.0f * std::sin(3.14159265f / 4), 5.0f, 3.0f + 2.0f * std::sin(3 * 3.14159265f / 4), 3.0f}},
        {"Rotate", {}, [](const std::string& n) { return "Rotate:" + n + ",0,0,90,0.5"; },
         [](CNode* node) { return node->GetTransform()->GetRotation().z; }, {0.0f, 22.5f, 45.0f, 67.5f, 90.0f}},
        {"Scale", {}, [](const std::string& n) { return "Scale:" + n + ",1,2,0.5"; },
         [](CNode* node) { return node->GetTransform()->GetScale().y; }, {1.0f, 1.25f, 1.5f, 1.75f, 2.0f}},
        {"Scale extra", {}, [](const std::string& n) { return "Scale:" + n + ",0,1,0.5,true"; },
         [](CNode* node) { return node->GetTransform()->GetExtra()->m_Scale; }, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
    };
    for (const STimedCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        CNode* node = MakeAt("Node", c.m_Start);
        node->SetTransparency(0.5f);
        CActionNode* runner = Run({c.m_Line(H(node))}, node);
        ASSERT_NE(runner, nullptr);
        for (size_t tick = 0; tick < c.m_Values.size(); ++tick)
        {
            Tick();
            EXPECT_NEAR(c.m_Read(node), c.m_Values[tick], 1e-4f) << "after tick " << tick + 1;
        }
        // Done in the last tick: the runner went with it and the target is free again.
        EXPECT_EQ(LiveRunners(), 0u);
        EXPECT_EQ(node->GetAction(), nullptr);
        EXPECT_EQ(m_Manager->GetNumActionsForNodes(), 0u);
        node->Destroy();
        Tick();
    }
}

TEST_F(ActionQueueTest, FadeToZeroHidesAndFadeInNoTimeKeepsTheFirstValue)
{
    CNode* node = Make("Node");
    RunNow({"Fade:" + H(node) + ",1,0,0"});
    EXPECT_FLOAT_EQ(node->GetTransparency(), 1.0f);
    EXPECT_TRUE(node->IsShown());
    RunNow({"Fade:" + H(node) + ",0,1,0"});
    EXPECT_FLOAT_EQ(node->GetTransparency(), 0.0f);
    EXPECT_FALSE(node->IsShown());
    // A lasting fade shows the node at once and hides it when it ends at 0.
    Run({"Fade:" + H(node) + ",1,0,0.25"});
    Tick();
    EXPECT_TRUE(node->IsShown());
    Ticks(2);
    EXPECT_FALSE(node->IsShown());
}

TEST_F(ActionQueueTest, ApproachModeStopsWithinThePassTolerance)
{
    // Each tick covers half the distance left (rate 4 at 1/8 s): 8, 12, 14, 15, ... A 2D move stops
    // within 1, a 3D one within 0.01 (0.005 for offsets); a rotation when every angle is within 1.
    struct SCase
    {
        const char* m_Line;
        unsigned short m_Passes;
        int m_Ticks;
        float (*m_Read)(CNode*);
    };
    auto angle = [](CNode* n) { return n->GetTransform()->GetRotation().z; };
    for (const SCase& c : {SCase{"MoveTo:%s,16,0,0,4,true", 1, 5, PositionX}, SCase{"MoveTo:%s,16,0,0,4,true", 4, 12, PositionX},
                           SCase{"MoveByOffset:%s,16,0,0,4,true", 4, 13, PositionX},
                           SCase{"Rotate:%s,0,0,16,4,true", 4, 5, angle}})
    {
        SCOPED_TRACE(std::string(c.m_Line) + " passes " + std::to_string(c.m_Passes));
        CNode* node = MakeAt("Node", {});
        node->m_RenderPasses = c.m_Passes;
        std::string line = c.m_Line;
        line.replace(line.find("%s"), 2, H(node));
        Run({line});
        Ticks(c.m_Ticks - 1);
        EXPECT_NE(c.m_Read(node), 16.0f) << "still approaching";
        EXPECT_EQ(LiveRunners(), 1u);
        Tick();
        EXPECT_EQ(c.m_Read(node), 16.0f) << "snapped to the target";
        EXPECT_EQ(LiveRunners(), 0u);
        node->Destroy();
        Tick();
    }
}

TEST_F(ActionQueueTest, MessagesArriveOnTheNextTickAndWaitBlocksInGameTime)
{
    CLogicProbe* probe = Probe("Probe");
    Run({"Msg:First", "Wait:0.5", "Msg:Second,42"});
    Ticks(7);
    // Sent in tick 1, heard in tick 2; the wait began at game time 1/8 and ended in tick 5 (5/8).
    EXPECT_EQ(probe->m_Messages, (std::vector<std::string>{"First=0@2", "Second=42@6"}));
}

TEST_F(ActionQueueTest, WaitStandsStillWhileTheGameIsPausedAndRandomWaitsStayInRange)
{
    CLogicProbe* probe = Probe("Probe");
    Run({"Wait:0.25", "Msg:Done"});
    Tick();
    m_Game->m_Paused = true;
    Ticks(10);
    EXPECT_TRUE(probe->m_Messages.empty());
    m_Game->m_Paused = false;
    Ticks(3);
    EXPECT_EQ(probe->m_Messages.size(), 1u);

    // Between 0.5 and 1 s: never before tick 1 + 4, always by tick 1 + 8.
    for (int run = 0; run < 8; ++run)
    {
        probe->m_Messages.clear();
        Run({"Wait:0.5,1", "Msg:Random"});
        Ticks(4);
        EXPECT_TRUE(probe->m_Messages.empty());
        Ticks(6);
        EXPECT_EQ(probe->m_Messages.size(), 1u);
    }
}

TEST_F(ActionQueueTest, WaitForActionsHoldsUntilTheOthersAreDone)
{
    CLogicProbe* probe = Probe("Probe");
    CNode* node = MakeAt("Node", {});
    Run({"Fade:" + H(node) + ",1,0,0.25", "Scale:" + H(node) + ",1,2,0.5", "WaitForActions", "Msg:Done"});
    Tick();
    // Both lasting lines started in the same tick.
    EXPECT_EQ(m_Manager->GetActionForNode(node), nullptr);
    Ticks(4);
    EXPECT_FLOAT_EQ(node->GetTransform()->GetScale().x, 2.0f) << "the scale ended in tick 5";
    Tick(); // tick 6: the wait ends, the message goes
    Tick();
    EXPECT_EQ(probe->m_Messages, (std::vector<std::string>{"Done=0@7"}));
}

TEST_F(ActionQueueTest, InstantQueueEndsInItsFirstTick)
{
    CLogicProbe* probe = Probe("Probe");
    CNode* node = Make("Node");
    Run({"Show:" + H(node) + ",false", "State:" + H(probe) + ",7", "Msg:Hello"}, node);
    Tick();
    EXPECT_FALSE(node->IsShown());
    EXPECT_EQ(probe->m_States, (std::vector<int>{7}));
    EXPECT_EQ(LiveRunners(), 0u);
    EXPECT_EQ(m_Manager->GetNumActionsForNodes(), 0u);
}

TEST_F(ActionQueueTest, ANewQueueForATargetReplacesTheOldOneMidway)
{
    CNode* node = MakeAt("Node", {});
    CActionNode* first = Run({"Fade:" + H(node) + ",1,0,1", "MoveTo:" + H(node) + ",8,0,0,1"}, node);
    Ticks(3);
    EXPECT_EQ(node->GetAction(), first);
    const float transparency = node->GetTransparency();
    const float x = PositionX(node);
    EXPECT_LT(transparency, 1.0f);

    CActionNode* second = Run({"Wait:10"}, node);
    EXPECT_TRUE(first->IsMarkedToDestroy());
    EXPECT_EQ(node->GetAction(), second);
    Ticks(4);
    // The old animations stopped where they were.
    EXPECT_FLOAT_EQ(node->GetTransparency(), transparency);
    EXPECT_FLOAT_EQ(PositionX(node), x);
    EXPECT_EQ(LiveRunners(), 1u);
    EXPECT_EQ(m_Manager->GetNumActionsForNodes(), 1u);
}

TEST_F(ActionQueueTest, RunnersEndWithTheirTargetOrTheirParent)
{
    CNode* target = Make("Target");
    Run({"Wait:10"}, target);
    CNode* parent = Make("Parent");
    m_Manager->AddQueue({"Wait:10"}, nullptr, parent);
    Tick();
    EXPECT_EQ(LiveRunners(), 2u);
    EXPECT_EQ(m_Manager->GetNumActionsForNodes(), 1u);

    target->Destroy();
    parent->Destroy();
    Tick();
    EXPECT_EQ(LiveRunners(), 0u);
    EXPECT_EQ(m_Manager->GetNumActionsForNodes(), 0u);
}

TEST_F(ActionQueueTest, ANodeDestroyedUnderARunningActionIsLeftAlone)
{
    // Regression: an action kept animating a node that was released (written into freed memory).
    CNode* victim = MakeAt("Victim", {});
    CLogicProbe* probe = Probe("Probe");
    Run({"Fade:" + H(victim) + ",1,0,1", "MoveTo:" + H(victim) + ",5,5,0,1", "WaitForActions", "Msg:After"});
    Ticks(2);
    victim->Destroy();
    Ticks(4);
    // Both actions ended with their node; the queue went on.
    EXPECT_EQ(probe->m_Messages.size(), 1u);
    EXPECT_EQ(LiveRunners(), 0u);
}

TEST_F(ActionQueueTest, DestroyingTheRunnerStopsItsActionsWhereTheyAre)
{
    CNode* node = MakeAt("Node", {});
    CActionNode* runner = Run({"MoveTo:" + H(node) + ",8,0,0,1"});
    Ticks(3);
    const float x = PositionX(node);
    runner->Destroy();
    Ticks(3);
    EXPECT_FLOAT_EQ(PositionX(node), x);
    EXPECT_GT(x, 0.0f);
}

TEST_F(ActionQueueTest, GoToRepeatsAndALoopWithoutWaitDoesNotHangTheFrame)
{
    CLogicProbe* probe = Probe("Probe");
    Run({"Label:top", "Msg:Ping", "Wait:0.25", "GoTo:top"});
    Ticks(7);
    // Pings sent in ticks 1, 3, 5 and 7; heard a tick later.
    EXPECT_EQ(probe->m_Messages, (std::vector<std::string>{"Ping=0@2", "Ping=0@4", "Ping=0@6"}));

    // Regression: a loop of instant lines used to read forever within one tick.
    probe->m_Messages.clear();
    CActionNode* spinner = Run({"Label:spin", "Msg:Spin", "GoTo:spin"});
    Ticks(3);
    EXPECT_FALSE(spinner->IsMarkedToDestroy());
    EXPECT_LE(probe->m_Messages.size(), 3u * 2u + 7u) << "a bounded number of rounds per tick";
    spinner->Destroy();
    Tick();
}

TEST_F(ActionQueueTest, InsertedLinesRunOnlyAheadOfTheProgramCounter)
{
    CLogicProbe* probe = Probe("Probe");
    CActionNode* runner = Run({"Msg:A", "Wait:0.25", "Msg:C"});
    Tick();
    runner->InsertAction(0, "Msg:Passed");
    runner->InsertAction(3, "Msg:B");
    Ticks(4);
    std::vector<std::string> heard;
    for (const std::string& message : probe->m_Messages)
        heard.push_back(message.substr(0, message.find('=')));
    EXPECT_EQ(heard, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ActionQueueTest, NodeScriptsStartedByTheWorldRunThroughTheManager)
{
    CLogicProbe* probe = Probe("Probe");
    CNode* scripted = MakeAt("Scripted", {});
    scripted->m_QuillScript = "[ON_INIT]\nFade:@,1,0,0.25\nMoveTo:@,4,0,0,0.25\nWaitForActions\nMsg:Inited\n"
                              "[ON_OTHER]\nMsg:Other\n";
    Ticks(5);
    EXPECT_FLOAT_EQ(scripted->GetTransparency(), 0.0f);
    EXPECT_FLOAT_EQ(PositionX(scripted), 4.0f);
    EXPECT_EQ(probe->m_Messages.size(), 1u);
    EXPECT_EQ(probe->m_Messages[0].substr(0, 7), "Inited=");

    // Run at once: the instant lines happen before the call returns; the target gets the runner.
    CNode* target = Make("Target");
    scripted->ExecuteQuillScript("ON_OTHER", target, true);
    EXPECT_EQ(m_Game->m_GlobalMessages.size(), 1u);
    ASSERT_NE(target->GetAction(), nullptr);
    EXPECT_TRUE(target->GetAction()->IsMarkedToDestroy()) << "the queue ended in that first tick";
    Tick();
    EXPECT_EQ(target->GetAction(), nullptr);
}

TEST_F(ActionQueueTest, DestroyingTheOwnerStopsTheQueueOnlyWhenItIsTheTarget)
{
    CLogicProbe* probe = Probe("Probe");
    CNode* owner = Make("Owner");
    owner->m_QuillScript = "[GO]\nWait:0.25\nMsg:Later\nShow:@,false\n";
    owner->ExecuteQuillScript("GO", nullptr, false);
    owner->Destroy();
    Ticks(4);
    EXPECT_EQ(probe->m_Messages.size(), 1u) << "the queue outlived its owner";
    EXPECT_TRUE(m_Log.Contains("the queue has no owner")) << "\"@\" then names nothing";

    CNode* both = Make("Both");
    both->m_QuillScript = "[GO]\nWait:0.25\nMsg:Never\n";
    both->ExecuteQuillScript("GO", both, false);
    Tick();
    both->Destroy();
    Ticks(4);
    EXPECT_EQ(probe->m_Messages.size(), 1u);
    EXPECT_EQ(LiveRunners(), 0u);
}

TEST_F(ActionQueueTest, BreakExecutionEndsTheRunner)
{
    // An action of the game's own that stops its queue.
    CppActionManager::RegisterAction("TestBreak", [](const char*) -> LogicAction* {
        CActionNode::s_BreakExecution = true;
        return nullptr;
    });
    CLogicProbe* probe = Probe("Probe");
    Run({"Msg:Before", "TestBreak", "Msg:After"});
    Ticks(2);
    EXPECT_EQ(probe->m_Messages.size(), 1u);
    EXPECT_EQ(LiveRunners(), 0u);
}

TEST_F(ActionQueueTest, ScriptsThatRaiseThemselvesStartABoundedNumberOfRunners)
{
    struct SCase
    {
        const char* m_Name;
        const char* m_Script;
        unsigned m_Owners;
        // The line that says why starts were refused.
        const char* m_Log;
    };
    const unsigned perOwner = CppActionManager::kMaxRunnersPerOwner;
    const SCase cases[] = {
        // Every runner starts two, so unchecked their number doubles each tick.
        {"a section raising itself twice", "[X]\nEvent:X\nEvent:X\n", 1, "already runs"},
        // The runner never ends and raises its section twice per tick.
        {"a loop raising its own section", "[X]\nLabel:a\nEvent:X\nGoTo:a\n", 1, "already runs"},
        // Each owner stays under its own bound (starting about half of it per tick, as the runners of
        // one tick end); together they exceed the frame's.
        {"many owners doubling at once", "[X]\nEvent:X\nEvent:X\n",
         2 * CppActionManager::kMaxScriptRunnersPerFrame / perOwner + 8, "runners this frame"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        m_Log.Clear();
        std::vector<CNode*> owners;
        for (unsigned i = 0; i < c.m_Owners; ++i)
        {
            owners.push_back(Make("Owner" + std::to_string(i)));
            owners.back()->m_QuillScript = c.m_Script;
            owners.back()->ExecuteQuillScript("X", nullptr, false);
        }
        for (int tick = 0; tick < 60; ++tick)
        {
            Tick();
            ASSERT_LE(LiveRunners(), size_t(c.m_Owners) * perOwner) << "after tick " << tick;
            for (CNode* owner : owners)
                ASSERT_LE(m_Manager->GetNumOwnedRunners(owner), perOwner) << "after tick " << tick;
        }
        EXPECT_GT(LiveRunners(), 0u) << "the bound stops the runaway, not the script";
        EXPECT_EQ(m_Log.Count(c.m_Log), 1u) << "one line per runaway, not one per refusal";

        // Clear the stage for the next case: the looping runners outlive their owners.
        for (CNode* owner : owners)
            owner->Destroy();
        std::vector<CNode*> runners;
        for (CNode* child = Root()->GetChildren(); child; child = child->GetNextSibling())
            if (child->IsA<CActionNode>())
                runners.push_back(child);
        for (CNode* runner : runners)
            runner->Destroy();
        Tick();
        ASSERT_EQ(LiveRunners(), 0u);
    }
}
