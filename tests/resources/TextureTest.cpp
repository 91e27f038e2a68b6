/*
 * Tests textures loaded through the resource manager. Pictures are padded to power-of-two sizes
 * and get their own UVs, grayscale variants are made from the same file, atlas entries borrow the
 * atlas's handle, broken or looping atlas entries fall back, the cooked texture pack is preferred
 * outside cooking mode, and device calls are recorded. Get asks for textures with flags 0x8004
 * unless given others. m_Device is installed only where uploads are checked, so in the other tests
 * textures keep their decoded images.
 */
#include "ResourcesTestSupport.h"

#include "files/FileManager.h"
#include "files/FilePackLinked.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"

#include <memory>

using namespace ResourcesTest;

namespace
{
class TextureTest : public ResourcesFixture
{
protected:
    void TearDown() override
    {
        // The device member is uninstalled before the base TearDown releases the resource manager.
        InstallTextureDevice(nullptr);
        ResourcesFixture::TearDown();
    }

    CTexture* Get(const std::string& name, unsigned flags = 0x8004)
    {
        return m_Resources->GetResource<CTexture>(name, flags);
    }

    void WritePicture(const std::string& name, unsigned width, unsigned height, unsigned bpp = 4)
    {
        auto picture = MakePattern(width, height, bpp);
        WriteTexturePng(name, *picture);
    }

    // Expects exactly eight floats: four corners with u and v each.
    static void ExpectUVs(const CTexture* texture, const std::vector<float>& expected, const std::string& what)
    {
        ASSERT_NE(texture->GetUVs(), nullptr) << what;
        for (size_t i = 0; i < 8; ++i)
        {
            EXPECT_FLOAT_EQ(texture->GetUVs()[i], expected[i]) << what << " element " << i;
        }
    }

    // The atlas sheet and its table: "acorn" upright, "twig" turned.
    void WriteAtlas()
    {
        // The atlas sheet is 256 x 128. "Objects_00" for twig names the same atlas in other case.
        // The last four entries point at a missing atlas, at themselves, or at each other.
        WritePicture("objects_00", 256, 128);
        WriteBytes(DataPath("definitions/objects.atex"),
                   "<i filename='acorn' atlas='objects_00' x='10' y='20' w='30' h='40' wba='32' hba='44' ox='1' oy='2'/>"
                   "<i filename='twig' atlas='Objects_00' x='100' y='0' w='20' h='50' wba='50' hba='20' r='1'/>"
                   "<i filename='lost' atlas='nowhere' x='0' y='0' w='4' h='4'/>"
                   "<i filename='loop' atlas='loop' x='0' y='0' w='4' h='4'/>"
                   "<i filename='ping' atlas='pong' x='0' y='0' w='4' h='4'/>"
                   "<i filename='pong' atlas='ping' x='0' y='0' w='4' h='4'/>");
        // Initialize must come after the table is written, because it reads the definitions then.
        m_Resources->Initialize();
    }

    // A cooked image of a solid colour, as the cooker leaves it in the texture pack.
    static std::string CookedSolid(unsigned width, unsigned height, const ColorRGBA& color)
    {
        auto image = MakeSolid(width, height, color);
        std::string data(reinterpret_cast<const char*>(image->GetData()), image->GetDataSize());
        // The original size equals the size, with 4 bytes per pixel, no mips and a declared size
        // equal to the data. For 8 x 4 the data is 128 bytes.
        return CookedBytes(IF_RGBA, width, height, width, height, 4, 0, unsigned(data.size()), data);
    }

    void WriteTexturePack(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        CFilePackLinked pack;
        // The pack goes to "data/textures.pack", which Image opens on first use in the pack test.
        ASSERT_TRUE(pack.New(Path("data/textures.pack")));
        for (const auto& [name, bytes] : entries)
        {
            std::unique_ptr<IFile> writer(pack.CreateFileWriter(name));
            writer->Serialize(const_cast<char*>(bytes.data()), unsigned(bytes.size()));
        }
        ASSERT_TRUE(pack.Close());
    }

