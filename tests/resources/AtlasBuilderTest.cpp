// The atlas builder: layout, extruded edges, the table it writes read back by the resource manager and a
// texture drawn from an entry.
#include "ResourcesTestSupport.h"

#include "resources/AtlasBuilder.h"
#include "resources/Texture.h"

#include <algorithm>

using namespace ResourcesTest;

namespace
{
class AtlasBuilderTest : public ResourcesFixture
{
protected:
    // Each picture in a colour of its own, so that a texel shows which picture it came from.
    static std::unique_ptr<Image> Picture(unsigned width, unsigned height, unsigned index)
    {
        auto image = MakePattern(width, height, 4);
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x)
                image->GetData()[(y * width + x) * 4 + 2] = uint8_t(index * 16);
        return image;
    }

    static bool Same(const ColorRGBA& a, const ColorRGBA& b)
    {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    }

    const CAtlasBuilder::SPlaced* Find(const CAtlasBuilder& builder, const std::string& name)
    {
        for (const CAtlasBuilder::SPlaced& placed : builder.GetPlaced())
            if (placed.name == name)
                return &placed;
        return nullptr;
    }
};
} // namespace

TEST_F(AtlasBuilderTest, CellsNeverOverlapAndEveryTexelAndItsExtrudedEdgeIsCopied)
{
    constexpr unsigned kExtrude = 3;
    struct Size
    {
        unsigned w, h;
    };
    // Mixed sizes, as food (64), digits (44 x 64, 72 x 96) and odd ones (1 x 1, a thin strip) are.
    const Size sizes[] = {{64, 64}, {44, 64}, {72, 96}, {1, 1}, {100, 7}, {64, 64}, {13, 29}, {34, 64}, {90, 90}};
    CAtlasBuilder builder(512, kExtrude);
    std::vector<std::unique_ptr<Image>> pictures;
    for (unsigned i = 0; i < std::size(sizes); ++i)
    {
        pictures.push_back(Picture(sizes[i].w, sizes[i].h, i));
        ASSERT_TRUE(builder.Add("pic" + std::to_string(i), *pictures.back()));
    }
    builder.Build("atlas_test");
    ASSERT_EQ(builder.GetNumPages(), 1u);
    ASSERT_EQ(builder.GetPlaced().size(), std::size(sizes));
    const Image& page = builder.GetPage(0);
    EXPECT_EQ(Image::NextPowerOfTwo(page.GetWidth()), page.GetWidth());
    EXPECT_EQ(Image::NextPowerOfTwo(page.GetHeight()), page.GetHeight());
    EXPECT_LE(page.GetWidth() * page.GetHeight(), 256u * 256u) << "the smallest page that holds them";

    const int e = int(kExtrude);
    for (unsigned i = 0; i < std::size(sizes); ++i)
    {
        SCOPED_TRACE("pic" + std::to_string(i));
        const CAtlasBuilder::SPlaced* placed = Find(builder, "pic" + std::to_string(i));
        ASSERT_NE(placed, nullptr);
        const SAtlasEntry& a = placed->entry;
        EXPECT_EQ(a.atlas, "atlas_test");
        EXPECT_EQ(unsigned(a.w), sizes[i].w);
        EXPECT_EQ(unsigned(a.h), sizes[i].h);
        EXPECT_EQ(a.wba, a.w);
        EXPECT_EQ(a.hba, a.h);
        EXPECT_FALSE(a.rotated);
        // The cell with its border lies on the page and meets no other cell.
        ASSERT_GE(a.x - e, 0);
        ASSERT_GE(a.y - e, 0);
        ASSERT_LE(unsigned(a.x + a.w + e), page.GetWidth());
        ASSERT_LE(unsigned(a.y + a.h + e), page.GetHeight());
        for (const CAtlasBuilder::SPlaced& other : builder.GetPlaced())
        {
            if (&other == placed)
                continue;
            const SAtlasEntry& b = other.entry;
            const bool apart = a.x + a.w + e <= b.x - e || b.x + b.w + e <= a.x - e || a.y + a.h + e <= b.y - e ||
                               b.y + b.h + e <= a.y - e;
            EXPECT_TRUE(apart) << "overlaps " << other.name;
        }
        // Every texel of the cell is the picture's nearest texel: itself inside, its edge outside.
        const Image& source = *pictures[i];
        unsigned wrong = 0;
        for (int y = -e; y < a.h + e; ++y)
            for (int x = -e; x < a.w + e; ++x)
            {
                const ColorRGBA want = source.GetPixel(unsigned(std::clamp(x, 0, a.w - 1)), unsigned(std::clamp(y, 0, a.h - 1)));
                if (!Same(page.GetPixel(unsigned(a.x + x), unsigned(a.y + y)), want))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST_F(AtlasBuilderTest, FullPagesContinueOnTheNextAndBadPicturesAreLeftOut)
{
    CAtlasBuilder builder(128, 2);
    std::vector<std::unique_ptr<Image>> pictures;
    // Five 60 x 60 cells (64 with their border): four fill a 128 page, the fifth opens a second one.
    for (unsigned i = 0; i < 5; ++i)
    {
        pictures.push_back(Picture(60, 60, i));
        ASSERT_TRUE(builder.Add("cell" + std::to_string(i), *pictures.back()));
    }
    auto huge = Picture(126, 20, 9); // 130 with its border: wider than any page
    EXPECT_TRUE(builder.Add("huge", *huge));
    auto gray = std::make_unique<Image>();
    ASSERT_TRUE(gray->Create(8, 8, 1));
    EXPECT_FALSE(builder.Add("gray", *gray));
    EXPECT_TRUE(Logged("'gray' is neither RGB nor RGBA"));
    EXPECT_FALSE(builder.Add("cell0", *pictures[0]));
    EXPECT_TRUE(Logged("'cell0' is given twice"));
    EXPECT_FALSE(builder.Add("quote\"d", *pictures[0]));
    Image empty;
    EXPECT_FALSE(builder.Add("empty", empty));

    builder.Build("atlas_cells");
    ASSERT_EQ(builder.GetNumPages(), 2u);
    EXPECT_EQ(builder.GetPageName(0), "atlas_cells");
    EXPECT_EQ(builder.GetPageName(1), "atlas_cells_2");
    EXPECT_EQ(builder.GetPage(0).GetWidth(), 128u);
    EXPECT_EQ(builder.GetPage(0).GetHeight(), 128u);
    EXPECT_EQ(builder.GetPage(1).GetWidth(), 64u) << "the rest gets the smallest page that holds it";
    EXPECT_EQ(builder.GetPlaced().size(), 5u);
    EXPECT_EQ(builder.GetLeftOut(), std::vector<std::string>{"huge"});
    EXPECT_TRUE(Logged("'huge' (126x20) is too large"));

    // The same pictures given in another order give the same layout.
    CAtlasBuilder reversed(128, 2);
    for (unsigned i = 5; i-- > 0;)
        reversed.Add("cell" + std::to_string(i), *pictures[i]);
    reversed.Build("atlas_cells");
    for (const CAtlasBuilder::SPlaced& placed : builder.GetPlaced())
    {
        const CAtlasBuilder::SPlaced* again = Find(reversed, placed.name);
        ASSERT_NE(again, nullptr) << placed.name;
        EXPECT_EQ(again->entry.x, placed.entry.x) << placed.name;
        EXPECT_EQ(again->entry.y, placed.entry.y) << placed.name;
        EXPECT_EQ(again->entry.atlas, placed.entry.atlas) << placed.name;
    }
}

TEST_F(AtlasBuilderTest, TheTableReadsBackAndTexturesBorrowTheirAtlas)
{
    auto apple = Picture(40, 24, 1), pear = Picture(64, 64, 2);
    CAtlasBuilder builder(1024, 2);
    ASSERT_TRUE(builder.Add("food/apple", *apple));
    ASSERT_TRUE(builder.Add("pear", *pear));
    builder.Build("atlas_food");
    ASSERT_EQ(builder.GetNumPages(), 1u);
    WriteTexturePng("atlas_food", builder.GetPage(0));
    WriteBytes(DataPath("definitions/atlas_food.atex"), builder.GetDefinition());
    // Loose pictures of the same names: the atlas must win over them.
    WriteTexturePng("pear", *MakeSolid(64, 64, ColorRGBA(1, 2, 3, 255)));

    m_Resources->Initialize();
    ASSERT_EQ(m_Resources->GetNumAtlasEntries(), 2u);
    for (const CAtlasBuilder::SPlaced& placed : builder.GetPlaced())
    {
        SCOPED_TRACE(placed.name);
        const SAtlasEntry* read = m_Resources->FindAtlasEntry(placed.name);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->atlas, placed.entry.atlas);
        EXPECT_EQ(read->x, placed.entry.x);
        EXPECT_EQ(read->y, placed.entry.y);
        EXPECT_EQ(read->w, placed.entry.w);
        EXPECT_EQ(read->h, placed.entry.h);
        EXPECT_EQ(read->wba, placed.entry.wba);
        EXPECT_EQ(read->hba, placed.entry.hba);
        EXPECT_EQ(read->ox, 0);
        EXPECT_EQ(read->oy, 0);
        EXPECT_FALSE(read->rotated);
    }

    const SAtlasEntry& entry = builder.GetPlaced()[0].name == "pear" ? builder.GetPlaced()[0].entry
                                                                       : builder.GetPlaced()[1].entry;
    CTexture* texture = m_Resources->GetResource<CTexture>("Pear", CTexture::TLF_Clamp);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->HasLoadFlag(CTexture::TLF_BorrowedHandle));
    EXPECT_EQ(texture->GetWidth(), 64u);
    EXPECT_EQ(texture->GetHeight(), 64u);
    const CTexture* atlas = static_cast<CTexture*>(m_Resources->FindResource("atlas_food"));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(texture->GetTextureWidth(), atlas->GetTextureWidth());
    ASSERT_NE(texture->GetUVs(), nullptr);
    // The entry's corners, v counted from the bottom as the driver stores the rows.
    const float W = float(atlas->GetTextureWidth()), H = float(atlas->GetTextureHeight());
    EXPECT_FLOAT_EQ(texture->GetUVs()[2], entry.x / W);
    EXPECT_FLOAT_EQ(texture->GetUVs()[0], (entry.x + 64) / W);
    EXPECT_FLOAT_EQ(texture->GetUVs()[5], 1.0f - entry.y / H);
    EXPECT_FLOAT_EQ(texture->GetUVs()[1], 1.0f - (entry.y + 64) / H);
    // The atlas's pixels under those corners are the pear's, not the loose stand-in's.
    const Image* pixels = atlas->GetImage();
    ASSERT_NE(pixels, nullptr);
    const unsigned bottomRow = atlas->GetTextureHeight() - 1 - unsigned(entry.y); // rows stored bottom-up
    EXPECT_TRUE(Same(pixels->GetPixel(unsigned(entry.x), bottomRow), pear->GetPixel(0, 0)));
    EXPECT_TRUE(Same(pixels->GetPixel(unsigned(entry.x) + 63, bottomRow - 63), pear->GetPixel(63, 63)));

    // Repeating would show the neighbours: the entry stays clamped and says so.
    texture->SetClamping(false, false);
    EXPECT_TRUE(texture->HasLoadFlag(CTexture::TLF_Clamp));
    EXPECT_TRUE(Logged("lies in atlas 'atlas_food' and cannot repeat"));
}
