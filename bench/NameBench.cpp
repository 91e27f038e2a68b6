// Name interning and lookup against the obvious alternative, a std::unordered_map from text to index,
// on the same 50,000 texts shaped like the engine's names (class, property and node names).
#include "core/Name.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// Built once on first use; text i is stem i % 10, then "_", then i * 7919 % 100003. For example, i
// = 13 gives "Link_2944", and the largest product, 49999 * 7919 = 395,942,081, fits in an int.
const std::vector<std::string>& Texts()
{
    static const std::vector<std::string> texts = [] {
        static const char* const stems[] = {"Sprite", "Body", "Transform", "Link", "Texture", "m_Position", "Eater",
                                            "Panel", "Button", "ActionQueue"};
        std::vector<std::string> out;
        out.reserve(50000);
        for (int i = 0; i < 50000; ++i)
            out.push_back(std::string(stems[i % 10]) + "_" + std::to_string(i * 7919 % 100003));
        return out;
    }();
    return texts;
}

void BM_NamesIntern(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A new map on each iteration, so every iteration interns into an empty map.
        CNamesMap names;
        for (const std::string& text : Texts())
            benchmark::DoNotOptimize(names.AllocateIndex(text.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(Texts().size()));
}

void BM_UnorderedMapIntern(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Mirrors the interning: text to index, and a vector for index to text; 50,000 indices fit
        // in unsigned short, whose maximum is 65535.
        std::unordered_map<std::string, unsigned short> map;
        std::vector<std::string> texts;
        unsigned short next = 1;
        for (const std::string& text : Texts())
        {
            // try_emplace inserts only absent texts, so a repeated text keeps its first index and
            // next does not advance.
            auto [it, added] = map.try_emplace(text, next);
            if (added)
            {
                texts.push_back(text);
                ++next;
            }
            benchmark::DoNotOptimize(it->second);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(Texts().size()));
}

void BM_NamesLookupExisting(benchmark::State& state)
{
    // Filled before timing, so the timed calls only find texts that already exist.
    CNamesMap names;
    for (const std::string& text : Texts())
        names.AllocateIndex(text.c_str());
    for (auto _ : state)
        for (const std::string& text : Texts())
            benchmark::DoNotOptimize(names.AllocateIndex(text.c_str()));
    state.SetItemsProcessed(state.iterations() * int64_t(Texts().size()));
}

void BM_UnorderedMapLookupExisting(benchmark::State& state)
{
    std::unordered_map<std::string, unsigned short> map;
    unsigned short next = 1;
    for (const std::string& text : Texts())
        map.try_emplace(text, next++);
    for (auto _ : state)
        for (const std::string& text : Texts())
            benchmark::DoNotOptimize(map.find(text)->second);
    state.SetItemsProcessed(state.iterations() * int64_t(Texts().size()));
}

void BM_NamesTranslate(benchmark::State& state)
{
    CNamesMap names;
    for (const std::string& text : Texts())
        names.AllocateIndex(text.c_str());
    for (auto _ : state)
        for (unsigned short i = 1; i <= Texts().size(); ++i)
            benchmark::DoNotOptimize(names.TranslateIndex(i));
    state.SetItemsProcessed(state.iterations() * int64_t(Texts().size()));
}
}

BENCHMARK(BM_NamesIntern)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapIntern)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamesLookupExisting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapLookupExisting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamesTranslate)->Unit(benchmark::kMicrosecond);
