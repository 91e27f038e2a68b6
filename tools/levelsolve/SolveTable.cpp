/*
 * Formats one fixed-width row per report under Header's column widths, in one of three layouts: no
 * level, no win, or won. It also writes the kept solutions as replay text with a describing
 * comment line.
 */
#include "tools/levelsolve/SolveTable.h"

#include "platform/AtomicFile.h"

#include <cstdio>
#include <filesystem>

namespace
{
std::string Describe(const SSolution& solution)
{
    char text[128];
    std::snprintf(text, sizeof(text), "won in %zu throws, score %d, %d stars, %d of %d perturbed runs won",
                  solution.m_Plan.m_Throws.size(), solution.m_Outcome.m_Score, solution.m_Outcome.m_Stars,
                  solution.m_SteadyRuns, SSolution::PerturbedRuns);
    return text;
}
}

std::string CSolveTable::Header()
{
    char text[256];
    std::snprintf(text, sizeof(text), "%-24s %-6s %6s %6s %5s %9s %7s %7s %8s %6s %7s %8s", "level", "result", "throws",
                  "score", "stars", "(1*/3*)", "steady", "effort", "winshare", "sims", "seconds", "speed");
    return text;
}

std::string CSolveTable::Row(const SSolveReport& report, const std::pair<int, int>& thresholds)
{
    char text[320];
    if (!report.m_LevelFound)
    {
        std::snprintf(text, sizeof(text), "%-24s %-6s", report.m_Level.c_str(), "nolevel");
        return text;
    }
    char limits[32] = "-";
    if (thresholds.first >= 0)
        std::snprintf(limits, sizeof(limits), "(%d/%d)", thresholds.first, thresholds.second);
    // Game ticks per wall second over 60 ticks per second. For example, 36000 ticks in 10 seconds
    // gives 60x real time.
    const double speed = report.m_Seconds > 0.0 ? double(report.m_SimulatedTicks) / 60.0 / report.m_Seconds : 0.0;
    char effort[16] = "-", share[16] = "-";
    if (report.m_EffortToFirstWin >= 0)
    {
        std::snprintf(effort, sizeof(effort), "%d", report.m_EffortToFirstWin);
        std::snprintf(share, sizeof(share), "%.3f", report.m_WinShare);
    }
    if (!report.m_Best)
    {
        std::snprintf(text, sizeof(text), "%-24s %-6s %6s %6s %5s %9s %7s %7s %8s %6d %7.1f %7.0fx", report.m_Level.c_str(),
                      "nowin", "-", "-", "-", limits, "-", effort, share, report.m_Simulations, report.m_Seconds, speed);
        return text;
    }
    // In ConsiderWin the first win fills both m_Fewest and m_Best, so both are set here.
    const SSolution& fewest = *report.m_Fewest;
    const SSolution& best = *report.m_Best;
    // How many perturbed runs the written solutions still win: the fewest-throws one, then the
    // best-score one when that is another plan.
    char steady[16];
    // Plans are compared by their file text, which is exactly what would be written.
    if (best.m_Plan.ToText(report.m_Level) == fewest.m_Plan.ToText(report.m_Level))
        std::snprintf(steady, sizeof(steady), "%d/%d", fewest.m_SteadyRuns, SSolution::PerturbedRuns);
    else
        std::snprintf(steady, sizeof(steady), "%d,%d/%d", fewest.m_SteadyRuns, best.m_SteadyRuns, SSolution::PerturbedRuns);
    std::snprintf(text, sizeof(text), "%-24s %-6s %6d %6d %5d %9s %7s %7s %8s %6d %7.1f %7.0fx", report.m_Level.c_str(), "won",
                  report.m_FewestThrows, report.m_BestScore, report.m_BestStars, limits, steady, effort, share,
                  report.m_Simulations, report.m_Seconds, speed);
    return text;
}

bool CSolveTable::WriteSolutions(const SSolveReport& report, const std::string& folder, std::string& error)
{
    // Nothing won means nothing to write, which is not an error.
    if (!report.m_Best)
        return true;
    std::error_code code;
    // A folder that cannot be made surfaces as a write failure with its error.
    std::filesystem::create_directories(folder, code);
    auto write = [&](const SSolution& solution, const char* suffix) {
        const std::string path = folder + "/" + report.m_Level + "-" + suffix + ".solution";
        const std::string text =
            solution.m_Plan.ToText(report.m_Level, {"found by levelsolve: " + Describe(solution)});
        // CAtomicFile::Write fills `error` when the file cannot be written.
        return CAtomicFile::Write(path, text.data(), text.size(), &error);
    };
    if (!write(*report.m_Fewest, "fewest"))
        return false;
    // A shared plan is written once, as the fewest-throws file.
    const bool same = report.m_Best->m_Plan.ToText(report.m_Level) == report.m_Fewest->m_Plan.ToText(report.m_Level);
    return same || write(*report.m_Best, "best");
}
