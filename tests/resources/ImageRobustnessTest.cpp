// Damaged, hostile and unusual picture files: every one gives a log line and an empty image, never a
// crash, a read past the data or a huge allocation.
#include "ResourcesTestSupport.h"

#include "resources/ResourceManager.h"
#include "resources/Texture.h"

using namespace ResourcesTest;

namespace
{
// SetUp encodes one small valid PNG into m_Valid; most cases are built by damaging a copy of it.
class ImageRobustnessTest : public ResourcesFixture
{
protected:
    void SetUp() override
    {
        ResourcesFixture::SetUp();
        auto picture = MakePattern(6, 4, 4);
        m_Valid = EncodePng(*picture, Path("valid.png"));
        // Signature (8), IHDR (25), an empty IDAT (12) and IEND (12) add up to 57 bytes, so
        // anything longer carries encoded pixel data.
        ASSERT_GT(m_Valid.size(), 57u);
    }

    // Offset of the first byte of the first chunk of that type.
    size_t ChunkOffset(const std::string& type) const
    {
        // find returns the first occurrence of the four type letters. The 4-byte length field
        // precedes them, so the chunk starts 4 bytes earlier and its data starts at that offset
        // plus 8.
        size_t at = m_Valid.find(type);
        EXPECT_NE(at, std::string::npos) << type;
        return at - 4;
    }

    // Whether `bytes`, written as a file, load; a failure must leave an empty image and log `logPart`.
    void ExpectRefused(const std::string& name, const std::string& bytes, const std::string& logPart)
    {
        WriteBytes(Path(name), bytes);
        // The log is cleared after writing and before loading, so Logged sees only the lines from
        // this load.
        ClearLog();
        Image image;
        EXPECT_FALSE(image.Load(Path(name).c_str())) << name;
        EXPECT_TRUE(image.IsEmpty()) << name;
        EXPECT_TRUE(Logged(logPart)) << name << ": expected a line containing '" << logPart << "'";
    }

    // Builds decompressed scanlines: each row is a filter byte followed by width * channels bytes
    // of (y * 31 + i * 3) & 0xFF. With filter 0 these are exactly the texels that
    // UnusualButValidPngFilesLoad checks. A filter of 9 lies outside PNG's 0 to 4.
    static std::string Raw(unsigned width, unsigned height, unsigned channels, unsigned char filter = 0)
    {
        std::string raw;
        for (unsigned y = 0; y < height; ++y)
        {
            raw += char(filter);
            for (unsigned i = 0; i < width * channels; ++i)
                raw += char((y * 31 + i * 3) & 0xFF);
        }
        return raw;
    }

    std::string m_Valid;
};
} // namespace