    CRecordingDevice m_Device;
};
} // namespace

// Each dimension is rounded up to a power of two: 100 to 128, 60 to 64, 65 to 128, 3 to 4 and 5 to
// 8, while 1 and 64 stay. Own UVs appear only when the texture is larger than the picture on
// either axis.
TEST_F(TextureTest, PicturesArePaddedAndGetCoordinatesWhenTheyDoNotFill)
{
    struct Case
    {
        unsigned width, height, textureWidth, textureHeight;
        bool coordinates;
    };
    const Case cases[] = {
        {100, 60, 128, 64, true}, {64, 64, 64, 64, false}, {1, 1, 1, 1, false},
        {65, 2, 128, 2, true},    {3, 5, 4, 8, true},
    };
    for (const Case& c : cases)
    {
        std::string name = "pic_" + std::to_string(c.width) + "x" + std::to_string(c.height);
        WritePicture(name, c.width, c.height);
        CTexture* texture = Get(name);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_EQ(texture->GetWidth(), c.width) << name;
        EXPECT_EQ(texture->GetHeight(), c.height) << name;
        EXPECT_EQ(texture->GetOriginalWidth(), c.width) << name;
        EXPECT_EQ(texture->GetOriginalHeight(), c.height) << name;
        EXPECT_EQ(texture->GetTextureWidth(), c.textureWidth) << name;
        EXPECT_EQ(texture->GetTextureHeight(), c.textureHeight) << name;
        EXPECT_EQ(texture->HasLoadFlag(CTexture::TLF_OwnUVs), c.coordinates) << name;
        EXPECT_EQ(texture->GetUVs() != nullptr, c.coordinates) << name;
        EXPECT_EQ(texture->GetTextureName(), DataPath("textures/" + name + ".png"));
        EXPECT_TRUE(texture->IsLoaded());
        // With no device installed, the decoded image is kept rather than uploaded.
        ASSERT_NE(texture->GetImage(), nullptr) << "kept without a device";
        EXPECT_EQ(texture->GetImage()->GetWidth(), c.textureWidth);
        EXPECT_EQ(texture->GetFormat(), unsigned(IF_RGBA));
    }
    // 100 x 60 in 128 x 64: corners (u1, vBottom), (u0, vBottom), (u1, vTop), (u0, vTop).
    const float u = 100.0f / 128, v = 1.0f - 60.0f / 64;
    ExpectUVs(Get("pic_100x60"), {u, v, 0, v, u, 1, 0, 1}, "100x60");
}

TEST_F(TextureTest, GrayscaleSuffixMakesASecondGrayTextureOfTheSameFile)
{
    WritePicture("berry", 8, 8, 3);
    InstallTextureDevice(&m_Device);
    CTexture* colour = Get("berry");
    CTexture* gray = Get("Berry:grayscale");
    CTexture* again = Get("berry:grayscale:old");
    ASSERT_TRUE(colour && gray && again);
    EXPECT_NE(colour, gray);
    EXPECT_NE(gray, again) << "a different name is a different resource";
    EXPECT_FALSE(colour->HasLoadFlag(CTexture::TLF_Grayscale));
    EXPECT_TRUE(gray->HasLoadFlag(CTexture::TLF_Grayscale));
    EXPECT_EQ(gray->GetTextureName(), colour->GetTextureName());
    EXPECT_EQ(again->GetTextureName(), colour->GetTextureName());

    // One upload per resource, even though all three come from the same file.
    ASSERT_EQ(m_Device.m_Uploads.size(), 3u);
    ColorRGBA source = PatternPixel(0, 0, 3);
    EXPECT_EQ(m_Device.m_Uploads[0].firstPixel, source);
    // The weights 306, 601 and 117 add up to 1024, and the shift divides by it. The source pixel
    // (0, 50, 100) gives (30050 + 11700) >> 10 = 40.
    unsigned luminance = (306 * source.r + 601 * source.g + 117 * source.b) >> 10;
    EXPECT_EQ(m_Device.m_Uploads[1].firstPixel, ColorRGBA(luminance, luminance, luminance, 255));
    EXPECT_NE(m_Device.m_Uploads[1].flags & CTexture::TLF_Grayscale, 0u);
    EXPECT_EQ(colour->GetImage(), nullptr) << "the image goes once uploaded";
    EXPECT_NE(colour->GetHandle(), gray->GetHandle());
}

