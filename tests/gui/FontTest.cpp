// Fonts: UTF-8 decoding, the atlas packer, glyph lookup, definition files (good, damaged, missing),
// fonts built from a face file and characters added on demand.
#include "GuiTestSupport.h"

#include "files/MemoryWriter.h"
#include "gui/BinPacker.h"
#include "gui/FontDefinition.h"
#include "gui/FontResource.h"
#include "gui/Utf8.h"
#include "resources/Image.h"
#include "resources/Texture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

namespace
{
// --- UTF-8 -----------------------------------------------------------------------------------------

TEST(Utf8Test, DecodesAndReplacesMalformedInputWithoutReadingPastTheEnd)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::u16string codes;
    };
    // Each malformed byte becomes its own U+FFFD, as the expected outputs show. The truncated and
    // overlong cases give two, and the surrogate gives three. The sequence beyond 16 bits is the
    // one case that yields a single replacement for all its bytes.
    const Case cases[] = {
        {"ascii", "Ab1", u"Ab1"},
        {"two and three bytes", "\xC3\xA9\xE2\x80\x9C", u"\u00E9\u201C"},
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"truncated at the end", "a\xE2\x80", u"a\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond 16 bits", "\xF0\x9F\x98\x80!", u"\uFFFD!"},
        {"invalid lead", "\xFF", u"\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUtf8::ToCodes(c.bytes), c.codes) << c.what;

    // A lead byte at the very end of a buffer that is not terminated.
    const char buffer[2] = {'x', '\xE2'};
    size_t length = 0;
    // At index 1 the lead byte has no room for its continuation in the 2-byte buffer, so one byte
    // is consumed as a replacement. At index 2, the end, nothing is decoded and the length is 0.
    EXPECT_EQ(CUtf8::Decode(buffer, 2, 1, length), CUtf8::Replacement);
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(CUtf8::Decode(buffer, 2, 2, length), 0);
    EXPECT_EQ(length, 0u);
}

// --- Packing ---------------------------------------------------------------------------------------

TEST(BinPackerTest, EdgeCases)
{
    // Pack takes flat width/height pairs and replaces packs with one vector per bin of (id, x, y,
    // turned) records. The same packer and output vector are reused across requests.
    BinPacker packer;
    std::vector<std::vector<int>> packs;

    packer.Pack({70, 10}, packs, 64, 64, false);
    EXPECT_TRUE(packs.empty()) << "a rectangle larger than the bin yields no packs at all";
    packer.Pack({10, 10, 70, 10}, packs, 64, 64, false);
    EXPECT_TRUE(packs.empty()) << "one oversized rectangle spoils the whole request";

    // The 10 x 70 rectangle may turn, and it fits the 80 x 64 bin as 70 x 10. Its record's last
    // field is 1.
    packer.Pack({10, 70}, packs, 80, 64, true);
    ASSERT_EQ(packs.size(), 1u) << "turned a quarter it fits";
    EXPECT_EQ(packs[0], (std::vector<int>{0, 0, 0, 1}));

    packer.Pack({64, 64}, packs, 64, 64, false);
    ASSERT_EQ(packs.size(), 1u) << "an exact fit";
    EXPECT_EQ(packs[0], (std::vector<int>{0, 0, 0, 0}));

    // Two 40-wide squares never fit side by side in 64, so each of the three gets its own bin.
    packer.Pack({40, 40, 40, 40, 40, 40}, packs, 64, 64, false);
    EXPECT_EQ(packs.size(), 3u) << "one bin per rectangle that no longer fits";

    packer.Pack({}, packs, 64, 64, false);
    EXPECT_TRUE(packs.empty());
    packer.Pack({0, 0, 5, 5}, packs, 64, 64, false);
    EXPECT_EQ(packs.size(), 1u) << "empty rectangles take no room and are placed";

    // After a 30 x 10 strip the full-width region below (64 x 54) beats the full-height one to its
    // right (34 x 64), so the 12 x 12 square, too tall for the 10-high gap beside the strip, goes below.
    packer.Pack({30, 10, 12, 12}, packs, 64, 64, false);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs[0], (std::vector<int>{0, 0, 0, 0, 1, 0, 10, 0}));
    // The 8 x 8 square fits in the 34 x 10 gap right of the strip, so it lands at x 30, y 0.
    packer.Pack({30, 10, 8, 8}, packs, 64, 64, false);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs[0], (std::vector<int>{0, 0, 0, 0, 1, 30, 0, 0})) << "what fits beside the strip goes there";
}

