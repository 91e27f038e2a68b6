// Sprites drawn from an atlas entry against the same sprites drawn from their own picture, by the whole
// engine into an offscreen GL context: scaled, mirrored and deformed, the atlas must not show.
#include "app/Configuration.h"
#include "app/System.h"
#include "core/ErrorSystem.h"
#include "core/Log.h"
#include "drawables/SpriteDeformerGrid.h"
#include "drawables/SpriteNode.h"
#include "files/FileManager.h"
#include "render/Renderer.h"
#include "resources/AtlasBuilder.h"
#include "resources/Image.h"
#include "resources/ResourceManager.h"
#include "scene/GameWithInput.h"
#include "scene/World.h"
#include "tests/support/QuietLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{
constexpr int W = 512, H = 384;
// Power-of-two sides: the loose texture is the picture itself, clamped at its edges, which is what the
// extruded border of an atlas entry must reproduce. The entry itself sits at no power-of-two place.
constexpr unsigned PW = 32, PH = 16;

class AtlasPictureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_Folder.Root() / "data/textures");
        std::filesystem::create_directories(m_Folder.Root() / "data/definitions");
        m_Host = CreateTestHost(W, H, true);
        ASSERT_EQ(m_Host->CreateWindow({0, 0, W, H}), EHostCreate::Ok);
        GLog = new CQuietLog;
        IErrorSystem::s_BreakOnAssert = false;
        m_System = new CSystem(&HostLookup, m_Host.get());
        m_System->SetTimeSource([this] { return m_Now; });
        if (!m_Host->HasPixels() || !GRenderer->CanDraw())
            GTEST_SKIP() << "no offscreen OpenGL context on this machine";
        GFileManager->SetDataDirectory(m_Folder.Path("data") + "/");
        WriteData();
        GConfig->m_DeviceResolution = Vector2(float(W), float(H));
        m_System->Initialize(); // reads the atlas table
        GRenderer->SetViewportLayout(1024.0f, 768.0f, 0, 0, W, H);
        new CGameWithInput;
        GWorld->m_ClearColor = Color(0.25f, 0.25f, 0.25f, 1.0f);
    }

    void TearDown() override
    {
        delete m_System;
        m_Host.reset();
        delete GLog;
        GLog = nullptr;
    }

    // A smooth picture with a hard inner edge: filtering shows, bleeding from a neighbour would too.
    static void Paint(Image& image)
    {
        image.Create(PW, PH, 4);
        for (unsigned y = 0; y < PH; ++y)
            for (unsigned x = 0; x < PW; ++x)
                image.SetPixel(x, y, ColorRGBA(uint8_t(x * 6), uint8_t(255 - y * 9), x < PW / 2 ? 40 : 200, 255));
    }

    // "loose" has only its own picture; "packed" is the same picture in an atlas between two magenta
    // neighbours, with its own (wrong, blue) loose picture that must not be drawn.
    void WriteData()
    {
        Image picture, neighbour, decoy;
        Paint(picture);
        neighbour.Create(30, 30, 4);
        decoy.Create(PW, PH, 4);
        for (unsigned y = 0; y < 30; ++y)
            for (unsigned x = 0; x < 30; ++x)
                neighbour.SetPixel(x, y, ColorRGBA(255, 0, 255, 255));
        for (unsigned y = 0; y < PH; ++y)
            for (unsigned x = 0; x < PW; ++x)
                decoy.SetPixel(x, y, ColorRGBA(0, 0, 255, 255));
        ASSERT_TRUE(picture.Save(m_Folder.Path("data/textures/loose.png").c_str()));
        ASSERT_TRUE(decoy.Save(m_Folder.Path("data/textures/packed.png").c_str()));

        CAtlasBuilder builder(256, 2);
        ASSERT_TRUE(builder.Add("left", neighbour));
        ASSERT_TRUE(builder.Add("packed", picture));
        ASSERT_TRUE(builder.Add("right", neighbour));
        builder.Build("atlas_test");
        ASSERT_EQ(builder.GetNumPages(), 1u);
        ASSERT_TRUE(builder.GetPage(0).Save(m_Folder.Path("data/textures/atlas_test.png").c_str()));
        m_Folder.Write("data/definitions/atlas_test.atex", builder.GetDefinition());
    }

    CSpriteNode* Sprite(const char* texture, const Vector3& position, const Vector3& scale)
    {
        auto* sprite = CObject::CreateObject<CSpriteNode>();
        sprite->m_Texture = texture;
        sprite->m_RenderPasses = RPASS_GUI_2D;
        sprite->m_AnchorPoint = Vector2(0.5f, 0.5f);
        sprite->m_Size = Vector2(-1, -1); // the picture's own size
        sprite->CreateTransform()->SetPosition(position);
        sprite->GetTransform()->SetScale(scale);
        GWorld->AddNodeToRoot(sprite);
        return sprite;
    }

    // Each pair: the loose sprite on the left half of the reference picture, the packed one 512 units to
    // its right, so their pixels line up 256 window pixels apart.
    void BuildScene()
    {
        const Vector3 places[] = {Vector3(130.3f, 130.6f, 0), Vector3(260.0f, 380.0f, 0), Vector3(250.5f, 620.5f, 0)};
        const Vector3 scales[] = {Vector3(5.3f, 5.3f, 1), Vector3(-6.1f, 4.0f, 1), Vector3(4.0f, -3.2f, 1)};
        for (int i = 0; i < 3; ++i)
            for (const char* texture : {"loose", "packed"})
            {
                Vector3 at = places[i];
                if (texture[0] == 'p')
                    at.x += 512.0f;
                CSpriteNode* sprite = Sprite(texture, at, scales[i]);
                if (i == 2)
                {
                    // A deformer grid at rest: the sprite drawn as a mesh over the texture's coordinates.
                    auto* grid = CObject::CreateObject<CSpriteDeformerGrid>();
                    grid->m_Cols = grid->m_Rows = 3;
                    grid->m_DeformationLevel = 0.0f;
                    sprite->AddChild(grid);
                }
            }
        GWorld->InitializeNodes();
        m_System->StartGame();
    }

    std::unique_ptr<Image> Shoot()
    {
        for (int i = 0; i < 3; ++i)
        {
            m_Now += 1.0 / 30.0;
            m_System->OnTick();
        }
        const std::string path = m_Folder.Path("shot.png");
        GRenderer->SaveScreenshot(path);
        EXPECT_EQ(GRenderer->SaveScreenshotsToDisc(), 1u);
        auto image = std::make_unique<Image>();
        EXPECT_TRUE(image->Load(path.c_str()));
        return image;
    }

    CTempFolder m_Folder{"skeinly_atlas_pictures"};
    std::unique_ptr<IHeadlessHost> m_Host;
    CSystem* m_System = nullptr;
    double m_Now = 100.0;
};
} // namespace

