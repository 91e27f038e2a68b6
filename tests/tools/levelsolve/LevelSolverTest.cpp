// The search and the plan text against stand-in levels whose rules are a few lines of code, so each case
// knows its answer; the real game plays the fixture levels in LevelSolveCommandTest.
#include "tools/levelsolve/LevelSolver.h"
#include "tools/levelsolve/ThrowPlan.h"

#include <gtest/gtest.h>


namespace
{
struct SThrow
{
    Vector2 m_From;
    Vector2 m_Pull;
};

std::vector<SThrow> ThrowsOf(const CReplay& replay)
{
    std::vector<SThrow> throws;
    Vector2 from;
    for (const SReplayEvent& event : replay.m_Events)
        if (event.m_Kind == SReplayEvent::Press)
            from = event.m_Position;
        else if (event.m_Kind == SReplayEvent::Release)
            throws.push_back({from, event.m_Position - from});
    return throws;
}

SAttemptPiece Piece(float x, float y, int amount = 1)
{
    return {Vector2(x, y), "rowan", amount};
}

// A stand-in level: `rule` turns the throws so far into an outcome; unfinished ones end quiet with the
// pieces it lists.
CLevelSolver::Player StandIn(std::function<SAttemptOutcome(const std::vector<SThrow>&)> rule)
{
    return [rule](const CReplay& replay, bool stopWhenQuiet) {
        SAttemptOutcome outcome = rule(ThrowsOf(replay));
        outcome.m_Ticks = replay.m_Events.empty() ? 1 : replay.m_Events.back().m_Tick + 30;
        outcome.m_Quiet = stopWhenQuiet && outcome.m_Result == SAttemptOutcome::Unfinished;
        if (!outcome.m_Quiet)
            outcome.m_Throwable.clear();
        return outcome;
    };
}

SAttemptOutcome Won(int score)
{
    SAttemptOutcome outcome;
    outcome.m_Result = SAttemptOutcome::Won;
    outcome.m_Score = score;
    outcome.m_Stars = score >= 50 ? 3 : 1;
    return outcome;
}

SAttemptOutcome Resting(std::vector<SAttemptPiece> pieces, int score = 0)
{
    SAttemptOutcome outcome;
    outcome.m_Throwable = std::move(pieces);
    outcome.m_Score = score;
    return outcome;
}

SSolverOptions Small()
{
    SSolverOptions options;
    options.m_BudgetSeconds = 30.0;
    options.m_MaxThrows = 3;
    return options;
}
}

// The text is what gets played: a plan read back gives its throws at the ticks the plan expects, and
// the pause before each throw is the plan's.
TEST(ThrowPlanTest, TextReadsBackToTheSameThrowsAndTicks)
{
    CThrowPlan plan;
    plan.m_Throws = {{Vector2(-5.0f, 2.5f), Vector2(-0.595f, -0.074f), 0},
                     {Vector2(-1.0f, 3.0f), Vector2(0.5f, 0.25f), 75},
                     {Vector2(3.0f, 2.5f), Vector2(-0.184f, 0.571f), 210}};
    const CReplay replay = plan.ToReplay("level_a1_f3");
    EXPECT_EQ(replay.m_Level, "level_a1_f3");
    const std::vector<SThrow> throws = ThrowsOf(replay);
    ASSERT_EQ(throws.size(), 3u);
    for (size_t i = 0; i < throws.size(); ++i)
    {
        EXPECT_EQ(throws[i].m_From, plan.m_Throws[i].m_From);
        EXPECT_NEAR(throws[i].m_Pull.x, plan.m_Throws[i].m_Pull.x, 1e-6f);
        EXPECT_NEAR(throws[i].m_Pull.y, plan.m_Throws[i].m_Pull.y, 1e-6f);
    }
    EXPECT_EQ(replay.m_Events.back().m_Tick, plan.LastReleaseTick());
    // The second press comes the pause plus the gap after the first release.
    const uint32_t firstRelease = 1 + CReplay::ThrowDragTicks + 1;
    EXPECT_EQ(replay.m_Events[CReplay::ThrowDragTicks + 2].m_Tick, firstRelease + 75 + CReplay::ThrowGapTicks);
    EXPECT_FLOAT_EQ(replay.m_SettleSeconds, CThrowPlan::SettleSeconds);
    EXPECT_NE(plan.ToText("level_a1_f3", {"found by hand"}).find("# found by hand\nlevel level_a1_f3\n"), std::string::npos);
}

TEST(LevelSolverTest, PullGridSpreadsDirectionsAtEachLength)
{
    const std::vector<Vector2> pulls = CLevelSolver::PullGrid(4, 0.0f, {0.5f, 0.7f});
    ASSERT_EQ(pulls.size(), 8u);
    EXPECT_EQ(pulls[0], Vector2(0.5f, 0.0f));
    EXPECT_EQ(pulls[3], Vector2(0.0f, 0.7f));
    EXPECT_EQ(pulls[6], Vector2(0.0f, -0.5f));
}

