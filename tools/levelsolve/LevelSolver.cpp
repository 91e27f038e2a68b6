/*
 * Runs the beam search that LevelSolver.h declares. Solve plays the empty plan once to get a root
 * state, then repeats SearchPass, and each pass walks throw counts from 1 up to m_MaxThrows.
 * Expand extends one state by a single throw: first on a coarse grid of directions and
 * CoarseLengths, then on a finer grid around the best coarse throws that did not fail. Each win
 * goes to ConsiderWin, which pays for CountSteadyRuns only when the win could displace a kept
 * solution. Every simulation runs through Play or CountSteadyRuns, which add to m_Report's
 * counters. Solve and SearchPass set m_Pass, m_ScoreFirst and the per-depth counters before Expand
 * reads them.
 */
#include "tools/levelsolve/LevelSolver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>
#include <tuple>

namespace
{
constexpr float Pi = 3.14159265358979f;
// Pulls below the arming distance throw nothing; the controller caps them at the maximum.
const std::vector<float> CoarseLengths = {0.5f, 0.7f};
// Bounds and step for refined lengths. A 0.5 centre is refined to 0.42 and 0.58. A 0.7 centre
// gives 0.62, and its +0.08 neighbour clamps back to 0.7 and is skipped in Expand.
constexpr float MinLength = 0.4f;
constexpr float MaxLength = 0.7f;
constexpr float LengthStep = 0.08f;

// Only differences against m_Start are used, so the clock's epoch does not matter.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Pulls are written with three decimals, so the text plays exactly what was tried.
Vector2 Rounded(const Vector2& pull)
{
    // For example, 0.35355 becomes 0.354.
    return Vector2(std::round(pull.x * 1000.0f) / 1000.0f, std::round(pull.y * 1000.0f) / 1000.0f);
}

// Winning first; then food eaten and score, in the order the pass asks for: feeding early finds short
// wins, scoring early (merges before feeding) finds high scores.
long Rank(const SAttemptOutcome& outcome, bool scoreFirst)
{
    // The win bit outweighs any realistic sum below it. Score 1200 with 3 food eaten ranks
    // 1000300000 + 1200 = 1000301200 when feeding comes first, and 1000000000 + 1200000 + 3 =
    // 1001200003 when scoring comes first. Feeding first, one more food item outranks any score
    // below 100000.
    const long won = outcome.m_Result == SAttemptOutcome::Won ? 1 : 0;
    const long eaten = outcome.m_FoodEaten, score = outcome.m_Score;
    return won * 1000000000L + (scoreFirst ? score * 1000L + eaten : eaten * 100000L + score);
}

// Two states are the same when the same pieces lie in the same places with the same score.
std::string Signature(const SAttemptOutcome& outcome)
{
    // Positions print with one decimal, so pieces that moved by only a few hundredths, such as
    // 1.04 and 0.96 (both "1.0"), count as the same state.
    std::string text = std::to_string(outcome.m_Score) + "/" + std::to_string(outcome.m_FoodEaten);
    std::vector<std::string> pieces;
    char line[96];
    for (const SAttemptPiece& piece : outcome.m_Throwable)
    {
        std::snprintf(line, sizeof(line), "%s:%d@%.1f,%.1f", piece.m_Kind.c_str(), piece.m_Amount,
                      double(piece.m_Position.x), double(piece.m_Position.y));
        pieces.push_back(line);
    }
    // Sorting makes the signature independent of the order m_Throwable lists the pieces in.
    std::sort(pieces.begin(), pieces.end());
    for (const std::string& piece : pieces)
        text += ";" + piece;
    return text;
}
}

// A node of the search: the plan so far, the outcome of playing it, and the signature used to drop
// duplicate and unchanged states.
struct CLevelSolver::SState
{
    CThrowPlan m_Plan;
    SAttemptOutcome m_Outcome;
    uint32_t m_NextWait = 0; // ticks to pause before the next throw
    std::string m_Signature;
};

// One tried throw. The unrounded angle and length are kept so refinement centres on them rather
// than on the rounded pull.
struct CLevelSolver::SCandidate
{
    SPlannedThrow m_Throw;
    float m_Angle = 0.0f;
    float m_Length = 0.0f;
    SAttemptOutcome m_Outcome;
};

CLevelSolver::CLevelSolver(Player player, const SSolverOptions& options) : m_Player(std::move(player)), m_Options(options)
{
}

