// Text on the CPU side. BM_TextLayoutFrame: 500 text nodes of about 20 characters each get a new text
// every frame (layout, glyph quads, a new render object) and the renderer takes the objects into its
// sorted passes; one iteration is one such frame (target: under 500 us). BM_TextRebuildAfterFontChange:
// the font changes (made again from its face: every glyph rasterised, packed, the atlas filled) and
// all 500 texts are made again, as CWorld::CheckFontChanges does. BM_FontAtlasRebuild: the font's part
// of that alone. The font is built from a face file at run time; there is no GL context, so nothing is
// uploaded or drawn.
#include "files/FileManager.h"
#include "gui/FontManager.h"
#include "gui/FontResource.h"
#include "gui/TextNode.h"
#include "logic/LogicRegistration.h"
#include "render/Renderer.h"
#include "resources/ResourceManager.h"
#include "scene/Game.h"
#include "scene/World.h"
#include "tests/support/FakeSystemServices.h"
#include "tests/support/SceneBuilders.h"
#include "tests/support/SceneTestServices.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kNodes = 500;
const char* const kFace = "/usr/share/fonts/truetype/andika/Andika-Regular.ttf";

struct Environment
{
    Environment()
    {
        StartSceneTestServices(11);
        RegisterLogicClasses();
        std::filesystem::create_directories(m_Folder.Root() / "data" / "fonts");
        std::filesystem::copy_file(kFace, m_Folder.Root() / "data" / "fonts" / "body.fnt");
        m_Folder.MakeWorkingDirectory();
        m_System = std::make_unique<CFakeSystemServices>();
        m_Files = std::make_unique<CFileManager>("data", m_Folder.Root().string());
        GFileManager = m_Files.get();
        m_Resources = std::make_unique<CResourceManager>();
        GResourceManager = m_Resources.get();
        m_Renderer = std::make_unique<CRenderer>();
        m_Renderer->Initialize();
        m_Renderer->CreateStandardRenderPasses();
        m_Fonts = std::make_unique<CFontManager>();
        m_Game = std::make_unique<CGame>();
        for (int i = 0; i < kNodes; ++i)
        {
            auto* node = MakeNodeAt<CTextNode>("Label", Vector3(float(i % 20) * 50.0f, float(i / 20) * 30.0f, 0.0f));
            node->m_RenderPasses = RPASS_GUI_2D;
            node->m_Font = "body";
            node->m_Size = 14;
            node->m_Text = Label(i, 0);
            AddToWorld({node});
            m_Nodes.push_back(node);
        }
        m_Font = m_Nodes.front()->GetFont();
        Submit();
    }

    ~Environment()
    {
        m_Nodes.clear();
        m_Game.reset();
        CObject::ReleaseDestroyedObjects();
        m_Fonts.reset();
        m_Renderer.reset();
        m_Resources.reset();
        GResourceManager = nullptr;
        m_Files.reset();
        GFileManager = nullptr;
        m_System.reset();
        StopSceneTestServices();
    }

    static std::string Label(int node, int frame)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "Walnut %03d: %05d pts", node, frame % 100000);
        return text;
    }

    // The renderer's share of a frame without drawing: released objects leave, new ones are sorted in.
    void Submit()
    {
        m_Renderer->ReleaseDestroyedRenderObject();
        m_Renderer->ProcessPendingObjects();
    }

    CTempFolder m_Folder{"vesk_text_bench"};
    std::unique_ptr<CFakeSystemServices> m_System;
    std::unique_ptr<CFileManager> m_Files;
    std::unique_ptr<CResourceManager> m_Resources;
    std::unique_ptr<CRenderer> m_Renderer;
    std::unique_ptr<CFontManager> m_Fonts;
    std::unique_ptr<CGame> m_Game;
    std::vector<CTextNode*> m_Nodes;
    CFontResource* m_Font = nullptr;
};

Environment& Env()
{
    static Environment s_Environment;
    return s_Environment;
}

void BM_TextLayoutFrame(benchmark::State& state)
{
    Environment& env = Env();
    // Two sets of texts, alternated, so that every text changes every frame; made before timing.
    std::vector<std::string> labels[2];
    for (int i = 0; i < kNodes; ++i)
        for (int set = 0; set < 2; ++set)
            labels[set].push_back(Environment::Label(i, 1000 + i * 7 + set));
    int frame = 0;
    size_t characters = 0;
    for (auto _ : state)
    {
        const std::vector<std::string>& texts = labels[frame & 1];
        for (int i = 0; i < kNodes; ++i)
        {
            env.m_Nodes[size_t(i)]->SetText(texts[size_t(i)]);
            characters += texts[size_t(i)].size();
        }
        env.Submit();
        ++frame;
    }
    state.counters["chars/frame"] = double(characters) / double(state.iterations());
    state.counters["objects"] = double(env.m_Renderer->GetRenderObjects().size() - env.m_Renderer->GetFreeRenderObjects().size());
}
BENCHMARK(BM_TextLayoutFrame)->Unit(benchmark::kMicrosecond);

void BM_TextRebuildAfterFontChange(benchmark::State& state)
{
    Environment& env = Env();
    for (auto _ : state)
    {
        env.m_Font->MarkModified();
        FontServices().CheckFontChanges(GWorld);
        env.Submit();
        CObject::ReleaseDestroyedObjects(); // the replaced atlas texture
    }
    state.counters["glyphs"] = double(env.m_Font->GetNumChars());
}
BENCHMARK(BM_TextRebuildAfterFontChange)->Unit(benchmark::kMicrosecond);

void BM_FontAtlasRebuild(benchmark::State& state)
{
    Environment& env = Env();
    for (auto _ : state)
    {
        env.m_Font->MarkModified();
        env.m_Font->RegenerateTexure();
        CFontResource::m_ModifiedFonts.clear();
        CObject::ReleaseDestroyedObjects();
    }
    state.counters["glyphs"] = double(env.m_Font->GetNumChars());
}
BENCHMARK(BM_FontAtlasRebuild)->Unit(benchmark::kMicrosecond);
} // namespace
