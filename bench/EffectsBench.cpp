// Particle effects per frame: 50 effects, each one emitter holding about 200 live particles (10,000
// quads), updated by the world's tick and drawn into a real offscreen OpenGL context. One iteration is
// the game's tick (spawning, ageing, moving and writing every particle's vertices) plus BeginRender +
// RenderAllPasses + EndRender; the GL pipeline is drained outside the timed region. The emitters use
// two textures and two blend modes (four combinations). Counters: draw calls, triangles and live
// particles of the last frame. The window is small (128 x 96) so that the software rasteriser's fill
// work does not hide the engine's own cost.
#include "drawables/DrawablesRegistration.h"
#include "drawables/ParticleFXNode.h"
#include "drawables/ParticleFXResource.h"
#include "render/Camera.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"
#include "resources/Image.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"
#include "scene/Game.h"
#include "scene/World.h"
#include "tests/support/CoreTestServices.h"
#include "tests/support/FakeSystemServices.h"
#include "tests/support/SceneBuilders.h"
#include "tests/support/TestHost.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kEffects = 50;
constexpr int kWidth = 128, kHeight = 96;
constexpr float kStep = 1.0f / 60.0f;

struct Environment
{
    Environment()
    {
        StartCoreTestServices(CoreTestOptions(nullptr, &RegisterDrawableClasses));
        m_System = std::make_unique<CFakeSystemServices>(float(kWidth), float(kHeight));
        m_Host = CreateTestHost(kWidth, kHeight, true);
        m_HasContext = m_Host->CreateWindow({0, 0, kWidth, kHeight}) == EHostCreate::Ok && m_Host->HasPixels();
        m_Resources = std::make_unique<CResourceManager>();
        GResourceManager = m_Resources.get();
        m_Renderer = std::make_unique<CRenderer>(&HostLookup, m_Host.get());
        m_Renderer->Initialize();
        m_Renderer->SetViewportLayout(1024, 768, 0, 0, kWidth, kHeight);
        m_Renderer->CreateStandardRenderPasses();
        m_Game = std::make_unique<CGame>();
        m_Game->m_Playing = true;
        m_Camera = CObject::CreateObject<CCamera>();
        m_Camera->SetPosition(Vector3(0, 0, 30));
        RenderServices().AssignDefaultCamera(m_Camera);
        MakeEffects();
        // Two seconds: every emitter reaches its steady ~200 live particles.
        for (int i = 0; i < 120; ++i)
            Frame();
    }

    ~Environment()
    {
        m_Game.reset();
        CObject::ReleaseDestroyedObjects();
        m_Renderer.reset();
        m_Camera->Release();
        m_Resources.reset();
        GResourceManager = nullptr;
        CObject::ReleaseDestroyedObjects();
        CParticleFXNode::ReleaseCache();
        m_Host->DestroyWindow();
        m_System.reset();
        StopCoreTestServices();
    }

    CTexture* MakeTexture(const std::string& name, uint8_t red)
    {
        Image image;
        image.Create(32, 32, 4);
        for (unsigned y = 0; y < 32; ++y)
            for (unsigned x = 0; x < 32; ++x)
                image.SetPixel(x, y, ColorRGBA{red, uint8_t(x * 8), uint8_t(y * 8), 200});
        CTexture* texture = CObject::CreateObject<CTexture>();
        TextureDevice().Upload(texture, &image);
        texture->SetLoaded(true);
        m_Resources->Register(CResource::MakeLoadKey(name), texture);
        return texture;
    }