// Directions form the outer loop and lengths the inner one. With 4 directions, turn 0 and lengths
// {0.5}, this gives roughly (0.5,0), (0,0.5), (-0.5,0), (0,-0.5).
std::vector<Vector2> CLevelSolver::PullGrid(int directions, float turn, const std::vector<float>& lengths)
{
    std::vector<Vector2> pulls;
    for (int i = 0; i < directions; ++i)
    {
        const float angle = turn + 2.0f * Pi * float(i) / float(directions);
        for (float length : lengths)
            pulls.push_back(Rounded(Vector2(std::cos(angle), std::sin(angle)) * length));
    }
    return pulls;
}

// The plan goes through its text form, so the replay played is the one a solution file would hold.
// Every call counts one simulation and its ticks.
SAttemptOutcome CLevelSolver::Play(const CThrowPlan& plan, bool stopWhenQuiet)
{
    const SAttemptOutcome outcome = m_Player(plan.ToReplay(m_Report.m_Level), stopWhenQuiet);
    ++m_Report.m_Simulations;
    m_Report.m_SimulatedTicks += outcome.m_Ticks;
    return outcome;
}

// Wall time since Solve set m_Start, against the per-level budget.
bool CLevelSolver::TimeLeft() const
{
    return Now() - m_Start < m_Options.m_BudgetSeconds;
}

// Plays the whole replay four times, shifted by PerturbOffset along ±x and ±y, and returns how
// many of those runs win (0 to 4). Each run uses stopWhenQuiet false, so it goes to its end. These
// runs are counted in the report but are not checked against the budget.
int CLevelSolver::CountSteadyRuns(const CThrowPlan& plan)
{
    const Vector2 offsets[] = {{PerturbOffset, 0.0f}, {-PerturbOffset, 0.0f}, {0.0f, PerturbOffset}, {0.0f, -PerturbOffset}};
    const CReplay replay = plan.ToReplay(m_Report.m_Level);
    int won = 0;
    for (const Vector2& offset : offsets)
    {
        const SAttemptOutcome outcome = m_Player(replay.Perturbed(offset), false);
        ++m_Report.m_Simulations;
        m_Report.m_SimulatedTicks += outcome.m_Ticks;
        won += outcome.m_Result == SAttemptOutcome::Won;
    }
    return won;
}

void CLevelSolver::ConsiderWin(const CThrowPlan& plan, const SAttemptOutcome& outcome)
{
    const int throws = int(plan.m_Throws.size());
    // Zero means no win yet.
    if (m_Report.m_FewestThrows == 0 || throws < m_Report.m_FewestThrows)
        m_Report.m_FewestThrows = throws;
    m_Report.m_BestScore = std::max(m_Report.m_BestScore, outcome.m_Score);
    m_Report.m_BestStars = std::max(m_Report.m_BestStars, outcome.m_Stars);
    // Tuples compare left to right, so steadiness decides first. Fewer throws come next for one
    // slot and the higher score for the other.
    auto fewestKey = [](bool steady, int count, int score) { return std::make_tuple(steady, -count, score); };
    auto bestKey = [](bool steady, int count, int score) { return std::make_tuple(steady, score, -count); };
    const std::optional<SSolution>& fewest = m_Report.m_Fewest;
    const std::optional<SSolution>& best = m_Report.m_Best;
    auto keysOf = [&](const SSolution& s, auto key) {
        return key(s.IsSteady(), int(s.m_Plan.m_Throws.size()), s.m_Outcome.m_Score);
    };
    // Even a steady run of this win would not beat what we have: spare the perturbed runs.
    const bool mayFewest = !fewest || fewestKey(true, throws, outcome.m_Score) > keysOf(*fewest, fewestKey);
    const bool mayBest = !best || bestKey(true, throws, outcome.m_Score) > keysOf(*best, bestKey);
    if (!mayFewest && !mayBest)
        return;
    // Steady runs are counted once; both slots are then compared with the real steadiness.
    SSolution solution{plan, outcome, CountSteadyRuns(plan)};
    if (!fewest || keysOf(solution, fewestKey) > keysOf(*fewest, fewestKey))
        m_Report.m_Fewest = solution;
    if (!best || keysOf(solution, bestKey) > keysOf(*best, bestKey))
        m_Report.m_Best = solution;
}

