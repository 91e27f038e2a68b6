// Reading 1,000 small files (1-20 KB of text-like bytes that compress about 2:1) through the file
// manager: loose on disk, from a linked pack with LZ4 entries and from one with raw entries; and the
// raw LZ4 block decompression rate over the same files.
#include "files/FileManager.h"
#include "files/FilePackLinked.h"
#include "files/FileWriter.h"
#include "tests/support/CoreTestServices.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>
#include <lz4.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Used for the file names below, where "%04d" gives names file_0000 to file_0999, and as the
// length of every per-file vector in Fixture.
constexpr int kFileCount = 1000;

// Builds the same text for the same seed on every run, so all three copies and the LZ4 block of a
// file hold identical bytes.
std::string MakeContent(uint32_t seed)
{
    static const char* words[] = {"web ", "acorn ", "strand ", "hedgehog ", "berry ", "sling ", "owl ", "knot ",
                                  "pinecone ", "squirrel "};
    // Spreads neighbouring seeds apart before the first step; seed 0 starts from state 12345.
    uint32_t state = seed * 2654435761u + 12345u;
    // One linear congruential step that updates state in place and returns it, wrapping modulo
    // 2^32 as unsigned arithmetic does.
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    // The size ranges from 1024 + 0 to 1024 + 19456 = 20480 bytes, so the read buffers of 20 *
    // 1024 + 1 bytes hold the largest file.
    unsigned size = 1024 + next() % (19 * 1024 + 1);
    std::string text;
    text.reserve(size + 16);
    while (text.size() < size)
    {
        // Roughly one draw in five adds six noise characters from 33 to 122; the other draws add a
        // word chosen by bits 16 and up of r.
        uint32_t r = next();
        // Mostly words, with runs of noise so the ratio stays modest.
        if (r % 5 == 0)
            for (int i = 0; i < 6; ++i)
                text += char(33 + (next() >> 24) % 90);
        else
            text += words[(r >> 16) % 10];
    }
    // The loop can overshoot by up to 8 bytes because the longest word is 9 characters, and the
    // extra 16 reserved bytes cover this; resize trims the text back to the exact size.
    text.resize(size);
    return text;
}

// Files, loose copies and packs, built once per run in a private folder removed at exit.
struct Fixture
{
    // Writes each file three ways (loose, into both packs) and keeps its LZ4 block; the average
    // size of about 10.75 KB gives roughly 10.8 MB in all.
    Fixture()
    {
        StartCoreTestServices();
        m_Folder.MakeWorkingDirectory(); // no loose "data/" here, so packed names miss the disk as in the game
        // Both packs receive the same bytes under the same names; only entries of the first pack
        // get FF_Compressed.
        CFilePackLinked compressed, raw;
        compressed.New(m_Folder.Path("compressed.pack"));
        raw.New(m_Folder.Path("raw.pack"));
        for (int i = 0; i < kFileCount; ++i)
        {
            char name[64];
            // For example, i = 7 gives "data/files/file_0007.bin".
            std::snprintf(name, sizeof(name), "data/files/file_%04d.bin", i);
            m_Names.push_back(name);
            std::string content = MakeContent(uint32_t(i));
            m_TotalBytes += content.size();
            // Loose copies sit under "loose/", so the manager only finds them by the full path and
            // they never shadow the packed names.
            m_LoosePaths.push_back(m_Folder.Path(std::string("loose/") + name));
            IFile* loose = CFileManager::OpenDiskWriter(m_LoosePaths.back(), false);
            loose->Serialize(content.data(), unsigned(content.size()));
            // The writer returned here belongs to this code and is deleted before the next file.
            delete loose;
            for (CFilePackLinked* pack : {&compressed, &raw})
            {
                IFile* writer = pack->CreateFileWriter(name);
                writer->Serialize(content.data(), unsigned(content.size()));
                // The flag is set on the open writer after its data, before the writer is deleted.
                if (pack == &compressed)
                    writer->SetFlags(writer->GetFlags() | IFile::FF_Compressed);
                delete writer;
            }
            // compressBound is the worst-case output size, so the block always has room; it is
            // then cut to the real compressed length.
            std::vector<char> block(size_t(LZ4_compressBound(int(content.size()))));
            int length = LZ4_compress_default(content.data(), block.data(), int(content.size()), int(block.size()));
            block.resize(size_t(length));
            m_CompressedBytes += block.size();
            m_Blocks.push_back(std::move(block));
            m_Sizes.push_back(unsigned(content.size()));
        }
        // Both packs are closed before any benchmark opens them.
        compressed.Close();
        raw.Close();
        std::fprintf(stderr, "%d files, %.1f MB, LZ4 ratio %.2f\n", kFileCount, m_TotalBytes / 1e6,
                     double(m_TotalBytes) / double(m_CompressedBytes));
    }
    // The temporary folder is a member, so it is destroyed after this body has stopped the
    // services.
    ~Fixture() { StopCoreTestServices(); }