TEST_F(ImageRobustnessTest, DamagedPngFilesAreRefusedWithALogLine)
{
    const std::string sig = PngSignature();
    const std::string header = PngChunk("IHDR", PngHeaderData(6, 4, 8, 6));
    const std::string data = PngChunk("IDAT", Deflate(Raw(6, 4, 4)));
    const std::string end = PngChunk("IEND", "");
    // Flips bit 4 of a single byte in a copy, so the chunk's CRC no longer matches.
    auto flip = [&](size_t at) {
        std::string copy = m_Valid;
        copy[at] = char(copy[at] ^ 0x10);
        return copy;
    };
    std::string longChunk = m_Valid;
    longChunk[ChunkOffset("IDAT") + 1] = char(0x7F); // the data chunk's length now reaches past the file
    std::string badZlib = sig + header + PngChunk("IDAT", "this is not a zlib stream at all") + end;
    std::string badFilter = sig + header + PngChunk("IDAT", Deflate(Raw(6, 4, 4, 9))) + end;
    // A zlib stream asking for a preset dictionary, which PNG forbids.
    std::string dictionary = sig + header + PngChunk("IDAT", std::string("\x78\x20\0\0\0\1\x63\0\0", 9)) + end;

    struct Case
    {
        const char* name;
        std::string bytes;
        const char* log;
    };
    // IDAT + 10 is two bytes into that chunk's data, and IHDR + 9 is the second byte of the width.
    // The 8000 x 8000 header passes the size limit but comes with only the 6 x 4 data stream.
    // "data split by text" puts a tEXt chunk between two IDAT chunks.
    const Case cases[] = {
        {"empty", "", "PNG: File error"},
        {"wrong magic", "GIF89a" + m_Valid.substr(6), "not a PNG file"},
        {"cut inside the header", m_Valid.substr(0, 20), "truncated chunk"},
        {"cut inside the data", m_Valid.substr(0, ChunkOffset("IDAT") + 20), "truncated chunk"},
        {"flipped data byte", flip(ChunkOffset("IDAT") + 10), "checksum mismatch"},
        {"flipped header byte", flip(ChunkOffset("IHDR") + 9), "checksum mismatch"},
        {"chunk longer than the file", longChunk, "truncated chunk"},
        {"60000 x 60000", sig + PngChunk("IHDR", PngHeaderData(60000, 60000, 8, 6)) + data + end, "Image too large"},
        {"8000 x 8000 in a few bytes", sig + PngChunk("IHDR", PngHeaderData(8000, 8000, 8, 6)) + data + end,
         "declared size exceeds its data"},
        {"zero width", sig + PngChunk("IHDR", PngHeaderData(0, 4, 8, 6)) + data + end, "bad picture size"},
        {"palette without its palette", sig + PngChunk("IHDR", PngHeaderData(6, 4, 8, 3)) + data + end,
         "no palette before the image data"},
        {"gray with alpha, data for half the rows",
         sig + PngChunk("IHDR", PngHeaderData(6, 4, 8, 4)) + PngChunk("IDAT", Deflate(Raw(6, 2, 2))) + end,
         "PNG: File error"},
        {"16-bit channels, data for 8-bit ones", sig + PngChunk("IHDR", PngHeaderData(6, 4, 16, 6)) + data + end,
         "PNG: File error"},
        {"interlaced, data for half the rows",
         sig + PngChunk("IHDR", PngHeaderData(6, 4, 8, 6, 1)) + PngChunk("IDAT", Deflate(Raw(6, 2, 4))) + end,
         "PNG: File error"},
        {"4-bit RGB", sig + PngChunk("IHDR", PngHeaderData(6, 4, 4, 2)) + data + end, "colour type 2 with 4-bit"},
        {"unknown colour type", sig + PngChunk("IHDR", PngHeaderData(6, 4, 8, 5)) + data + end, "colour type 5"},
        {"unknown interlace method", sig + PngChunk("IHDR", PngHeaderData(6, 4, 8, 6, 2)) + data + end,
         "interlace method"},
        {"data split by text", sig + header + data + PngChunk("tEXt", "a\0b") + data + end, "split"},
        {"no data", sig + header + end, "no image data"},
        {"data before the header", sig + data + header + end, "header is not the first chunk"},
        {"second header", sig + header + header + data + end, "bad header chunk"},
        {"not zlib", badZlib, "PNG: File error"},
        {"unknown row filter", badFilter, "PNG: File error"},
        {"preset dictionary", dictionary, "PNG: File error"},
    };
    // Each case is written under its own name, so a failure message names the file.
    for (const Case& c : cases)
        ExpectRefused(std::string(c.name) + ".png", c.bytes, c.log);

    ClearLog();
    Image missing;
    EXPECT_FALSE(missing.Load(Path("nowhere.png").c_str()));
    // A file that does not exist logs the PNG error followed by its full path.
    EXPECT_TRUE(Logged("PNG: File error: " + Path("nowhere.png")));
}