TEST(BinPackerTest, PlacedRectanglesStayInsideTheBinAndNeverOverlap)
{
    // A fixed seed makes the 150 rectangles the same on every run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> side(1, 40);
    std::vector<int> sizes;
    for (int i = 0; i < 150; ++i)
    {
        sizes.push_back(side(random));
        sizes.push_back(side(random));
    }
    BinPacker packer;
    std::vector<std::vector<int>> packs;
    packer.Pack(sizes, packs, 256, 256, false);
    ASSERT_FALSE(packs.empty());
    // Counts how often each id appears over all bins. Each must appear exactly once.
    std::vector<int> seen(sizes.size() / 2, 0);
    for (const auto& pack : packs)
    {
        std::vector<std::array<int, 4>> boxes;
        // The k + 3 bound stops at a trailing partial record.
        for (size_t k = 0; k + 3 < pack.size(); k += 4)
        {
            const int id = pack[k], x = pack[k + 1], y = pack[k + 2];
            const int w = sizes[size_t(id) * 2], h = sizes[size_t(id) * 2 + 1];
            ++seen[size_t(id)];
            EXPECT_GE(x, 0);
            EXPECT_GE(y, 0);
            EXPECT_LE(x + w, 256);
            EXPECT_LE(y + h, 256);
            for (const auto& other : boxes)
                EXPECT_FALSE(x < other[0] + other[2] && other[0] < x + w && y < other[1] + other[3] && other[1] < y + h)
                    << "rectangle " << id << " overlaps another";
            boxes.push_back({x, y, w, h});
        }
    }
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; })) << "every rectangle exactly once";
}

// --- Baked fonts -----------------------------------------------------------------------------------

using FontTest = GuiFixture;

TEST_F(FontTest, LooksGlyphsUpWithQuestionMarkFallback)
{
    WriteGridFont();
    CFontResource* font = Font(GuiTest::FontKey);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsLoadedFromDefinition());
    EXPECT_EQ(font->GetLineHight(), GuiTest::LineHeight);
    ASSERT_NE(font->GetTexture(), nullptr);

    const BMChar* a = font->GetChar('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_Code, 'A');
    EXPECT_EQ(a->m_XAdvance, GuiTest::Advance);
    // A code the font lacks gets the '?' glyph, and code 0 returns that same glyph pointer.
    const BMChar* missing = font->GetChar(0x263A);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->m_Code, '?') << "a character the font lacks draws as '?'";
    EXPECT_EQ(font->GetChar(0), missing) << "code 0 too";
    EXPECT_FALSE(font->HasChar(0x263A)) << "HasChar does no fallback";
}

TEST_F(FontTest, WithoutQuestionMarkAMissingCharacterHasNoGlyph)
{
    WriteGridFont("noquestion.10.0.0.0", false);
    CFontResource* font = Font("noquestion.10.0.0.0");
    ASSERT_NE(font, nullptr);
    // The font was written without '?', so there is no fallback and GetChar returns null.
    EXPECT_EQ(font->GetChar(0x263A), nullptr);
}

TEST_F(FontTest, DamagedDefinitionsAreRefusedWithALogLine)
{
    WriteGridFont();
    const std::string good = m_Folder.Read(DataPath("definitions/fonts/" + GuiTest::FontKey + ".dat"));
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* logged;
    };
    // Each corruption edits a copy of the good file. It sets the leading 4-byte count, a float 8
    // bytes into the first record, or the 4 bytes 18 from the end, which the case names as the
    // line height.
    std::string hugeCount = good;
    const uint32_t count = 0x7FFFFFFF;
    std::memcpy(hugeCount.data(), &count, 4);
    std::string badUV = good;
    const float outside = 7.5f;
    std::memcpy(badUV.data() + 4 + 8, &outside, 4);
    std::string zeroLineHeight = good;
    std::memset(zeroLineHeight.data() + zeroLineHeight.size() - 18, 0, 4);
    const Case cases[] = {
        {"count beyond the data", hugeCount, "beyond the data"},
        {"cut in the glyph records", good.substr(0, 4 + 44 * 3 + 10), "beyond the data"},
        {"cut in the metrics", good.substr(0, good.size() - 5), "beyond the data"},
        {"coordinates outside the atlas", badUV, "outside the atlas"},
        {"zero line height", zeroLineHeight, "line height 0"},
        {"empty", std::string(), "empty file"},
    };
    for (const Case& c : cases)
    {
        m_Log.Clear();
        WriteData("definitions/fonts/bad.10.0.0.0.dat", c.bytes);
        // The good atlas is copied alongside, so only the definition differs between cases.
        WriteData("textures/fonts/bad.10.0.0.0.png", m_Folder.Read(DataPath("textures/fonts/" + GuiTest::FontKey + ".png")));
        // "bad" has no face file, so each case must log both its own fault and the failed
        // fallback.
        EXPECT_EQ(m_Resources->GetResource<CFontResource>("bad.10.0.0.0"), nullptr)
            << c.what << ": without a face to fall back on there is no font";
        EXPECT_TRUE(m_Log.Contains(c.logged)) << c.what;
        EXPECT_TRUE(m_Log.Contains("no definition and no usable face file")) << c.what;
    }
}

