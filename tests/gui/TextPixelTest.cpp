// Text drawn end to end through the renderer into an offscreen GL context: a baked font read back from
// the font baker's output, a font built from its face at run time, an outlined font, formatted text in
// two colours, and the renderer's immediate text. Checked by the colours found where the text is and
// where it is not.
#include "GuiTestSupport.h"

#include "files/File.h"
#include "gui/GlyphImage.h"
#include "gui/FontDefinition.h"
#include "gui/FontResource.h"
#include "gui/FormattedTextNode.h"
#include "gui/FormattedTextStyle.h"
#include "gui/GlyphRasterizer.h"
#include "gui/TextNode.h"
#include "render/GfxDriver.h"
#include "render/Renderer.h"
#include "tests/support/FakeSystemServices.h"
#include "tests/support/TestHost.h"
#include "tools/fontbake/FontBaker.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// An RGB colour read back from the frame, with alpha left out.
struct Pixel
{
    int r, g, b;
};

// Each test builds a real renderer over an offscreen host and its own data folder, adds nodes,
// draws one frame with Frame() and checks colours with Count().
class TextPixelTest : public ::testing::Test
{
protected:
    // A 4:3 window half the reference size: one pixel is two reference units.
    static constexpr int W = 512, H = 384;

    void SetUp() override
    {
        m_System = std::make_unique<CFakeSystemServices>(float(W), float(H));
        m_Host = CreateTestHost(W, H, true);
        // Without a window or readable pixels, the test is skipped. TearDown still runs on the
        // half-built state.
        if (m_Host->CreateWindow({0, 0, W, H}) != EHostCreate::Ok || !m_Host->HasPixels())
            GTEST_SKIP() << "no offscreen OpenGL context on this machine; the text pixel tests need one";
        std::filesystem::create_directories(m_Folder.Root() / "data");
        m_Folder.MakeWorkingDirectory();
        m_Files = std::make_unique<CFileManager>("data", m_Folder.Root().string());
        GFileManager = m_Files.get();
        m_Resources = std::make_unique<CResourceManager>();
        GResourceManager = m_Resources.get();
        m_Renderer = std::make_unique<CRenderer>(&HostLookup, m_Host.get());
        ASSERT_TRUE(m_Renderer->CanDraw());
        m_Renderer->Initialize();
        // Maps the 1024 x 768 reference space onto the window, so Count takes its rectangles in
        // reference units.
        m_Renderer->SetViewportLayout(1024, 768, 0, 0, W, H);
        m_Renderer->CreateStandardRenderPasses();
        m_Fonts = std::make_unique<CFontManager>();
        m_Game = std::make_unique<CGame>();
        // The face is copied in as "fonts/face.fnt", which is the face the "face" font name loads
        // from.
        std::ifstream in(GuiTest::FacePath, std::ios::binary);
        ASSERT_TRUE(in);
        m_Folder.Write(m_Files->GetDataDirectory() + "fonts/face.fnt",
                       std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }

    // The game and its objects go before the fonts, renderer and managers. The window is destroyed
    // last, then the formatted-text cache is released.
    void TearDown() override
    {
        m_Game.reset();
        CObject::ReleaseDestroyedObjects();
        m_Fonts.reset();
        m_Renderer.reset();
        m_Resources.reset();
        GResourceManager = nullptr;
        m_Files.reset();
        GFileManager = nullptr;
        CObject::ReleaseDestroyedObjects();
        if (m_Host)
            m_Host->DestroyWindow();
        m_Host.reset();
        m_System.reset();
        CFormattedTextNode::ReleaseCache();
    }

    // A GUI text node using the "face" font. `outline` and `black` set the outline width and
    // whether the outline is black.
    CTextNode* Text(const std::string& text, int size, const Vector3& at, const Color& color, int outline = 0,
                    bool black = false)
    {
        auto* node = MakeNodeAt<CTextNode>("Text", at);
        node->m_RenderPasses = RPASS_GUI_2D;
        node->m_Font = "face";
        node->m_Size = (unsigned short)size;
        node->m_Outline = (unsigned short)outline;
        node->m_BlackOutline = black;
        node->m_Color = color;
        node->m_Text = text;
        AddToWorld({node});
        return node;
    }

    void Frame()
    {
        // One game tick lays the nodes out before every pass is drawn.
        RunFrame(*m_Game, 0.016f);
        m_Renderer->BeginRender();
        m_Renderer->RenderAllPasses();
        m_Renderer->EndRender();
        m_Frame.assign(size_t(W) * H * 4, 0);
        // Reads the whole window as RGBA bytes. OpenGL returns the bottom row first.
        GfxDriver->ReadPixels(0, 0, W, H, Gfx::RGBA, Gfx::UnsignedByte, m_Frame.data());
    }

    // Window pixel, origin top-left.
    Pixel At(int x, int y) const
    {
        // Flips rows back so that y counts from the top. For example, y = 0 reads stored row 383.
        const unsigned char* p = &m_Frame[(size_t(H - 1 - y) * W + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }

    // How many pixels of the reference rectangle match.
    template <class Test>
    int Count(int x0, int y0, int x1, int y1, Test test) const
    {
        int n = 0;
        // The reference coordinates are halved to window pixels. For example, Count(100, 100, 300,
        // 140, ...) scans x 50 to 149 and y 50 to 69.
        for (int y = y0 / 2; y < y1 / 2; ++y)
            for (int x = x0 / 2; x < x1 / 2; ++x)
                n += test(At(x, y)) ? 1 : 0;
        return n;
    }

    static bool White(const Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; }
    static bool Red(const Pixel& p) { return p.r > 150 && p.g < 60 && p.b < 60; }
    static bool Blue(const Pixel& p) { return p.b > 150 && p.r < 60 && p.g < 60; }
    // Any pixel with channels summing above 60 counts as drawn.
    static bool Lit(const Pixel& p) { return p.r + p.g + p.b > 60; }

    CTempFolder m_Folder{"vesk_gui_px"};
    std::unique_ptr<CFakeSystemServices> m_System;
    std::unique_ptr<IHeadlessHost> m_Host;
    std::unique_ptr<CFileManager> m_Files;
    std::unique_ptr<CResourceManager> m_Resources;
    std::unique_ptr<CRenderer> m_Renderer;
    std::unique_ptr<CFontManager> m_Fonts;
    std::unique_ptr<CGame> m_Game;
    std::vector<unsigned char> m_Frame;
};

TEST_F(TextPixelTest, BakedAndBuiltFontsDrawWhereTheTextIs)
{
    std::string error;
    // Bakes the face at size 48 into the data folder, so "face.48.0.0.0" loads from the baker's
    // files.
    ASSERT_TRUE(CFontBaker::Bake("face.48.0.0.0", m_Files->GetDataDirectory() + "fonts", m_Files->GetDataDirectory(), error))
        << error;
    CTextNode* baked = Text("HELLO", 48, Vector3(100, 100, 0), Color(1, 1, 1, 1));
    ASSERT_NE(baked->GetFont(), nullptr);
    EXPECT_TRUE(baked->GetFont()->IsLoadedFromDefinition()) << "the baker's files are read back";
    // Size 40 was not baked, so this font is built from the face.
    CTextNode* built = Text("HELLO", 40, Vector3(100, 400, 0), Color(1, 0, 0, 1));
    ASSERT_NE(built->GetFont(), nullptr);
    EXPECT_FALSE(built->GetFont()->IsLoadedFromDefinition()) << "no definition: built from the face";
    Frame();

    const Vector2 block = baked->GetBlockSize();
    EXPECT_GT(block.x, 100.0f);
    EXPECT_GT(Count(100, 100, 100 + int(block.x), 100 + int(block.y), White), 300) << "white letters";
    EXPECT_GT(Count(100, 400, 400, 460, Red), 200) << "red letters from the built font";
    // A red tint leaves no white pixels where the built font draws.
    EXPECT_EQ(Count(100, 400, 400, 460, White), 0) << "tinted, not white";
    // This area to the right of both words must stay black.
    EXPECT_EQ(Count(600, 100, 1000, 300, Lit), 0) << "nothing where there is no text";
}

TEST_F(TextPixelTest, BlackOutlinesSurroundWhiteLetters)
{
    // A green sprite over the whole 1024 x 768 reference space in the back pass, behind the text.
    m_Renderer->AddSprite(RPASS_BACK_2D, nullptr, Vector3(0, 0, 0), Vector3(1024, 768, 1), Vector3(), Vector3(),
                          Color(0, 0.6f, 0, 1), BM_Disabled, false);
    // A white "808" with a 3-wide black outline.
    Text("808", 48, Vector3(300, 300, 0), Color(1, 1, 1, 1), 3, true);
    Frame();
    auto green = [](const Pixel& p) { return p.g > 120 && p.r < 40 && p.b < 40; };
    auto black = [](const Pixel& p) { return p.r + p.g + p.b < 40; };
    // Both counts come from the same rectangle around the digits.
    const int whites = Count(300, 290, 500, 380, White), blacks = Count(300, 290, 500, 380, black);
    EXPECT_GT(whites, 150);
    EXPECT_GT(blacks, 150) << "the outline";
    EXPECT_GT(Count(300, 290, 500, 380, green), 100) << "the background between and around the digits";
}

TEST_F(TextPixelTest, FormattedTextAndImmediateText)
{
    FormattedTextStyle* red = CFormattedTextNode::AddStyle("red");
    red->m_Face = "face";
    red->m_Size = 40;
    red->m_Color = Color(1, 0, 0, 1);
    FormattedTextStyle* blue = CFormattedTextNode::AddStyle("blue");
    blue->m_Face = "face";
    blue->m_Size = 40;
    blue->m_Color = Color(0, 0, 1, 1);
    auto* node = MakeNodeAt<CFormattedTextNode>("Formatted", Vector3(100, 500, 0));
    node->m_RenderPasses = RPASS_GUI_2D;
    node->m_Font = "face";
    node->m_Size = 40;
    node->m_Rect = FRect(0, 0, 900, -1);
    node->m_Text = "<span class='red'>MMMM</span> <span class='blue'>WWWW</span>";
    AddToWorld({node});
    // Three fragments: the red word, the space between, and the blue word.
    ASSERT_EQ(node->GetFragments().size(), 3u);
    // Immediate text drawn by the renderer from a format string, in the debug pass at the
    // top-left.
    m_Renderer->AddText(RPASS_DEBUG_2D, "face.16.0.0.0", Vector3(10, 10, 0), Color(1, 1, 1, 1), "FPS:%d", 60);
    Frame();

    // Fragment vertices are relative to the node, so adding its x of 100 gives where the blue word
    // starts in reference units.
    const float split = node->GetFragments()[2]->m_Buffer.GetVertices().front().x + 100.0f;
    EXPECT_GT(Count(100, 470, int(split), 560, Red), 200) << "the red word";
    EXPECT_EQ(Count(100, 470, int(split), 560, Blue), 0);
    EXPECT_GT(Count(int(split), 470, 1000, 560, Blue), 200) << "the blue word";
    EXPECT_EQ(Count(int(split), 470, 1000, 560, Red), 0);
    // Checks the top-left corner, where the immediate text was placed.
    EXPECT_GT(Count(0, 0, 200, 40, White), 20) << "the immediate text in the debug pass";
}

TEST(FontBakerTest, BakedMetricsMatchTheRunTimeGlyphMaker)
{
    CTempFolder folder("vesk_bake");
    const std::string faces = folder.Root().string();
    std::filesystem::copy_file(GuiTest::FacePath, faces + "/face.fnt");
    std::string error;
    // The key asks for size 20 and outline 2, and its fourth field 1 gives the black outline
    // checked below.
    ASSERT_TRUE(CFontBaker::Bake("face.20.2.1.0", faces, faces + "/data", error)) << error;
    EXPECT_TRUE(std::filesystem::exists(faces + "/data/textures/fonts/face.20.2.1.0.png"));

    // The definition as the engine reads it, against the glyph maker the engine builds from faces with.
    std::unique_ptr<IFile> file(CFileManager::OpenDiskReader(faces + "/data/definitions/fonts/face.20.2.1.0.dat"));
    ASSERT_NE(file, nullptr);
    CFontDefinition definition;
    ASSERT_TRUE(definition.Read(*file, error)) << error;
    EXPECT_EQ(definition.m_Size, 20);
    EXPECT_EQ(definition.m_Outline, 2);
    EXPECT_TRUE(definition.m_BlackOutline);
    std::ifstream in(GuiTest::FacePath, std::ios::binary);
    CGlyphRasterizer rasterizer;
    CGlyphRasterizer::Style style;
    style.size = 20;
    style.outline = 2;
    style.blackOutline = true;
    // The rasterizer is opened on the same face bytes with the same size and outline style as the
    // bake.
    ASSERT_TRUE(rasterizer.Open(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                                style, error));
    EXPECT_EQ(definition.m_LineHeight, rasterizer.GetLineHeight());
    EXPECT_EQ(definition.m_Base, rasterizer.GetBase());
    // Checks a capital, a letter with a descender, and é (0xE9), which lies outside ASCII.
    for (uint16_t code : {uint16_t('A'), uint16_t('g'), uint16_t(0xE9)})
    {
        const auto baked = std::find_if(definition.m_Glyphs.begin(), definition.m_Glyphs.end(),
                                        [&](const BMChar& glyph) { return glyph.m_Code == code; });
        ASSERT_NE(baked, definition.m_Glyphs.end()) << code;
        BMChar made;
        GlyphImage* image = nullptr;
        ASSERT_TRUE(rasterizer.Rasterize(code, made, image));
        // The caller owns the image, and only the metrics are compared.
        delete image;
        EXPECT_EQ(baked->m_Width, made.m_Width) << code;
        EXPECT_EQ(baked->m_Height, made.m_Height) << code;
        EXPECT_EQ(baked->m_XOffset, made.m_XOffset) << code;
        EXPECT_EQ(baked->m_YOffset, made.m_YOffset) << code;
        EXPECT_EQ(baked->m_XAdvance, made.m_XAdvance) << code;
        // The baked glyph has some width in the texture.
        EXPECT_LT(baked->m_UV[0], baked->m_UV[2]) << code;
    }

    // A face with no file fails, and the error string explains why.
    EXPECT_FALSE(CFontBaker::Bake("missing.20.0.0.0", faces, faces + "/data", error));
    EXPECT_NE(error.find("no face file"), std::string::npos) << error;
    // A key whose size is not a number fails too.
    EXPECT_FALSE(CFontBaker::Bake("face.twenty", faces, faces + "/data", error));
}
} // namespace
