// The cooker over a small data tree in a private working directory.
#include "ResourcesTestSupport.h"

#include "files/FilePackLinked.h"
#include "files/FilePackZip.h"

#include <memory>

using namespace ResourcesTest;

namespace
{
// Fixture helpers write source pictures and data files into the test's working tree through Path,
// and read the cooker's outputs back from it.
class CookTest : public ResourcesFixture
{
protected:
    // A 100 x 60 picture whose alpha is `alpha` everywhere.
    void WriteTexture(const std::string& name, unsigned char alpha)
    {
        auto image = MakePattern(100, 60, 4);
        // Byte 3 of each four-channel texel is its alpha, so this loop gives every texel of the
        // pattern the same alpha; the canvas test relies on that to choose between RGB and RGBA.
        for (unsigned y = 0; y < 60; ++y)
            for (unsigned x = 0; x < 100; ++x)
                image->GetData()[(y * 100 + x) * 4 + 3] = alpha;
        WriteTexturePng(name, *image);
    }

    void WriteFile(const std::string& relative, const std::string& bytes) { WriteBytes(Path(relative), bytes); }

    // The helper takes ownership of the writer and deletes it after a single Serialize. On a null
    // writer, ASSERT_NE fails the test and returns from this helper before anything is written or
    // deleted.
    static void WriteAndDelete(IFile* file, const std::string& bytes)
    {
        ASSERT_NE(file, nullptr);
        // Serialize takes a non-const char pointer, hence the const_cast on the string's bytes.
        file->Serialize(const_cast<char*>(bytes.data()), unsigned(bytes.size()));
        delete file;
    }

    // The cooked picture, read back as stored.
    std::unique_ptr<Image> ReadCooked(const std::string& relative)
    {
        auto image = std::make_unique<Image>();
        // EXPECT rather than ASSERT, so a failed load still hands back an image and the caller's
        // size and format checks report what went wrong.
        EXPECT_TRUE(image->Load(Path(relative).c_str())) << relative;
        return image;
    }

    static std::string ReadEntry(CFilePackLinked& pack, const std::string& name)
    {
        // The reader is owned by the unique_ptr. The "<missing>" sentinel turns an absent entry
        // into a readable EXPECT_EQ mismatch rather than a null dereference.
        std::unique_ptr<IFile> file(pack.CreateFileReader(name));
        if (!file)
            return "<missing>";
        // The buffer is sized from GetSize and filled by one Serialize, so the whole entry is read
        // in a single call.
        std::string bytes(file->GetSize(), '\0');
        file->Serialize(bytes.data(), unsigned(bytes.size()));
        return bytes;
    }
};
} // namespace

