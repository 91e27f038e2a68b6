#pragma once
#include "game/replay/Replay.h"
#include "tools/levelsolve/SimulationBridge.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

// Runs the game in this process, headless and at the fixed step on the "gameplay" scene, with a private
// user folder (the player's profiles are never touched), and hands it attempts from `work`, which runs on
// a thread of its own until it returns; then the game quits. One host per process.
class CSolverHost
{
public:
    struct SOptions
    {
        std::string m_DataFolder; // empty: the data beside the executable
        bool m_LooseData = false;
        uint32_t m_Seed = ReplayRandomSeed; // the game's random numbers at the start of every attempt
    };
    // The process exit code of the game (non-zero when it could not start).
    static int Run(const SOptions& options, const std::function<void(CSimulationBridge&)>& work);
    // The one- and three-star thresholds of a table level, read when the game started; {-1, -1} unknown.
    static std::pair<int, int> GetThresholds(const std::string& level);
    // Game ticks played inside attempts, and the ticks the last fresh level took to take input (from
    // the search thread while it has its turn, or after Run).
    static uint64_t GetAttemptTicks();
    static uint32_t GetLoadTicks();

private:
    static inline std::map<std::string, std::pair<int, int>> s_Thresholds;
    static inline uint64_t s_AttemptTicks = 0;
    static inline uint32_t s_LoadTicks = 0;
};