    CTempFolder m_Folder{"vesk_files_bench"};
    // Entries of these four vectors with the same index describe the same file.
    std::vector<std::string> m_Names;
    std::vector<std::string> m_LoosePaths;
    std::vector<std::vector<char>> m_Blocks;
    std::vector<unsigned> m_Sizes;
    // The uncompressed total, used as the bytes processed by every benchmark here.
    uint64_t m_TotalBytes = 0;
    uint64_t m_CompressedBytes = 0;
};

Fixture& GetFixture()
{
    // Built by the first benchmark that asks for it and shared by all later ones.
    static Fixture fixture;
    return fixture;
}

// Opens and reads every file to the end through the manager, as the resource code does.
void ReadAll(benchmark::State& state, CFileManager& manager, const std::vector<std::string>& paths)
{
    std::vector<char> buffer(20 * 1024 + 1);
    for (auto _ : state)
    {
        for (const std::string& path : paths)
        {
            // A path the manager cannot find ends the whole run with an error instead of timing a
            // partial pass.
            IFile* file = manager.CreateFileReader(path);
            if (!file)
            {
                state.SkipWithError("missing file");
                return;
            }
            // Each file is read in one call of its full size.
            benchmark::DoNotOptimize(file->Serialize(buffer.data(), file->GetSize()));
            delete file;
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(paths.size()));
    state.SetBytesProcessed(state.iterations() * int64_t(GetFixture().m_TotalBytes));
}

void BM_ReadLooseFiles(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    // Each benchmark makes its own manager, so a pack registered by one benchmark is absent from
    // the others.
    CFileManager manager("data", fixture.m_Folder.Root().string());
    ReadAll(state, manager, fixture.m_LoosePaths);
}

void BM_ReadLinkedPackLZ4(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    CFileManager manager("data", fixture.m_Folder.Root().string());
    // The pack names start with "data/", and no such folder exists on disk, so every read is
    // served from the pack.
    manager.RegisterPack(fixture.m_Folder.Path("compressed.pack"));
    ReadAll(state, manager, fixture.m_Names);
}

void BM_ReadLinkedPackRaw(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    CFileManager manager("data", fixture.m_Folder.Root().string());
    manager.RegisterPack(fixture.m_Folder.Path("raw.pack"));
    ReadAll(state, manager, fixture.m_Names);
}

// The pack alone, without the manager's disk probe that lets loose files override entries.
void BM_ReadLinkedPackLZ4Direct(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    CFilePackLinked pack;
    pack.Open(fixture.m_Folder.Path("compressed.pack"));
    std::vector<char> buffer(20 * 1024 + 1);
    for (auto _ : state)
    {
        for (const std::string& name : fixture.m_Names)
        {
            IFile* file = pack.CreateFileReader(name);
            benchmark::DoNotOptimize(file->Serialize(buffer.data(), file->GetSize()));
            delete file;
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(fixture.m_Names.size()));
    state.SetBytesProcessed(state.iterations() * int64_t(fixture.m_TotalBytes));
}

// Decompressed bytes per second.
void BM_LZ4Decompress(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    std::vector<char> out(20 * 1024 + 1);
    for (auto _ : state)
        for (size_t i = 0; i < fixture.m_Blocks.size(); ++i)
            benchmark::DoNotOptimize(LZ4_decompress_safe(fixture.m_Blocks[i].data(), out.data(),
                                                         int(fixture.m_Blocks[i].size()), int(fixture.m_Sizes[i])));
    // Counted in uncompressed bytes, so the rate compares directly with the read benchmarks.
    state.SetBytesProcessed(state.iterations() * int64_t(fixture.m_TotalBytes));
}
}

BENCHMARK(BM_ReadLooseFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLinkedPackLZ4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLinkedPackRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLinkedPackLZ4Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LZ4Decompress)->Unit(benchmark::kMillisecond);