TEST_F(ImageRobustnessTest, UnusualButValidPngFilesLoad)
{
    const std::string sig = PngSignature();
    const std::string header = PngChunk("IHDR", PngHeaderData(6, 4, 8, 6));
    const std::string compressed = Deflate(Raw(6, 4, 4));
    const std::string end = PngChunk("IEND", "");
    std::string pieces;
    // Splits the stream into IDAT chunks of 5 bytes and inserts one empty IDAT after the first.
    // The decoder must join them across the empty one.
    for (size_t at = 0; at < compressed.size(); at += 5)
        pieces += PngChunk("IDAT", compressed.substr(at, 5)) + (at == 0 ? PngChunk("IDAT", "") : "");

    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"text before and after the data",
         sig + header + PngChunk("tEXt", "before") + PngChunk("IDAT", compressed) + PngChunk("tEXt", "after") + end},
        {"data in many chunks, one empty", sig + header + pieces + end},
        {"no end chunk", sig + header + PngChunk("IDAT", compressed)},
        {"bytes after the end chunk", sig + header + PngChunk("IDAT", compressed) + end + "garbage"},
    };
    for (const Case& c : cases)
    {
        WriteBytes(Path("unusual.png"), c.bytes);
        Image image;
        ASSERT_TRUE(image.Load(Path("unusual.png").c_str())) << c.name;
        ASSERT_EQ(image.GetWidth(), 6u);
        for (unsigned y = 0; y < 4; ++y)
            for (unsigned i = 0; i < 24; ++i)
            {
                // Each row is 6 * 4 = 24 bytes and must equal Raw's formula, which shows filter 0
                // passed the bytes through unchanged.
                ASSERT_EQ(image.GetData()[y * 24 + i], (y * 31 + i * 3) & 0xFF) << c.name;
            }
    }

    // Rows filtered by difference with their left neighbour: 1 1 1 1 becomes 1 2 3 4.
    std::string sub;
    sub += char(1);
    sub += std::string(4, char(1));
    // A 4 x 1 PNG, 8-bit grayscale (colour type 0), with one row filtered by Sub.
    WriteBytes(Path("sub.png"), sig + PngChunk("IHDR", PngHeaderData(4, 1, 8, 0)) + PngChunk("IDAT", Deflate(sub)) + end);
    Image gray;
    ASSERT_TRUE(gray.Load(Path("sub.png").c_str()));
    EXPECT_EQ(gray.GetFormat(), IF_Grayscale);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(gray.GetData()), 4), std::string("\1\2\3\4", 4));
}

TEST_F(ImageRobustnessTest, TruncatedAndBitFlippedPngsNeverCrash)
{
    auto picture = MakePattern(20, 12, 4);
    const std::string valid = EncodePng(*picture, Path("fuzz_source.png"));
    unsigned loaded = 0, refused = 0;
    auto attempt = [&](const std::string& bytes) {
        WriteBytes(Path("fuzz.png"), bytes);
        ClearLog();
        Image image;
        // A picture counts as loaded only when both the header and the data load.
        if (image.LoadHeader(Path("fuzz.png").c_str(), true) && image.LoadData())
        {
            ++loaded;
            // A successful load is expected at 32 x 16: each side of the 20 x 12 source rounded up
            // to a power of two.
            EXPECT_EQ(image.GetWidth(), 32u);
            EXPECT_EQ(image.GetHeight(), 16u);
        }
        else
        {
            ++refused;
            EXPECT_TRUE(image.IsEmpty());
            EXPECT_TRUE(Logged("PNG:"));
        }
    };
    // Every prefix of the file, from empty up to one byte short, is tried.
    for (size_t length = 0; length < valid.size(); ++length)
        attempt(valid.substr(0, length));
    EXPECT_EQ(loaded, 1u) << "of the truncations only the one dropping just the end chunk loads";
    loaded = 0;
    uint32_t state = 99;
    for (int i = 0; i < 400; ++i)
    {
        // A linear congruential step from a fixed seed, so the same 400 flips happen on every run.
        // Bits from 8 up choose the byte, and bits 4 to 6 choose which of its bits flips.
        state = state * 1664525u + 1013904223u;
        std::string damaged = valid;
        size_t at = (state >> 8) % damaged.size();
        damaged[at] = char(damaged[at] ^ (1 << ((state >> 4) & 7)));
        attempt(damaged);
    }
    // The truncations alone give valid.size() - 1 refusals, since one of them loads. Passing
    // therefore needs at least two of the flips to be refused as well.
    EXPECT_GT(refused, valid.size());
    EXPECT_GT(loaded, 0u) << "flips in the end chunk, which nobody checks, still load";
}