TEST_F(FontTest, UnknownKeysAndMissingFacesGiveNoFont)
{
    // The keys cover an unknown face, a key with no dots, a non-numeric second field and only four
    // fields. Each must give no font and at least one log line.
    for (const char* key : {"nosuchface.12.0.0.0", "broken-key", "face.x.0.0.0", "face.12.0.0"})
    {
        m_Log.Clear();
        EXPECT_EQ(m_Resources->GetResource<CFontResource>(key), nullptr) << key;
        EXPECT_FALSE(m_Log.Lines().empty()) << key << ": says why";
    }
    // A file named like a face but holding other bytes is reported as "not a face file".
    WriteData("fonts/garbage.fnt", "not a font at all");
    m_Log.Clear();
    EXPECT_EQ(m_Resources->GetResource<CFontResource>("garbage.12.0.0.0"), nullptr);
    EXPECT_TRUE(m_Log.Contains("not a face file"));
}

// --- Fonts built from a face -------------------------------------------------------------------------

TEST_F(FontTest, BuildsFromTheFaceWhenThereIsNoDefinition)
{
    WriteFace("body");
    // With no definition the font is built from the face. At size 14 the line height must fall
    // between 14 and 30.
    CFontResource* font = Font("body.14.0.0.0");
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->IsLoadedFromDefinition());
    EXPECT_GT(font->GetLineHight(), 14);
    EXPECT_LT(font->GetLineHight(), 30);
    for (char c : std::string("AZaz09?!"))
        EXPECT_TRUE(font->HasChar(uint16_t(c))) << c;
    const BMChar* w = font->GetChar('W');
    ASSERT_NE(w, nullptr);
    EXPECT_GT(w->m_Width, 8);
    EXPECT_LE(w->m_Width, 20);
    EXPECT_GT(w->m_UV[2], w->m_UV[0]);
    EXPECT_GT(w->m_UV[5], w->m_UV[1]);
    const BMChar* space = font->GetChar(' ');
    ASSERT_NE(space, nullptr);
    // A space has no drawn width but still moves the pen.
    EXPECT_EQ(space->m_Width, 0);
    EXPECT_GT(space->m_XAdvance, 0);
    // No texture device here: the atlas keeps its pixels, where the glyphs are.
    const Image* atlas = font->GetAtlasImage();
    ASSERT_NE(atlas, nullptr);
    unsigned covered = 0;
    // Coordinates scaled by the atlas size give W's pixel corner: a U of 0.25 on a 512-wide atlas
    // is x 128. The 20 x 20 window from there must have more than 40 pixels with alpha above 128.
    const unsigned x0 = unsigned(w->m_UV[0] * float(atlas->GetWidth()));
    const unsigned y0 = unsigned(w->m_UV[1] * float(atlas->GetHeight()));
    for (unsigned y = y0; y < y0 + 20; ++y)
        for (unsigned x = x0; x < x0 + 20; ++x)
            covered += atlas->GetPixel(x, y).a > 128;
    EXPECT_GT(covered, 40u) << "the W is drawn where its coordinates point";
}

TEST_F(FontTest, AddsCharactersATextNeedsAtTheNextRebuild)
{
    WriteGridFont("body.14.0.0.0");
    WriteFace("body");
    CFontResource* font = Font("body.14.0.0.0");
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->IsLoadedFromDefinition());
    EXPECT_FALSE(font->HasChar(0x0141)); // Ł

    // True means new glyphs were queued and the font was added to m_ModifiedFonts. The glyph
    // itself stays absent until the rebuild.
    EXPECT_TRUE(font->PrepareCharsUTF8("Łucja"));
    EXPECT_FALSE(font->HasChar(0x0141)) << "new glyphs wait for the rebuild, so drawn text never sees half an atlas";
    EXPECT_EQ(CFontResource::m_ModifiedFonts, std::vector<CFontResource*>{font});
    EXPECT_FALSE(font->PrepareCharsUTF8("Łucja")) << "queued once";
    EXPECT_FALSE(font->PrepareCharsUTF8("\xE4\xB8\x80")) << "a character the face lacks is not queued";
    EXPECT_FALSE(font->PrepareCharsUTF8("\xE4\xB8\x80")) << "nor asked for again";

    // One tick runs the world's font check, which rebuilds each queued font from its face and
    // empties the list. Old glyphs such as 'u' survive, and the font no longer counts as loaded
    // from its definition.
    Tick(0.016f); // the world's font check
    EXPECT_TRUE(CFontResource::m_ModifiedFonts.empty());
    EXPECT_TRUE(font->HasChar(0x0141));
    EXPECT_TRUE(font->HasChar('u'));
    EXPECT_FALSE(font->IsLoadedFromDefinition()) << "the whole font was made again from the face";
}
} // namespace