TEST_F(TextureTest, AtlasEntriesBorrowTheAtlasTexture)
{
    WriteAtlas();
    InstallTextureDevice(&m_Device);
    CTexture* acorn = Get("Acorn", 0x8024);
    CTexture* twig = Get("twig", 0x8024);
    ASSERT_TRUE(acorn && twig);
    CTexture* atlas = m_Resources->GetResource<CTexture>("objects_00");
    ASSERT_NE(atlas, nullptr);
    // The entries upload nothing themselves; they take the atlas's handle.
    ASSERT_EQ(m_Device.m_Uploads.size(), 1u) << "only the atlas is uploaded";
    EXPECT_EQ(m_Device.m_Uploads[0].flags & 0x8024u, 0x8024u) << "requested with the entry's flags";

    struct Expected
    {
        CTexture* texture;
        unsigned width, height, originalWidth, originalHeight;
        int offsetX, offsetY;
        bool rotated;
        std::vector<float> uvs;
    };
    const float w = 256, h = 128;
    // acorn covers x 10 to 40 and y 20 to 60, so u runs from 10/256 to 40/256 and v runs from 1 -
    // 60/128 to 1 - 20/128. Its size is 30 x 40, while wba and hba give 32 x 44 as the original
    // size.
    const Expected expected[] = {
        {acorn, 30, 40, 32, 44, 1, 2, false,
         {40 / w, 1 - 60 / h, 10 / w, 1 - 60 / h, 40 / w, 1 - 20 / h, 10 / w, 1 - 20 / h}},
        // Turned: the rectangle is 20 x 50 in the atlas, the picture 50 x 20.
        {twig, 50, 20, 50, 20, 0, 0, true, {120 / w, 1.0f, 120 / w, 1 - 50 / h, 100 / w, 1.0f, 100 / w, 1 - 50 / h}},
    };
    for (const Expected& e : expected)
    {
        const std::string what = e.texture->GetLoadKey();
        EXPECT_EQ(e.texture->GetWidth(), e.width) << what;
        EXPECT_EQ(e.texture->GetHeight(), e.height) << what;
        EXPECT_EQ(e.texture->GetOriginalWidth(), e.originalWidth) << what;
        EXPECT_EQ(e.texture->GetOriginalHeight(), e.originalHeight) << what;
        EXPECT_EQ(e.texture->GetOffsetX(), e.offsetX) << what;
        EXPECT_EQ(e.texture->GetOffsetY(), e.offsetY) << what;
        EXPECT_EQ(e.texture->GetTextureWidth(), 256u) << what;
        EXPECT_EQ(e.texture->GetTextureHeight(), 128u) << what;
        EXPECT_EQ(e.texture->GetHandle(), atlas->GetHandle()) << what;
        EXPECT_NE(e.texture->GetHandle(), 0u) << what;
        EXPECT_EQ(e.texture->GetImage(), nullptr) << what;
        EXPECT_FALSE(e.texture->HasLoadFlag(CTexture::TLF_MipMaps)) << what;
        EXPECT_TRUE(e.texture->HasLoadFlag(CTexture::TLF_BorrowedHandle | CTexture::TLF_Clamp)) << what;
        EXPECT_EQ(e.texture->HasLoadFlag(CTexture::TLF_Rotated), e.rotated) << what;
        ExpectUVs(e.texture, e.uvs, what);
    }

    // Borrowers keep the atlas from the unreferenced release and never release its handle.
    EXPECT_EQ(atlas->GetRefCount(), 2);
    acorn->IncRef();
    acorn->DecRef();
    // acorn was counted and is back at zero, so it goes, while twig still keeps the atlas and its
    // handle.
    m_Resources->ReleaseRefCounted();
    EXPECT_EQ(m_Resources->FindResource("acorn"), nullptr);
    EXPECT_TRUE(m_Device.m_Released.empty());
    EXPECT_EQ(atlas->GetRefCount(), 1);
    // Releasing twig drops the atlas to zero, so the next call frees it and gives back handle 1,
    // the only upload.
    m_Resources->ReleaseResource("twig");
    m_Resources->ReleaseRefCounted();
    EXPECT_EQ(m_Resources->FindResource("objects_00"), nullptr) << "free once nothing borrows it";
    EXPECT_EQ(m_Device.m_Released, (std::vector<unsigned>{1}));
}

