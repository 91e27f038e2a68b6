#pragma once
#include "tools/levelsolve/LevelSolver.h"

#include <string>
#include <utility>

// The report of a solver run: one line per level, and the solutions as replay files a designer can
// play back (`skeinly --replay`) and check (levelcheck) unchanged.
class CSolveTable
{
public:
    static std::string Header();
    // `thresholds`: the level's one- and three-star scores ({-1, -1} unknown).
    static std::string Row(const SSolveReport& report, const std::pair<int, int>& thresholds);
    // "<level>-fewest.solution" and, when it differs, "<level>-best.solution" in `folder` (made when
    // missing). False with `error` when a file cannot be written.
    static bool WriteSolutions(const SSolveReport& report, const std::string& folder, std::string& error);
};
