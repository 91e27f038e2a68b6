// Whole frames of the built test scenes with and without the texture atlases: the system object on an
// offscreen GL context ticks the scene read from the build's data folder (build/bin/data), and the
// counters give the draw calls, triangles and render objects of the last frame. "own" clears the atlas
// table before the scene loads, so every sprite draws from its own picture as before atlases existed.
// One iteration is one CSystem::OnTick (game, world, renderer); the window is 512 x 384.
#include "app/Configuration.h"
#include "app/System.h"
#include "core/ErrorSystem.h"
#include "core/Log.h"
#include "files/FileManager.h"
#include "render/Renderer.h"
#include "resources/ResourceManager.h"
#include "scene/GameWithInput.h"
#include "scene/World.h"
#include "tests/support/QuietLog.h"
#include "tests/support/TestHost.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
constexpr int kWidth = 512, kHeight = 384;

void SceneFrame(benchmark::State& state, const char* scene, bool atlases)
{
    if (!std::filesystem::exists(std::string(SKEINLY_DATA_DIR) + "/scenes/" + scene + ".zip"))
    {
        state.SkipWithError("the scene is not built");
        return;
    }
    auto host = CreateTestHost(kWidth, kHeight, true);
    if (host->CreateWindow({0, 0, kWidth, kHeight}) != EHostCreate::Ok)
    {
        state.SkipWithError("no window");
        return;
    }
    GLog = new CQuietLog;
    IErrorSystem::s_BreakOnAssert = false;
    double now = 100.0;
    auto* system = new CSystem(&HostLookup, host.get());
    system->SetTimeSource([&now] { return now; });
    if (host->HasPixels() && GRenderer->CanDraw())
    {
        GFileManager->SetDataDirectory(std::string(SKEINLY_DATA_DIR) + "/");
        GConfig->m_DeviceResolution = Vector2(float(kWidth), float(kHeight));
        system->Initialize();
        if (!atlases)
            GResourceManager->ClearAtlasTable();
        GRenderer->SetViewportLayout(1024.0f, 768.0f, 0, 0, kWidth, kHeight);
        new CGameWithInput;
        GWorld->Load(scene);
        system->StartGame();
        auto tick = [&] {
            now += 1.0 / 60.0;
            system->OnTick();
        };
        for (int i = 0; i < 30; ++i)
            tick();
        for (auto _ : state)
            tick();
        state.counters["draw_calls"] = GRenderer->m_LastDrawCalls;
        state.counters["triangles"] = GRenderer->m_LastTriangles;
        state.counters["objects"] = GRenderer->m_LastObjects;
        state.counters["atlas_entries"] = GResourceManager->GetNumAtlasEntries();
    }
    else
        state.SkipWithError("no offscreen OpenGL context");
    delete system;
    host.reset();
    delete GLog;
    GLog = nullptr;
}
} // namespace

BENCHMARK_CAPTURE(SceneFrame, viewer_test_atlas, "viewer_test", true)->Iterations(120)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SceneFrame, viewer_test_own, "viewer_test", false)->Iterations(120)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SceneFrame, widget_test_atlas, "widget_test", true)->Iterations(120)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SceneFrame, widget_test_own, "widget_test", false)->Iterations(120)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SceneFrame, effects_test_atlas, "effects_test", true)->Iterations(120)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SceneFrame, effects_test_own, "effects_test", false)->Iterations(120)->Unit(benchmark::kMillisecond);
