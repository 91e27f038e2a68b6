// levelsolve [options] <level> ...: searches each level's throws through the real game (headless, fixed
// step, in this process) and prints a table row per level; see SolverHost.h and LevelSolver.h.
#include "tools/levelsolve/LevelSolver.h"
#include "tools/levelsolve/SolveTable.h"
#include "tools/levelsolve/SolverHost.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
const char* const Usage =
    "usage: levelsolve [options] <level> ...\n"
    "  <level>            a level of the level table by name, or its source (content/levels/<name>.level)\n"
    "  --budget SECONDS   search time per level (default 60)\n"
    "  --max-throws N     longest plan tried (default 6)\n"
    "  --seed N           seeds the pull grids and the game's random numbers (default 1)\n"
    "  --beam N           states kept per throw count in the first passes (default 3)\n"
    "  --passes N         search passes at most (default 64; fewer make a run end before its budget)\n"
    "  --directions N     pull directions of the coarse grid (default 12)\n"
    "  --out FOLDER       write <level>-fewest.solution and <level>-best.solution there\n"
    "  --data FOLDER      the game data to play (default: beside the game)\n"
    "  --loose            read the loose data files instead of the packs\n";

// The whole text must parse and lie within range. For example, "12x" and "nan" are rejected, while
// "1e2" is read as 100.
bool ParseNumber(const char* text, double low, double high, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(value) && value >= low && value <= high;
}
}

int main(int argc, char** argv)
{
    SSolverOptions solver;
    CSolverHost::SOptions host;
    std::string out;
    std::vector<std::string> levels;
    for (int i = 1; i < argc; ++i)
    {
        const std::string word = argv[i];
        // Checking for a missing value first guarantees that argv[++i] below exists.
        const bool takesValue = word == "--budget" || word == "--max-throws" || word == "--seed" || word == "--beam" ||
                                word == "--directions" || word == "--passes" || word == "--out" || word == "--data";
        if (takesValue && i + 1 >= argc)
        {
            std::fprintf(stderr, "levelsolve: %s needs a value\n%s", word.c_str(), Usage);
            return 2;
        }
        double number = 0.0;
        // Advances i past the value and reports a range error.
        auto numeric = [&](double low, double high) {
            if (ParseNumber(argv[++i], low, high, number))
                return true;
            std::fprintf(stderr, "levelsolve: %s takes a number from %g to %g\n", word.c_str(), low, high);
            return false;
        };
        if (word == "--budget")
        {
            if (!numeric(0.1, 86400.0))
                return 2;
            solver.m_BudgetSeconds = number;
        }
        else if (word == "--max-throws" || word == "--beam" || word == "--directions" || word == "--passes")
        {
            if (!numeric(1.0, 64.0))
                return 2;
            // int(number) truncates, so "2.9" sets 2.
            int& target = word == "--max-throws" ? solver.m_MaxThrows
                          : word == "--beam"     ? solver.m_BeamWidth
                          : word == "--passes"   ? solver.m_MaxPasses
                                                 : solver.m_Directions;
            target = int(number);
        }
        else if (word == "--seed")
        {
            // The full uint32 range. The same seed turns the solver's grids and the game's random
            // numbers, so a run is repeatable.
            if (!numeric(0.0, 4294967295.0))
                return 2;
            solver.m_Seed = uint32_t(number);
            host.m_Seed = solver.m_Seed;
        }
        else if (word == "--out")
            out = argv[++i];
        else if (word == "--data")
            host.m_DataFolder = argv[++i];
        else if (word == "--loose")
            host.m_LooseData = true;
        else if (word.rfind("--", 0) == 0)
        {
            std::fprintf(stderr, "levelsolve: unknown option %s\n%s", word.c_str(), Usage);
            return 2;
        }
        else
            // A level source names its level: the table plays the scene the data build made of it.
            levels.push_back(std::filesystem::path(word).extension() == ".level" ? std::filesystem::path(word).stem().string()
                                                                                  : word);
    }
    if (levels.empty())
    {
        std::fprintf(stderr, "%s", Usage);
        return 2;
    }

    int unsolved = 0;
    bool writeFailed = false;
    // Run blocks until the game quits. The lambda runs on the worker thread, and `unsolved` and
    // `writeFailed` are read only after Run has joined it.
    const int result = CSolverHost::Run(host, [&](CSimulationBridge& bridge) {
        // Each simulation the solver asks for is handed to the game thread and waited on.
        CLevelSolver search([&](const CReplay& replay, bool quiet) { return bridge.Play(replay, quiet); }, solver);
        std::printf("%s\n", CSolveTable::Header().c_str());
        std::fflush(stdout);
        for (const std::string& level : levels)
        {
            const SSolveReport report = search.Solve(level);
            std::printf("%s\n", CSolveTable::Row(report, CSolverHost::GetThresholds(level)).c_str());
            std::fflush(stdout);
            // A level counts as solved only with a kept win.
            unsolved += report.m_Best ? 0 : 1;
            std::string error;
            // A failed write is reported, and the remaining levels still run.
            if (!out.empty() && !CSolveTable::WriteSolutions(report, out, error))
            {
                std::fprintf(stderr, "levelsolve: %s\n", error.c_str());
                writeFailed = true;
            }
        }
    });
    // A failure of the game itself takes precedence over the search verdict.
    if (result != 0)
        return result;
    if (writeFailed)
        return 1;
    // 0 when every level was won, 3 when some were not (a verdict, not a failure of the tool).
    return unsolved == 0 ? 0 : 3;
}