// Per throwable piece, this tries m_Directions × 2 coarse pulls, then at most m_Refined centres
// with up to 8 neighbours each. Children are pushed into `next` only for quiet, unfinished
// outcomes that still have a throw left.
void CLevelSolver::Expand(const SState& state, std::vector<SState>& next, int depth)
{
    std::vector<SCandidate> tried;
    auto attempt = [&](const SAttemptPiece& piece, float angle, float length) {
        SCandidate candidate;
        candidate.m_Angle = angle;
        candidate.m_Length = length;
        candidate.m_Throw.m_From = piece.m_Position;
        candidate.m_Throw.m_Pull = Rounded(Vector2(std::cos(angle), std::sin(angle)) * length);
        // The first throw has no preceding release to wait after.
        candidate.m_Throw.m_WaitTicks = state.m_Plan.m_Throws.empty() ? 0 : state.m_NextWait;
        CThrowPlan plan = state.m_Plan;
        plan.m_Throws.push_back(candidate.m_Throw);
        // stopWhenQuiet true ends the attempt once the web is at rest, which keeps the simulation
        // short.
        candidate.m_Outcome = Play(plan, true);
        ++m_TriedAtDepth;
        if (candidate.m_Outcome.m_Result == SAttemptOutcome::Won)
        {
            ++m_WonAtDepth;
            if (m_Report.m_EffortToFirstWin < 0)
                m_Report.m_EffortToFirstWin = m_Report.m_Simulations;
            ConsiderWin(plan, candidate.m_Outcome);
        }
        else if (candidate.m_Outcome.m_Result == SAttemptOutcome::Unfinished && candidate.m_Outcome.m_Quiet &&
                 depth < m_Options.m_MaxThrows)
        {
            SState child;
            child.m_Plan = plan;
            child.m_Outcome = candidate.m_Outcome;
            child.m_Signature = Signature(candidate.m_Outcome);
            const uint32_t release = plan.LastReleaseTick();
            // For example, ticks 100 and release 60 give settling 40. (40+14)/15*15 = 45, plus 15
            // gives a wait of 60. Settling 0 still waits WaitMargin.
            const uint32_t settling = candidate.m_Outcome.m_Ticks > release ? candidate.m_Outcome.m_Ticks - release : 0;
            child.m_NextWait = (settling + WaitMargin - 1) / WaitMargin * WaitMargin + WaitMargin;
            // A throw that changed nothing (a miss) leads nowhere new.
            if (child.m_Signature != state.m_Signature)
                next.push_back(std::move(child));
        }
        tried.push_back(candidate);
    };

    // Mixing in pass, depth and next.size() gives each expanded state its own grid turn. The
    // result is still repeatable for the same seed and expansion order, and unsigned wrap-around
    // is well defined.
    std::mt19937 random(m_Options.m_Seed + m_Pass * 104729u + uint32_t(depth) * 7919u + uint32_t(next.size()));
    // The max(1, …) guard avoids dividing by zero directions.
    const float step = 2.0f * Pi / float(std::max(1, m_Options.m_Directions));
    // A turn in [0, step) rotates the whole coarse grid, so different states and passes try
    // different angles.
    const float turn = std::uniform_real_distribution<float>(0.0f, step)(random);
    for (const SAttemptPiece& piece : state.m_Outcome.m_Throwable)
        for (int i = 0; i < m_Options.m_Directions; ++i)
            for (float length : CoarseLengths)
            {
                // Children pushed so far stay in `next`; SearchPass stops at its own TimeLeft
                // check.
                if (!TimeLeft())
                    return;
                attempt(piece, turn + step * float(i), length);
            }

    // The finer grid around the best coarse throws that did not fail.
    std::vector<size_t> order;
    // Only throws ranked above the parent are refined; wins qualify as well.
    for (size_t i = 0; i < tried.size(); ++i)
        if (tried[i].m_Outcome.m_Result != SAttemptOutcome::Failed && Rank(tried[i].m_Outcome, m_ScoreFirst) > Rank(state.m_Outcome, m_ScoreFirst))
            order.push_back(i);
    // The stable sort keeps coarse-grid order among ties, so the choice of centres is repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return Rank(tried[a].m_Outcome, m_ScoreFirst) > Rank(tried[b].m_Outcome, m_ScoreFirst); });
    // A negative m_Refined refines nothing.
    order.resize(std::min(order.size(), size_t(std::max(0, m_Options.m_Refined))));
    // The centres are copied because attempt appends to `tried`, which could reallocate while
    // being iterated.
    const std::vector<SCandidate> centres = [&] {
        std::vector<SCandidate> picked;
        for (size_t i : order)
            picked.push_back(tried[i]);
        return picked;
    }();
    for (const SCandidate& centre : centres)
    {
        // attempt reads only the piece's position.
        SAttemptPiece piece;
        piece.m_Position = centre.m_Throw.m_From;
        for (int da = -1; da <= 1; ++da)
            for (int dl = -1; dl <= 1; ++dl)
            {
                // The centre itself was already played.
                if (da == 0 && dl == 0)
                    continue;
                const float length = std::clamp(centre.m_Length + LengthStep * float(dl), MinLength, MaxLength);
                // A length clamped back onto the centre's length would repeat an angle offset
                // already covered by dl 0.
                if (dl != 0 && length == centre.m_Length)
                    continue;
                if (!TimeLeft())
                    return;
                // A third of the coarse step, such as 10° when there are 12 directions.
                attempt(piece, centre.m_Angle + step / 3.0f * float(da), length);
            }
    }
}