TEST_F(TextureTest, BrokenAtlasEntriesFallBackToTheirOwnPicture)
{
    WriteAtlas();
    WritePicture("lost", 16, 16);
    ClearLog();
    // The atlas "nowhere" cannot be loaded, so lost uses its own 16 x 16 picture without a
    // borrowed handle.
    CTexture* lost = Get("lost");
    ASSERT_NE(lost, nullptr);
    EXPECT_TRUE(Logged("atlas 'nowhere' cannot be loaded"));
    EXPECT_FALSE(lost->HasLoadFlag(CTexture::TLF_BorrowedHandle));
    EXPECT_EQ(lost->GetTextureWidth(), 16u);

    // An atlas naming itself, or two naming each other, end in a log line instead of endless loading.
    for (const char* name : {"loop", "ping"})
    {
        ClearLog();
        EXPECT_EQ(Get(name), nullptr) << name;
        EXPECT_TRUE(Logged("circular reference")) << name;
    }
    // Only lost stays cached; the looping entries leave nothing behind.
    EXPECT_EQ(m_Resources->GetNumResources(), 1u);

    // A gray entry borrows a gray copy of the atlas; the atlas itself stays in colour.
    InstallTextureDevice(&m_Device);
    // The gray entry is requested first, so the gray copy of the atlas is uploaded before the
    // colour atlas.
    CTexture* gray = Get("acorn:grayscale");
    CTexture* colour = Get("acorn");
    ASSERT_TRUE(gray && colour);
    EXPECT_NE(gray->GetHandle(), colour->GetHandle());
    ASSERT_EQ(m_Device.m_Uploads.size(), 2u);
    EXPECT_EQ(m_Device.m_Uploads[0].texture, "objects_00:grayscale");
    EXPECT_EQ(m_Device.m_Uploads[1].texture, "objects_00");
    EXPECT_EQ(m_Device.m_Uploads[1].firstPixel, PatternPixel(0, 0, 4));
}