// One piece; a pull to the left wins at once.
TEST(LevelSolverTest, FindsAOneThrowWinAndItSurvivesThePerturbedPulls)
{
    CLevelSolver solver(StandIn([](const std::vector<SThrow>& throws) {
                            if (!throws.empty() && throws.back().m_Pull.x < -0.3f)
                                return Won(10);
                            return Resting({Piece(0, 0)});
                        }),
                        Small());
    const SSolveReport report = solver.Solve("level_one");
    ASSERT_TRUE(report.m_Fewest && report.m_Best);
    EXPECT_EQ(report.m_FewestThrows, 1);
    EXPECT_EQ(report.m_Fewest->m_Plan.m_Throws.size(), 1u);
    EXPECT_TRUE(report.m_Fewest->IsSteady());
    EXPECT_EQ(report.m_Fewest->m_Plan.m_Throws[0].m_From, Vector2(0, 0));
    EXPECT_GT(report.m_EffortToFirstWin, 0);
    EXPECT_GT(report.m_WinShare, 0.0);
    EXPECT_LT(report.m_WinShare, 1.0);
}

// Feeding the piece alone wins with little; merging the second piece into it first wins with more.
// The fewest-throws and the best-score solutions are different plans, and the second throw waits for
// the web to rest.
TEST(LevelSolverTest, KeepsTheShortestWinAndTheHighestScoringWinApart)
{
    CLevelSolver solver(StandIn([](const std::vector<SThrow>& throws) {
                            bool merged = false;
                            for (const SThrow& t : throws)
                            {
                                const bool fromB = t.m_From == Vector2(2, 0);
                                if (fromB && !merged && t.m_Pull.y > 0.3f)
                                    merged = true;
                                else if (!fromB && t.m_Pull.x < -0.3f)
                                    return Won(merged ? 60 : 10);
                            }
                            return merged ? Resting({Piece(0, 0, 2)}, 5) : Resting({Piece(0, 0), Piece(2, 0)});
                        }),
                        Small());
    const SSolveReport report = solver.Solve("level_two");
    ASSERT_TRUE(report.m_Fewest && report.m_Best);
    EXPECT_EQ(report.m_FewestThrows, 1);
    EXPECT_EQ(report.m_Fewest->m_Outcome.m_Score, 10);
    EXPECT_EQ(report.m_BestScore, 60);
    ASSERT_EQ(report.m_Best->m_Plan.m_Throws.size(), 2u);
    EXPECT_EQ(report.m_Best->m_Plan.m_Throws[0].m_From, Vector2(2, 0));
    EXPECT_GE(report.m_Best->m_Plan.m_Throws[1].m_WaitTicks, CLevelSolver::WaitMargin);
    EXPECT_EQ(report.m_Best->m_Plan.m_Throws[1].m_WaitTicks % CLevelSolver::WaitMargin, 0u);
}

// A win that only the exact pull gives (every perturbed run loses) still counts as the shortest win
// found, but a steady win, even a longer one, is the solution kept.
TEST(LevelSolverTest, PrefersASteadyWinOverAPixelPerfectOne)
{
    // Perturbed runs are the ones played to the end rather than stopped at rest.
    CLevelSolver solver(
        [](const CReplay& replay, bool stopWhenQuiet) {
            return StandIn([stopWhenQuiet](const std::vector<SThrow>& throws) {
                if (throws.size() == 1 && throws[0].m_Pull.x < -0.3f && stopWhenQuiet)
                    return Won(10);
                if (throws.size() == 2 && throws[1].m_Pull.x < -0.3f)
                    return Won(20);
                return Resting({Piece(0, 0)}, int(throws.size()));
            })(replay, stopWhenQuiet);
        },
        Small());
    const SSolveReport report = solver.Solve("level_fragile");
    ASSERT_TRUE(report.m_Fewest);
    EXPECT_EQ(report.m_FewestThrows, 1);
    EXPECT_TRUE(report.m_Fewest->IsSteady());
    EXPECT_EQ(report.m_Fewest->m_Plan.m_Throws.size(), 2u);
}

// Nothing wins: no solution, no effort, and the search stops at the throw limit without running dry.
TEST(LevelSolverTest, ReportsNoWinForALevelThatCannotBeWon)
{
    int plays = 0;
    SSolverOptions options = Small();
    options.m_MaxThrows = 2;
    CLevelSolver solver(
        [&](const CReplay& replay, bool quiet) {
            ++plays;
            return StandIn([](const std::vector<SThrow>& throws) {
                return Resting({Piece(0, 0), Piece(1, 0)}, int(throws.size()));
            })(replay, quiet);
        },
        options);
    const SSolveReport report = solver.Solve("level_never");
    EXPECT_FALSE(report.m_Fewest || report.m_Best);
    EXPECT_EQ(report.m_EffortToFirstWin, -1);
    EXPECT_EQ(report.m_Simulations, plays);
    EXPECT_FALSE(report.m_OutOfTime);
}