    // Four effect definitions (texture x blend mode), registered as if loaded, each placed 12 or 13 times.
    void MakeEffects()
    {
        const char* textures[2] = {"bench_a", "bench_b"};
        MakeTexture(textures[0], 200);
        MakeTexture(textures[1], 60);
        const EBlendMode modes[2] = {BM_Alpha, BM_AddWithAlpha};
        for (int kind = 0; kind < 4; ++kind)
        {
            CParticleFXResource* effect = CObject::CreateObject<CParticleFXResource>();
            ParticleEmitter emitter;
            emitter.m_SpawnRate = 200.0f;
            emitter.m_LifeTime = {1.0f, 1.0f};
            emitter.m_MaxParticles = 210;
            emitter.m_Texture = textures[kind % 2];
            emitter.m_BlendMode = modes[kind / 2];
            emitter.m_StartPosition.Min = Vector3(-0.5f, -0.5f, 0);
            emitter.m_StartPosition.Max = Vector3(0.5f, 0.5f, 0);
            emitter.m_LinearVelocity.push_back(VectorControlVal{Vector3(-1, 0, 0), Vector3(1, 2, 0), 0, 0});
            emitter.m_Gravity.Min = emitter.m_Gravity.Max = Vector3(0, -2, 0);
            emitter.m_Size.push_back(Vector2ControlVal{Vector2(0.1f, 0), Vector2(0.2f, 0), 0, 0});
            emitter.m_Size.push_back(Vector2ControlVal{Vector2(0.05f, 0), Vector2(0.05f, 0), 0, 0});
            emitter.m_Alpha.push_back(FloatControlVal{255, 255, 0, 0});
            emitter.m_Alpha.push_back(FloatControlVal{0, 0, 100, 0});
            emitter.m_Rotation.Min = Vector3(0, 0, -90);
            emitter.m_Rotation.Max = Vector3(0, 0, 90);
            effect->m_Emitters.push_back(emitter);
            effect->SetLoaded(true);
            const std::string path = "$data/particles/bench" + std::to_string(kind) + ".pfx";
            effect->SetPath(path);
            m_Resources->Register(CResource::MakeLoadKey(path), effect);
        }
        for (int i = 0; i < kEffects; ++i)
        {
            auto* fx = MakeNodeAt<CParticleFXNode>("FX" + std::to_string(i),
                                                   Vector3(float(i % 10) * 3.0f - 13.5f, float(i / 10) * 3.0f - 6.0f, 0));
            fx->m_ParticleFX = "bench" + std::to_string(i % 4);
            m_Effects.push_back(fx);
            GWorld->AddNodeToRoot(fx);
        }
    }

    void Frame()
    {
        RunFrame(*m_Game, kStep);
        m_Renderer->BeginRender();
        m_Renderer->RenderAllPasses();
        m_Renderer->EndRender();
    }

    unsigned LiveParticles() const
    {
        unsigned live = 0;
        for (const CParticleFXNode* fx : m_Effects)
            live += fx->GetNumLiveParticles();
        return live;
    }

    std::unique_ptr<CFakeSystemServices> m_System;
    std::unique_ptr<IHeadlessHost> m_Host;
    std::unique_ptr<CResourceManager> m_Resources;
    std::unique_ptr<CRenderer> m_Renderer;
    std::unique_ptr<CGame> m_Game;
    std::vector<CParticleFXNode*> m_Effects;
    CCamera* m_Camera = nullptr;
    bool m_HasContext = false;
};

Environment& Env()
{
    static Environment environment;
    return environment;
}

void RunFrames(benchmark::State& state, bool submit)
{
    Environment& env = Env();
    if (!env.m_HasContext)
    {
        state.SkipWithError("no offscreen OpenGL context");
        return;
    }
    GfxDriver->SetDrawSubmission(submit);
    for (auto _ : state)
    {
        env.Frame();
        state.PauseTiming();
        GfxDriver->Finish();
        state.ResumeTiming();
    }
    env.m_Renderer->BeginRender();
    state.counters["draw_calls"] = double(env.m_Renderer->m_LastDrawCalls);
    state.counters["triangles"] = double(env.m_Renderer->m_LastTriangles);
    state.counters["particles"] = double(env.LiveParticles());
    GfxDriver->SetDrawSubmission(true);
}

// Update and submit as llvmpipe (the software GL of the test machines) runs it.
void BM_Effects_50x200(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_Effects_50x200)->Unit(benchmark::kMicrosecond);

// The engine's side only: the particle update, ordering, state set-up and GL state calls, with the
// draw calls themselves not handed to GL.
void BM_Effects_50x200_EngineOnly(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_Effects_50x200_EngineOnly)->Unit(benchmark::kMicrosecond);

// The particle update alone (the world's tick).
void BM_Effects_50x200_UpdateOnly(benchmark::State& state)
{
    Environment& env = Env();
    for (auto _ : state)
        RunFrame(*env.m_Game, kStep);
    state.counters["particles"] = double(env.LiveParticles());
}
BENCHMARK(BM_Effects_50x200_UpdateOnly)->Unit(benchmark::kMicrosecond);
}