TEST_F(TextureTest, TheTexturePackIsPreferredExceptInCookingMode)
{
    const ColorRGBA packed(10, 200, 30, 255);
    // The damaged entry keeps 20 bytes: the 15-byte header and 5 of its 128 data bytes.
    WriteTexturePack({{"food/acorn.ilz", CookedSolid(8, 4, packed)},
                      {"damaged.ilz", CookedSolid(8, 4, packed).substr(0, 20)},
                      {"food/berry.ilz", CookedSolid(8, 4, {90, 60, 30, 255})}});
    WritePicture("food/acorn", 8, 4);
    WritePicture("damaged", 8, 4);
    WritePicture("loose", 8, 4);

    CTexture* acorn = Get("food/acorn");
    ASSERT_NE(acorn, nullptr);
    ASSERT_NE(Image::s_TexturePack, nullptr) << "opened on first use";
    ASSERT_NE(acorn->GetImage(), nullptr);
    EXPECT_FALSE(acorn->GetImage()->OwnsData()) << "the pixels stay in the pack";
    EXPECT_EQ(acorn->GetImage()->GetPixel(3, 2), packed);

    ClearLog();
    CTexture* damaged = Get("damaged");
    ASSERT_NE(damaged, nullptr);
    EXPECT_TRUE(Logged("ILZ: Damaged cooked image"));
    // Row 3 is the top of a 4-row picture stored bottom-up, so it holds pattern pixel (0, 0) of
    // the loose PNG.
    EXPECT_EQ(damaged->GetImage()->GetPixel(0, 3), PatternPixel(0, 0, 4)) << "the loose picture instead";
    CTexture* loose = Get("loose");
    ASSERT_NE(loose, nullptr);
    EXPECT_TRUE(loose->GetImage()->OwnsData());

    // Gray needs its own copy; the pack's bytes stay as they were for the next reader.
    CTexture* gray = Get("food/berry:grayscale");
    ASSERT_NE(gray, nullptr);
    EXPECT_TRUE(gray->GetImage()->OwnsData());
    // The gray of (90, 60, 30) is (27540 + 36060 + 3510) >> 10 = 65.
    EXPECT_EQ(gray->GetImage()->GetPixel(0, 0), ColorRGBA(65, 65, 65, 255));
    CTexture* berry = Get("food/berry");
    ASSERT_NE(berry, nullptr);
    EXPECT_EQ(berry->GetImage()->GetPixel(0, 0), ColorRGBA(90, 60, 30, 255));

    // Images outlive the pack they came from.
    Image::CloseTexturePack();
    // acorn's image still reads correctly after the pack is closed.
    EXPECT_EQ(acorn->GetImage()->GetPixel(7, 3), packed);

    Image::s_CookingMode = true;
    // The forced release empties the cache, so acorn is loaded again, this time under cooking
    // mode.
    m_Resources->ReleaseResources("", true);
    CTexture* cooked = Get("food/acorn");
    ASSERT_NE(cooked, nullptr);
    EXPECT_EQ(Image::s_TexturePack, nullptr) << "never opened while cooking";
    EXPECT_EQ(cooked->GetImage()->GetPixel(0, 3), PatternPixel(0, 0, 4));
}

TEST_F(TextureTest, TheDeviceUploadsReleasesAndClamps)
{
    WritePicture("rope", 16, 16);
    WritePicture("leaf", 16, 16);
    ClearLog();
    CTexture* early = Get("leaf");
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->GetHandle(), 0u);
    EXPECT_NE(early->GetImage(), nullptr);

    InstallTextureDevice(&m_Device);
    // A device installed later takes what was kept.
    early->InitializeData();
    EXPECT_EQ(early->GetImage(), nullptr);
    EXPECT_EQ(early->GetHandle(), 1u);

    CTexture* rope = Get("rope", 0x24);
    ASSERT_NE(rope, nullptr);
    ASSERT_EQ(m_Device.m_Uploads.size(), 2u);
    // rope is asked for with 0x24, so the upload lacks the 0x8000 bit that the fixture's default
    // flags carry.
    EXPECT_EQ(m_Device.m_Uploads[1].flags & 0x8020u, 0x20u) << "mip maps, repeat";
    EXPECT_EQ(rope->GetHandle(), 2u);
    rope->SetClamping(true, true);
    EXPECT_TRUE(rope->HasLoadFlag(CTexture::TLF_Clamp));
    rope->SetClamping(true, false);
    EXPECT_TRUE(rope->HasLoadFlag(CTexture::TLF_Clamp)) << "mixed wrapping leaves the flag";
    rope->SetClamping(false, false);
    EXPECT_FALSE(rope->HasLoadFlag(CTexture::TLF_Clamp));
    EXPECT_EQ(m_Device.m_Clamping, (std::vector<std::string>{"rope ST", "rope St", "rope st"}));

    // Reloading releases the driver texture and makes a new one.
    m_Resources->ReloadResources(CTexture::GetStaticClass());
    // Reloading both leaf and rope releases two handles and makes two new uploads.
    EXPECT_EQ(m_Device.m_Released.size(), 2u);
    EXPECT_EQ(m_Device.m_Uploads.size(), 4u);
    m_Resources->ReleaseResources("", false);
    // The unforced release drops both textures again, releasing two more handles.
    EXPECT_EQ(m_Device.m_Released.size(), 4u);
}
