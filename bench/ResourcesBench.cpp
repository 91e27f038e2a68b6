// Loading 300 textures of 256 x 256 RGBA into memory, CPU side only (no driver): decoding the loose
// PNG files against reading their cooked images from a linked texture pack, as the game does with
// and without the cooker's output.
#include "files/FileManager.h"
#include "files/FilePackLinked.h"
#include "resources/Image.h"
#include "tests/support/CoreTestServices.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr int kTextureCount = 300;
constexpr unsigned kSize = 256;

// Painted-looking content: soft gradients, a disc of full alpha on a translucent ground, and a little
// grain so the files compress like art rather than like flat colour.
void Paint(Image& image, uint32_t index)
{
    uint32_t grain = index * 2654435761u + 1;
    unsigned cx = 40 + index * 37 % 176, cy = 40 + index * 53 % 176, radius = 20 + index % 60;
    for (unsigned y = 0; y < kSize; ++y)
    {
        unsigned char* row = image.Scanline(y);
        for (unsigned x = 0; x < kSize; ++x)
        {
            grain = grain * 1664525u + 1013904223u;
            int dx = int(x) - int(cx), dy = int(y) - int(cy);
            bool inside = unsigned(dx * dx + dy * dy) < radius * radius;
            unsigned char* p = row + x * 4;
            p[0] = (unsigned char)((x + index * 7) / 2 + (inside ? 100 : 0));
            p[1] = (unsigned char)((y + index * 13) / 2 + (grain >> 30));
            p[2] = (unsigned char)(((x ^ y) >> 2) + index);
            p[3] = inside ? 255 : (unsigned char)(96 + ((x * y) >> 10 & 63));
        }
    }
}

// The pictures, their cooked images and the pack, built once per run in a private folder.
struct Fixture
{
    Fixture()
    {
        StartCoreTestServices();
        fs::create_directories(m_Folder.Root() / "data" / "textures");
        m_Files = std::make_unique<CFileManager>("data", m_Folder.Root().string());
        GFileManager = m_Files.get();

        uint64_t pngBytes = 0;
        for (int i = 0; i < kTextureCount; ++i)
        {
            Image image;
            image.Create(kSize, kSize, 4);
            Paint(image, uint32_t(i));
            char name[64];
            std::snprintf(name, sizeof(name), "tex_%03d", i);
            m_Paths.push_back(m_Files->GetDataFilePath("textures/%s.png", name));
            image.Save(m_Paths.back().c_str());
            pngBytes += fs::file_size(m_Paths.back());
        }

        // Cooked as the cooker does: read for texture use (rows bottom-up), stored raw in the pack.
        Image::s_CookingMode = true;
        CFilePackLinked pack;
        m_PackPath = m_Folder.Path("data/textures.pack");
        pack.New(m_PackPath);
        for (int i = 0; i < kTextureCount; ++i)
        {
            Image image;
            image.LoadHeader(m_Paths[size_t(i)].c_str(), true);
            image.LoadData();
            char name[64];
            std::snprintf(name, sizeof(name), "tex_%03d.ilz", i);
            IFile* writer = pack.CreateFileWriter(name);
            image.SaveToFile(writer);
            delete writer;
        }
        pack.Close();
        Image::s_CookingMode = false;
        std::fprintf(stderr, "%d textures %ux%u RGBA: PNG %.1f MB, pack %.1f MB\n", kTextureCount, kSize, kSize,
                     pngBytes / 1e6, fs::file_size(m_PackPath) / 1e6);
    }
    ~Fixture()
    {
        Image::CloseTexturePack();
        GFileManager = nullptr;
        m_Files.reset();
        StopCoreTestServices();
    }

    CTempFolder m_Folder{"vesk_resources_bench"};
    std::unique_ptr<CFileManager> m_Files;
    std::vector<std::string> m_Paths;
    std::string m_PackPath;
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

// Header and pixels of every texture as a texture is read; `copy` moves pack-held pixels into memory
// of the image's own.
void LoadAll(benchmark::State& state, bool copy)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state)
        for (const std::string& path : fixture.m_Paths)
        {
            Image image;
            if (!image.LoadHeader(path.c_str(), true) || !image.LoadData() || (copy && !image.PrepareToModify()))
            {
                state.SkipWithError("texture not loaded");
                return;
            }
            benchmark::DoNotOptimize(image.GetData()[image.GetDataSize() - 1]);
        }
    state.SetItemsProcessed(state.iterations() * kTextureCount);
    state.SetBytesProcessed(state.iterations() * int64_t(kTextureCount) * kSize * kSize * 4);
}

void BM_LoosePng(benchmark::State& state)
{
    GetFixture();
    Image::CloseTexturePack();
    Image::s_CookingMode = true; // no pack: every texture is decoded from its PNG
    LoadAll(state, true);
    Image::s_CookingMode = false;
}

void BM_CookedPack(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    Image::OpenTexturePack(fixture.m_PackPath);
    LoadAll(state, false);
    Image::CloseTexturePack();
}

void BM_CookedPackCopied(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    Image::OpenTexturePack(fixture.m_PackPath);
    LoadAll(state, true);
    Image::CloseTexturePack();
}
} // namespace

BENCHMARK(BM_LoosePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CookedPack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CookedPackCopied)->Unit(benchmark::kMillisecond);
