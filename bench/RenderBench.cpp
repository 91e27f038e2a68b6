// The renderer's CPU cost per frame: 5,000 textured sprites in 20 textures spread over three passes
// (two 2D passes and a camera pass), drawn into a real offscreen OpenGL context. One iteration is
// BeginRender + RenderAllPasses + EndRender (sorting is done at insertion; the frame merges, sets up
// state and submits); the GL pipeline is drained outside the timed region, and nothing is swapped.
// Counters: draw calls and triangles per frame. The window is small (128 x 96 pixels showing the
// 1024 x 768 reference picture) so that the software rasteriser's fill work does not hide the
// renderer's own cost; BM_RenderFrame_FullSize shows the same frame at 1024 x 768.
#include "render/Camera.h"
#include "render/RenderObject.h"
#include "render/RenderPass.h"
#include "render/RenderRegistration.h"
#include "render/Renderer.h"
#include "resources/Image.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"
#include "tests/support/CoreTestServices.h"
#include "tests/support/FakeSystemServices.h"
#include "tests/support/TestHost.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr int kSprites = 5000;
constexpr int kTextures = 20;
constexpr int kWidth = 128, kHeight = 96;

struct Environment
{
    Environment()
    {
        StartCoreTestServices(CoreTestOptions(nullptr, &RegisterRenderClasses));
        m_System = std::make_unique<CFakeSystemServices>(float(kWidth), float(kHeight));
        m_Host = CreateTestHost(kWidth, kHeight, true);
        m_HasContext = m_Host->CreateWindow({0, 0, kWidth, kHeight}) == EHostCreate::Ok && m_Host->HasPixels();
        m_Resources = std::make_unique<CResourceManager>();
        GResourceManager = m_Resources.get();
        m_Renderer = std::make_unique<CRenderer>(&HostLookup, m_Host.get());
        m_Renderer->Initialize();
        m_Renderer->SetViewportLayout(1024, 768, 0, 0, kWidth, kHeight);
        m_Renderer->CreateStandardRenderPasses();
        m_Camera = CObject::CreateObject<CCamera>();
        m_Camera->SetPosition(Vector3(0, 0, 30));
        RenderServices().AssignDefaultCamera(m_Camera);
        MakeTextures();
        AddSprites();
        // The first frame inserts everything into the sorted lists.
        Frame();
    }

    ~Environment()
    {
        m_Renderer.reset();
        for (CTexture* texture : m_Textures)
            texture->Destroy();
        m_Camera->Release();
        m_Resources.reset();
        GResourceManager = nullptr;
        CObject::ReleaseDestroyedObjects();
        m_Host->DestroyWindow();
        m_System.reset();
        StopCoreTestServices();
    }

    void MakeTextures()
    {
        for (int i = 0; i < kTextures; ++i)
        {
            Image image;
            image.Create(32, 32, 4);
            for (unsigned y = 0; y < 32; ++y)
                for (unsigned x = 0; x < 32; ++x)
                    image.SetPixel(x, y, ColorRGBA{uint8_t(i * 12), uint8_t(x * 8), uint8_t(y * 8), 200});
            CTexture* texture = CObject::CreateObject<CTexture>();
            TextureDevice().Upload(texture, &image);
            m_Textures.push_back(texture);
        }
    }

    // Back2D and GUI2D in reference pixels, Main3D in world units around the origin.
    void AddSprites()
    {
        const unsigned short passes[3] = {RPASS_BACK_2D, RPASS_MAIN_3D, RPASS_GUI_2D};
        for (int i = 0; i < kSprites; ++i)
        {
            const int pass = i % 3;
            CTexture* texture = m_Textures[size_t((i * 7) % kTextures)];
            Vector3 position, size;
            if (passes[pass] == RPASS_MAIN_3D)
            {
                position = Vector3(float(i % 40) - 20.0f, float(i / 40 % 30) - 15.0f, 0.0f);
                size = Vector3(1.5f, 1.5f, 1.0f);
            }
            else
            {
                position = Vector3(float(i * 37 % 1024), float(i * 53 % 768), 0.0f);
                size = Vector3(48.0f, 48.0f, 1.0f);
            }
            m_Renderer->AddSprite(passes[pass], texture, position, size, Vector3(0.5f, 0.5f, 0), Vector3(0, 0, float(i)),
                                  Color(1, 1, 1, 0.9f), BM_Alpha, false);
        }
    }

    void Frame()
    {
        m_Renderer->BeginRender();
        m_Renderer->RenderAllPasses();
        m_Renderer->EndRender();
    }

    std::unique_ptr<CFakeSystemServices> m_System;
    std::unique_ptr<IHeadlessHost> m_Host;
    std::unique_ptr<CResourceManager> m_Resources;
    std::unique_ptr<CRenderer> m_Renderer;
    std::vector<CTexture*> m_Textures;
    CCamera* m_Camera = nullptr;
    bool m_HasContext = false;
};

Environment& Env()
{
    static Environment environment;
    return environment;
}

void RunFrames(benchmark::State& state, bool mergeRuns, bool submit)
{
    Environment& env = Env();
    if (!env.m_HasContext)
    {
        state.SkipWithError("no offscreen OpenGL context");
        return;
    }
    for (CRenderPass* pass : env.m_Renderer->GetRenderPasses())
        pass->m_MergeRuns = mergeRuns;
    GfxDriver->SetDrawSubmission(submit);
    for (auto _ : state)
    {
        env.Frame();
        state.PauseTiming();
        GfxDriver->Finish();
        state.ResumeTiming();
    }
    // The counters of the last frame.
    env.m_Renderer->BeginRender();
    state.counters["draw_calls"] = double(env.m_Renderer->m_LastDrawCalls);
    state.counters["triangles"] = double(env.m_Renderer->m_LastTriangles);
    state.counters["objects"] = double(env.m_Renderer->m_LastObjects);
    for (CRenderPass* pass : env.m_Renderer->GetRenderPasses())
        pass->m_MergeRuns = true;
    GfxDriver->SetDrawSubmission(true);
}

// The whole frame as llvmpipe (the software GL of the test machines) runs it: most of the time is
// the GL implementation's vertex upload and shading.
void BM_RenderFrame_5000Sprites(benchmark::State& state) { RunFrames(state, true, true); }
BENCHMARK(BM_RenderFrame_5000Sprites)->Unit(benchmark::kMicrosecond);

// The engine's side only: ordering, merging, state set-up and the GL state calls, with the draw
// calls themselves not handed to GL.
void BM_RenderFrame_5000Sprites_EngineOnly(benchmark::State& state) { RunFrames(state, true, false); }
BENCHMARK(BM_RenderFrame_5000Sprites_EngineOnly)->Unit(benchmark::kMicrosecond);

// Every sprite submitted on its own, for comparison.
void BM_RenderFrame_5000Sprites_NoMerging(benchmark::State& state) { RunFrames(state, false, true); }
BENCHMARK(BM_RenderFrame_5000Sprites_NoMerging)->Unit(benchmark::kMicrosecond);

void BM_RenderFrame_5000Sprites_NoMerging_EngineOnly(benchmark::State& state) { RunFrames(state, false, false); }
BENCHMARK(BM_RenderFrame_5000Sprites_NoMerging_EngineOnly)->Unit(benchmark::kMicrosecond);
}