// Resets the report for this level. The root play reveals whether the level exists and which
// pieces can be thrown. A level already won or failed with no throws returns at once.
SSolveReport CLevelSolver::Solve(const std::string& level)
{
    m_Report = SSolveReport();
    m_Report.m_Level = level;
    m_Start = Now();
    SState root;
    root.m_Outcome = Play(root.m_Plan, true);
    root.m_Signature = Signature(root.m_Outcome);
    m_Report.m_LevelFound = root.m_Outcome.m_LevelFound;
    if (!m_Report.m_LevelFound || root.m_Outcome.m_Result != SAttemptOutcome::Unfinished)
    {
        m_Report.m_Seconds = Now() - m_Start;
        return m_Report;
    }
    // Passes until the budget is spent: each turns the pull grids anew, swaps the ranking between
    // feeding first and scoring first, and keeps twice as many states as the pass before two back.
    bool exhausted = false;
    // `exhausted` reflects only the last pass run.
    for (m_Pass = 0; m_Pass < uint32_t(m_Options.m_MaxPasses) && TimeLeft(); ++m_Pass)
    {
        // Even passes rank by feeding first, odd passes by scoring first.
        m_ScoreFirst = m_Pass % 2 == 1;
        // The beam doubles every two passes, capped at 16×. With width 3: passes 0–1 keep 3,
        // passes 2–3 keep 6, and from pass 8 on it keeps 48.
        const int beam = m_Options.m_BeamWidth << std::min(m_Pass / 2, 4u);
        exhausted = SearchPass(root, beam);
    }
    // Stopping at m_MaxPasses with time left is not counted as running out of time.
    m_Report.m_OutOfTime = !exhausted && !TimeLeft();
    m_Report.m_Seconds = Now() - m_Start;
    return m_Report;
}

// Expands the whole frontier one throw count at a time. It returns false when the budget ends
// inside the pass, and otherwise reports whether time is still left.
bool CLevelSolver::SearchPass(const SState& root, int beam)
{
    std::vector<SState> frontier{root};
    for (int depth = 1; depth <= m_Options.m_MaxThrows && !frontier.empty(); ++depth)
    {
        m_TriedAtDepth = 0;
        m_WonAtDepth = 0;
        // m_EffortToFirstWin is reset only in Solve, so m_WinShare is set once, at the first depth
        // in any pass where a win appears.
        const bool wonBefore = m_Report.m_EffortToFirstWin >= 0;
        std::vector<SState> next;
        for (const SState& state : frontier)
        {
            if (!TimeLeft())
                return false;
            Expand(state, next, depth);
        }
        // For example, 3 wins among 120 tries gives 0.025.
        if (!wonBefore && m_WonAtDepth > 0)
            m_Report.m_WinShare = double(m_WonAtDepth) / double(std::max(1, m_TriedAtDepth));
        // The best distinct states go on.
        std::stable_sort(next.begin(), next.end(), [this](const SState& a, const SState& b) {
            return Rank(a.m_Outcome, m_ScoreFirst) > Rank(b.m_Outcome, m_ScoreFirst);
        });
        frontier.clear();
        // A signature reached from several parents keeps only its first, highest-ranked copy.
        // Nothing more is inserted once the beam is full.
        std::set<std::string> seen;
        for (SState& state : next)
            if (int(frontier.size()) < beam && seen.insert(state.m_Signature).second)
                frontier.push_back(std::move(state));
    }
    // False here means the budget ran out just as the pass finished.
    return TimeLeft();
}
