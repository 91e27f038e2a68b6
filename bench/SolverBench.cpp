// One throw of the first real level simulated the way the level solver plays its candidates: the gameplay
// scene loaded afresh in the running game, the throw played headless at the fixed step and the level run on for the
// settle time. Reports game seconds simulated per wall second (target: 50 or more, a 3 s throw in 60 ms)
// and wall milliseconds per attempt; "attempt" counts the fresh scene and its wait for input too,
// "played" only the replay's own ticks.
#include "tools/levelsolve/SolverHost.h"
#include "tools/levelsolve/ThrowPlan.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
CSimulationBridge* s_Bridge = nullptr;

void BM_OneThrow(benchmark::State& state)
{
    CThrowPlan plan;
    plan.m_Throws.push_back({Vector2(-5.0f, 2.5f), Vector2(-0.595f, -0.074f), 0});
    const CReplay replay = plan.ToReplay("level_a1_f3");
    double played = 0.0;
    double attempt = 0.0;
    for (auto _ : state)
    {
        const SAttemptOutcome outcome = s_Bridge->Play(replay, false);
        played += double(outcome.m_Ticks) / 60.0;
        attempt += double(outcome.m_Ticks + CSolverHost::GetLoadTicks()) / 60.0;
        if (!outcome.m_LevelFound)
        {
            state.SkipWithError("the game did not start (is the data built?)");
            break;
        }
    }
    state.counters["played_game_s_per_s"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
    state.counters["attempt_game_s_per_s"] = benchmark::Counter(attempt, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OneThrow)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CSolverHost::SOptions options;
    options.m_DataFolder = SKEINLY_DATA_DIR;
    options.m_LooseData = true;
    return CSolverHost::Run(options, [](CSimulationBridge& bridge) {
        s_Bridge = &bridge;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    });
}
