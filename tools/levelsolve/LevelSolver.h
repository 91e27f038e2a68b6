#pragma once
#include "game/replay/Replay.h"
#include "game/replay/AttemptRunner.h"
#include "tools/levelsolve/ThrowPlan.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct SSolverOptions
{
    double m_BudgetSeconds = 60.0; // wall time per level
    int m_MaxThrows = 6;
    uint32_t m_Seed = ReplayRandomSeed;
    int m_BeamWidth = 3;    // states kept per throw count
    int m_Directions = 12;  // pull directions of the coarse grid
    int m_Refined = 3;      // best coarse throws per state refined on a finer grid
    int m_MaxPasses = 64;   // searches over with turned grids, until the budget is spent
};

// A winning plan with its outcome and how many of the verifier's four perturbed runs still win.
struct SSolution
{
    CThrowPlan m_Plan;
    SAttemptOutcome m_Outcome;
    int m_SteadyRuns = 0;
    static constexpr int PerturbedRuns = 4;
    bool IsSteady() const { return m_SteadyRuns == PerturbedRuns; }
};

struct SSolveReport
{
    std::string m_Level;
    bool m_LevelFound = true;
    // The solutions kept: steady ones first, then by fewest throws (and the higher score), or by the
    // highest score (and fewer throws).
    std::optional<SSolution> m_Fewest;
    std::optional<SSolution> m_Best;
    // Over every win, steady or not (a lucky shortcut is still a shortcut).
    int m_FewestThrows = 0;
    int m_BestScore = 0;
    int m_BestStars = 0;
    int m_Simulations = 0;
    uint64_t m_SimulatedTicks = 0;
    double m_Seconds = 0.0;
    bool m_OutOfTime = false; // the budget ended a pass
    // Difficulty: simulations until the first win, and the share of the throws tried at the first
    // winning throw count that won.
    int m_EffortToFirstWin = -1;
    double m_WinShare = 0.0;
};

// Searches a level's throws by beam search: from each kept state (a plan whose throws are over and
// whose web is at rest) every throwable piece is pulled on a coarse grid of directions and lengths, the
// best of those are refined on a finer grid around them, and the best resulting states by food eaten
// and score go on to the next throw. Passes repeat with turned grids and wider beams while the budget
// lasts. Every candidate is played from the level's start (the replay of its whole plan). A win is
// checked against the verifier's perturbed pulls before it may replace a steadier one. Deterministic
// for a given seed and player as long as the budget does not cut a pass short (see m_MaxPasses).
class CLevelSolver
{
public:
    // Plays a replay from the level's start; see IAttemptSource for `stopWhenQuiet`.
    using Player = std::function<SAttemptOutcome(const CReplay& replay, bool stopWhenQuiet)>;
    // The pulls the verifier tries a solution with.
    static constexpr float PerturbOffset = 0.02f;
    // The web settles for this long after it came to rest before the next throw (a margin for the
    // perturbed runs), in ticks; pauses are whole quarter seconds.
    static constexpr uint32_t WaitMargin = 15;

    CLevelSolver(Player player, const SSolverOptions& options);
    SSolveReport Solve(const std::string& level);

    // The pulls tried on a piece: `directions` evenly spread (turned by `turn`), at each length.
    static std::vector<Vector2> PullGrid(int directions, float turn, const std::vector<float>& lengths);

private:
    struct SState;
    struct SCandidate;
    SAttemptOutcome Play(const CThrowPlan& plan, bool stopWhenQuiet);
    bool TimeLeft() const;
    void Expand(const SState& state, std::vector<SState>& next, int depth);
    // False when the budget ran out.
    bool SearchPass(const SState& root, int beam);
    void ConsiderWin(const CThrowPlan& plan, const SAttemptOutcome& outcome);
    int CountSteadyRuns(const CThrowPlan& plan);

    Player m_Player;
    SSolverOptions m_Options;
    SSolveReport m_Report;
    double m_Start = 0.0;
    int m_TriedAtDepth = 0;
    int m_WonAtDepth = 0;
    uint32_t m_Pass = 0;
    bool m_ScoreFirst = false;
};