TEST_F(AtlasPictureTest, ASpriteFromAnAtlasEntryLooksLikeItsOwnPicture)
{
    ASSERT_NE(GResourceManager->FindAtlasEntry("packed"), nullptr);
    BuildScene();
    const auto shot = Shoot();
    ASSERT_EQ(shot->GetWidth(), unsigned(W));

    // Texel for texel, edges included: without the repeated border the neighbours (or the page's empty
    // texels) would be filtered into the rims.
    auto isClear = [](const ColorRGBA& c) { return c.r == 64 && c.g == 64 && c.b == 64; };
    unsigned drawn = 0, differing = 0, magenta = 0, decoy = 0;
    for (unsigned y = 0; y < unsigned(H); ++y)
        for (unsigned x = 0; x < unsigned(W / 2); ++x)
        {
            const ColorRGBA a = shot->GetPixel(x, y), b = shot->GetPixel(x + W / 2, y);
            if (isClear(a) && isClear(b))
                continue;
            ++drawn;
            differing += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 4;
            magenta += b.r > 200 && b.g < 60 && b.b > 200;
            decoy += b.b > 240 && b.r < 30 && b.g < 30;
        }
    EXPECT_GT(drawn, 2000u) << "the sprites were drawn";
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(magenta, 0u) << "a neighbour in the atlas bled into the sprite";
    EXPECT_EQ(decoy, 0u) << "the loose picture was drawn instead of the atlas entry";
}
