#include "core/Name.h"

#include <benchmark/benchmark.h>

static void BM_Placeholder(benchmark::State& state)
{
    CNamesMap names;
    for (auto _ : state)
        benchmark::DoNotOptimize(names.AllocateIndex("x"));
}
BENCHMARK(BM_Placeholder);