TEST_F(CookTest, CookingTwiceCooksNoTextureAgainButRebuildsEveryPack)
{
    // Two source textures, one fully opaque and one at half alpha; they are the two "Procesing
    // image" lines counted after the first cook.
    WriteTexture("food/apple", 255);
    WriteTexture("ui/button", 128);
    {
        // A real zip holding a nested path. Its entries are expected in data.pack under
        // "data/scenes/level_1/" with the folder dropped, as the "bare names" check below shows.
        fs::create_directories(Path("data/scenes"));
        CFilePackZip zip;
        ASSERT_TRUE(zip.New(Path("data/scenes/level_1.zip")));
        WriteAndDelete(zip.CreateFileWriter("scene.xml"), "<scene/>");
        WriteAndDelete(zip.CreateFileWriter("templates/nested.xml"), "<nested/>");
        ASSERT_TRUE(zip.Close());
    }
    // A .zip that is not an archive must be skipped with a log line rather than fail the cook; its
    // tmp_pc folder is still created.
    WriteFile("data/scenes/broken.zip", "not an archive");
    WriteFile("data/definitions/crate.aspr", "<sprite/>");
    WriteFile("data/particles/smoke.pfx", "smoke");
    WriteFile("data/music/theme.ogg", "ogg bytes");
    // A .txt among the music must stay out of music.pack, while the .ogg goes in.
    WriteFile("data/music/notes.txt", "not music");
    // The device class picks the output folders, data_pc and tmp_pc here.
    m_Resources->SetDeviceClass("pc");

    ASSERT_TRUE(m_Resources->CookData());
    // The log text is spelled "Procesing", and the count must match it exactly.
    EXPECT_EQ(CountLogged("Procesing image: "), 2u);
    EXPECT_TRUE(Logged("COOK COMPLETED"));
    EXPECT_TRUE(Logged("broken.zip")); // skipped, with a line
    EXPECT_TRUE(fs::is_directory(Path("tmp_pc/scenes/broken")));
    {
        CFilePackLinked textures;
        ASSERT_TRUE(textures.Open(Path("data_pc/textures.pack")));
        EXPECT_TRUE(textures.ExistFile("food/apple.ilz"));
        EXPECT_TRUE(textures.ExistFile("ui/button.ilz"));
        CFilePackLinked data;
        ASSERT_TRUE(data.Open(Path("data_pc/data.pack")));
        EXPECT_EQ(ReadEntry(data, "data/scenes/level_1/scene.xml"), "<scene/>");
        EXPECT_EQ(ReadEntry(data, "data/scenes/level_1/nested.xml"), "<nested/>"); // bare names
        EXPECT_EQ(ReadEntry(data, "data/definitions/crate.aspr"), "<sprite/>");
        EXPECT_EQ(ReadEntry(data, "data/particles/smoke.pfx"), "smoke");
        CFilePackLinked music;
        ASSERT_TRUE(music.Open(Path("data_pc/music.pack")));
        EXPECT_EQ(ReadEntry(music, "data/music/theme.ogg"), "ogg bytes");
        EXPECT_FALSE(music.ExistFile("data/music/notes.txt"));
    }

    // Second run: every cooked picture is newer than its source, but the packs are written again.
    ClearLog();
    // Removing the packs forces the second run to write them again, so the checks that follow
    // prove they were rebuilt and not left over.
    for (const char* pack : {"data_pc/textures.pack", "data_pc/data.pack", "data_pc/music.pack"})
        fs::remove(Path(pack));
    // A changed definition shows that data.pack is filled from the current sources on every run.
    WriteFile("data/definitions/crate.aspr", "<sprite version='2'/>");
    ASSERT_TRUE(m_Resources->CookData());
    // Zero images this time: each cooked picture is newer than its source.
    EXPECT_EQ(CountLogged("Procesing image: "), 0u);
    CFilePackLinked textures, data;
    ASSERT_TRUE(textures.Open(Path("data_pc/textures.pack")));
    // Both entries are present although no texture was recooked, so textures.pack is rebuilt from
    // the cooked files already on disk.
    EXPECT_EQ(textures.GetNumEntries(), 2u);
    ASSERT_TRUE(data.Open(Path("data_pc/data.pack")));
    EXPECT_EQ(ReadEntry(data, "data/definitions/crate.aspr"), "<sprite version='2'/>");
    EXPECT_TRUE(fs::exists(Path("data_pc/music.pack")));
}

TEST_F(CookTest, EmptyFoldersStillGiveReadablePacks)
{
    fs::create_directories(Path("data/textures"));
    // With no device class set, the outputs land in data_universal. Each pack must still open,
    // with zero entries.
    ASSERT_TRUE(m_Resources->CookData());
    for (const char* name : {"data_universal/textures.pack", "data_universal/data.pack", "data_universal/music.pack"})
    {
        CFilePackLinked pack;
        EXPECT_TRUE(pack.Open(Path(name))) << name;
        EXPECT_EQ(pack.GetNumEntries(), 0u) << name;
    }
}