TEST_F(ImageRobustnessTest, DamagedCookedImagesAreRefused)
{
    // 128 bytes, exactly one 8 x 4 level at four bytes per texel.
    const std::string pixels(8 * 4 * 4, 'p');
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* log;
    };
    const Case cases[] = {
        {"shorter than the header", CookedBytes(IF_RGBA, 8, 4, 8, 4, 4, 0, 128, pixels).substr(0, 10),
         "shorter than its header"},
        {"data cut short", CookedBytes(IF_RGBA, 8, 4, 8, 4, 4, 0, 128, pixels.substr(0, 100)),
         "declared data size exceeds the file"},
        {"declared size beyond the file", CookedBytes(IF_RGBA, 8, 4, 8, 4, 4, 0, 0xFFFFFFF0u, pixels),
         "declared data size exceeds the file"},
        {"data smaller than the picture", CookedBytes(IF_RGBA, 8, 4, 8, 4, 4, 0, 64, pixels),
         "data smaller than its levels"},
        {"data smaller than its levels", CookedBytes(IF_RGBA, 8, 4, 8, 4, 4, 3, 128, pixels),
         "data smaller than its levels"},
        {"unknown format", CookedBytes(12, 8, 4, 8, 4, 4, 0, 128, pixels), "unknown format"},
        {"bytes per pixel of another format", CookedBytes(IF_RGB, 8, 4, 8, 4, 4, 0, 128, pixels),
         "bytes per pixel do not match"},
        {"zero height", CookedBytes(IF_RGBA, 8, 0, 8, 0, 4, 0, 128, pixels), "zero size"},
        {"huge", CookedBytes(IF_RGBA, 60000, 60000, 8, 4, 4, 0, 128, pixels), "Image too large"},
        {"original beyond the picture", CookedBytes(IF_RGBA, 8, 4, 9, 4, 4, 0, 128, pixels), "original size"},
        {"too many levels", CookedBytes(IF_RGBA, 8, 4, 8, 4, 4, 9, 128, pixels), "too many mip levels"},
    };
    for (const Case& c : cases)
        ExpectRefused(std::string(c.name) + ".ilz", c.bytes, c.log);

    // The same layout intact loads, and keeps bytes after its data to itself.
    WriteBytes(Path("fine.ilz"), CookedBytes(IF_RGBA, 8, 4, 5, 3, 4, 0, 128, pixels + "tail"));
    Image image;
    ASSERT_TRUE(image.Load(Path("fine.ilz").c_str()));
    EXPECT_EQ(image.GetDataSize(), 128u);
    EXPECT_EQ(image.GetOrignalWidth(), 5u);

    ClearLog();
    Image missing;
    EXPECT_FALSE(missing.Load(Path("nowhere.ilz").c_str()));
    EXPECT_TRUE(Logged("ILZ: File error: " + Path("nowhere.ilz")));
}

TEST_F(ImageRobustnessTest, TruncatedAndBitFlippedCookedImagesNeverCrash)
{
    auto picture = MakePattern(16, 8, 4);
    // Mip levels give the fuzzing level offsets and sizes to get wrong.
    ASSERT_TRUE(picture->GenerateMipMaps(0));
    ASSERT_TRUE(picture->Save(Path("source.ilz").c_str()));
    const std::string valid = ReadBytes(Path("source.ilz"));
    uint32_t state = 7;
    for (size_t i = 0; i < valid.size() + 300; ++i)
    {
        std::string bytes;
        if (i < valid.size())
            bytes = valid.substr(0, i);
        else
        {
            state = state * 1664525u + 1013904223u;
            bytes = valid;
            size_t at = (state >> 8) % 15; // the header is what can lie
            bytes[at] = char(bytes[at] ^ (1 << ((state >> 4) & 7)));
        }
        WriteBytes(Path("fuzz.ilz"), bytes);
        Image image;
        // A load that succeeds must have every level inside its data, and the data inside the
        // file.
        if (image.Load(Path("fuzz.ilz").c_str()))
        {
            // Whatever loaded must fit its data.
            for (unsigned level = 0; level < image.GetNumLevels(); ++level)
                ASSERT_LE(image.GetDataForMipMap(level) + image.GetDataSizeForMipMap(level),
                          image.GetData() + image.GetDataSize());
            // The data plus the header can never exceed the bytes actually in the file.
            ASSERT_LE(image.GetDataSize() + Image::CookedHeaderSize, bytes.size());
        }
        else
            ASSERT_TRUE(image.IsEmpty());
    }
}

TEST_F(ImageRobustnessTest, BrokenTextureIsAnEmptyResult)
{
    // Only the first 40 bytes of the valid PNG are kept.
    WriteBytes(DataPath("textures/broken.png"), m_Valid.substr(0, 40));
    ClearLog();
    // GetResource returns null, and the log names the path under the data folder, the folder it
    // looked in.
    EXPECT_EQ(m_Resources->GetResource<CTexture>("broken"), nullptr);
    EXPECT_TRUE(Logged("PNG: File error: " + DataPath("textures/broken.png")));
    EXPECT_EQ(m_Resources->GetResource<CTexture>("missing"), nullptr);
    EXPECT_TRUE(Logged("PNG: File error: " + DataPath("textures/missing.png")));
    // Failed loads, whether broken or missing, leave no resource registered.
    EXPECT_EQ(m_Resources->GetNumResources(), 0u);
}