TEST_F(CookTest, CanvasFormatAndRowOrderFollowTheDeviceClassAndHints)
{
    struct Case
    {
        const char* what;
        const char* deviceClass;
        unsigned char alpha;
        unsigned hintFormat; // 0: no hint
        unsigned width, height, format;
    };
    // The 100 x 60 source pads to 128 x 64, the next powers of two. Alpha 250 still drops to RGB
    // and 249 keeps RGBA. A compressed hint on pc gives a square 128 x 128 canvas in the matching
    // 8-bit format.
    const Case cases[] = {
        {"opaque loses its alpha", "universal", 255, 0, 128, 64, IF_RGB},
        {"nearly opaque (250) loses its alpha", "pc", 250, 0, 128, 64, IF_RGB},
        {"translucent keeps its alpha", "pc", 249, 0, 128, 64, IF_RGBA},
        {"compressed RGBA on pc: square RGBA8", "pc", 128, IF_PVRTC4RGBA, 128, 128, IF_RGBA},
        {"compressed RGB on pc: square RGB8", "pc", 128, IF_PVRTC4RGB, 128, 128, IF_RGB},
        {"565 hint", "pc", 255, IF_RGB565, 128, 64, IF_RGB565},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Resources->SetDeviceClass(c.deviceClass);
        // Hints are cleared so each case starts from none.
        m_Resources->GetCookerHints().clear();
        if (c.hintFormat)
        {
            m_Resources->GetCookerHints().push_back({"hinted", 2, true}); // found, then overridden
            m_Resources->GetCookerHints().push_back({"hinted", c.hintFormat, false});
        }
        // The source is rewritten with this case's alpha.
        WriteTexture("hinted_pic", c.alpha);
        // The old output is removed, because an output newer than its source would not be cooked
        // again.
        fs::remove(Path("out.ilz"));
        ASSERT_TRUE(m_Resources->CookTexture("data/textures/hinted_pic.png", "out.ilz"));
        auto image = ReadCooked("out.ilz");
        EXPECT_EQ(image->GetWidth(), c.width);
        EXPECT_EQ(image->GetHeight(), c.height);
        EXPECT_EQ(image->GetOrignalWidth(), 100u);
        EXPECT_EQ(image->GetOrignalHeight(), 60u);
        EXPECT_EQ(image->GetFormat(), c.format);
        if (c.format == IF_RGB || c.format == IF_RGBA)
        {
            // Padded below, then flipped: the padding comes first, then the source's last row.
            const unsigned firstSourceRow = c.height - 60;
            ColorRGBA bottom = image->GetPixel(3, firstSourceRow);
            ColorRGBA expected = PatternPixel(3, 59, 4);
            EXPECT_EQ(bottom.r, expected.r);
            EXPECT_EQ(bottom.g, expected.g);
            EXPECT_EQ(bottom.b, expected.b);
            EXPECT_EQ(image->GetPixel(3, 0).r, 0);     // padding below the picture
            // x 110 lies past the source's 100 columns, so it must be padding.
            EXPECT_EQ(image->GetPixel(110, c.height - 1).r, 0); // padding to the right
        }
        if (c.hintFormat)
        {
            // Both hints with the name "hinted" are reported, hence two lines.
            EXPECT_EQ(CountLogged(" -found hints: hinted"), 2u);
        }
        // The log is cleared per case so the hint count above sees only this case's lines.
        ClearLog();
    }
}

TEST_F(CookTest, OnlyANewerSourceIsCookedAndAnUnreadableOneStillGivesAFile)
{
    // Bytes that start like a PNG but cannot be decoded.
    WriteFile("data/textures/broken.png", "\x89PNG but not really");
    // CookTexture still returns true for an undecodable source and writes a file.
    ASSERT_TRUE(m_Resources->CookTexture("data/textures/broken.png", "tmp/broken.ilz"));
    EXPECT_TRUE(Logged("broken.png"));
    EXPECT_TRUE(Logged("PNG")); // the decoder's own complaint
    // The empty image: a header that declares no pixels, which reads back as an empty picture.
    EXPECT_EQ(ReadBytes(Path("tmp/broken.ilz")).size(), size_t(Image::CookedHeaderSize));

    ClearLog();
    // The output now exists and is newer, so the second call does nothing and returns false.
    EXPECT_FALSE(m_Resources->CookTexture("data/textures/broken.png", "tmp/broken.ilz"));
    EXPECT_FALSE(Logged("Procesing image"));
    // A missing source returns false and leaves no output behind.
    EXPECT_FALSE(m_Resources->CookTexture("data/textures/missing.png", "tmp/missing.ilz"));
    EXPECT_FALSE(fs::exists(Path("tmp/missing.ilz")));
}
