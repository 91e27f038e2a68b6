// The whole engine drawing sprites: a scene built under the world's root on a headless host with an
// offscreen GL context, ticked by the system with a fake clock and checked in the screenshot it writes.
#include "app/Configuration.h"
#include "app/System.h"
#include "host/host.h"
#include "core/ErrorSystem.h"
#include "core/Log.h"
#include "drawables/AnimatedSpriteNode.h"
#include "drawables/MotionResource.h"
#include "drawables/MotionSpriteNode.h"
#include "drawables/SpriteDeformerGrid.h"
#include "drawables/SpriteNode.h"
#include "files/FileManager.h"
#include "files/MemoryWriter.h"
#include "render/Camera.h"
#include "render/Renderer.h"
#include "resources/Image.h"
#include "scene/GameWithInput.h"
#include "scene/World.h"
#include "tests/support/QuietLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct RGB
{
    int r = 0, g = 0, b = 0;
};

const ColorRGBA Red(255, 0, 0), Green(0, 255, 0), Blue(0, 0, 255), Yellow(255, 255, 0), White(255, 255, 255),
    Magenta(255, 0, 255), Cyan(0, 255, 255);
// The clear colour: a grey, so that blending over "nothing" is told apart from not drawing.
const RGB Clear = {64, 64, 64};

// Offscreen context pixels: colours checked on RGB only (Xvfb frame buffers carry no alpha).
constexpr int Tolerance = 3;

// Half the reference size: one window pixel is two reference units in the 2D passes.
constexpr int W = 512, H = 384;

class SpritePictureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_Folder.Root() / "data");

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
        m_System->Initialize();
        GRenderer->SetViewportLayout(1024.0f, 768.0f, 0, 0, W, H);
        new CGameWithInput;
        GWorld->m_ClearColor = Color(64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1.0f);
    }

    void TearDown() override
    {
        delete m_System;
        m_Host.reset();
        delete GLog;
        GLog = nullptr;
    }

    // --- Data ---------------------------------------------------------------------------------------

    void WriteFile(const std::string& relative, const std::string& bytes) { m_Folder.Write("data/" + relative, bytes); }

    // Quarters of the picture in four colours, so that every mirroring shows.
    void WriteQuartersPng(const std::string& name, unsigned size)
    {
        Image image;
        ASSERT_TRUE(image.Create(size, size, 4));
        for (unsigned y = 0; y < size; ++y)
            for (unsigned x = 0; x < size; ++x)
            {
                const bool right = x >= size / 2, bottom = y >= size / 2;
                image.SetPixel(x, y, bottom ? (right ? Yellow : Green) : (right ? Blue : Red));
            }
        const std::string path = m_Folder.Path("data/textures/" + name + ".png");
        std::filesystem::create_directories(m_Folder.Root() / "data/textures");
        ASSERT_TRUE(image.Save(path.c_str())) << name;
    }

    void WriteSolidPng(const std::string& name, unsigned size, const ColorRGBA& color)
    {
        Image image;
        ASSERT_TRUE(image.Create(size, size, 4));
        for (unsigned y = 0; y < size; ++y)
            for (unsigned x = 0; x < size; ++x)
                image.SetPixel(x, y, color);
        const std::string path = m_Folder.Path("data/textures/" + name + ".png");
        std::filesystem::create_directories(m_Folder.Root() / "data/textures");
        ASSERT_TRUE(image.Save(path.c_str())) << name;
    }

    // A 64 x 64 motion over "quarters" at two frames a second: frame 0 the whole picture, frame 1 only
    // the inside of its yellow quarter.
    std::string MotionBytes()
    {
        CMotionResource* motion = CObject::CreateObject<CMotionResource>();
        motion->m_TextureName = "quarters";
        motion->m_Width = motion->m_Height = 64.0f;
        motion->m_Fps = 2;
        motion->m_Divisor = 30;
        motion->m_WorldScale = 1.0f;
        // Format 5: 16-bit position (1/30 units, y down) and 16-bit texture coordinates (1/2048, v up, as
        // the rig baker writes them), in the shared quad index order (0, 1, 2, 2, 1, 3).
        auto quad = [&](int16_t uLeft, int16_t vTop, int16_t uRight, int16_t vBottom) {
            const int16_t e = 64 * 30;
            const int16_t vertices[4][4] = {
                {0, 0, uLeft, vTop}, {e, 0, uRight, vTop}, {0, e, uLeft, vBottom}, {e, e, uRight, vBottom}};
            CMotionResource::SPiece piece;
            piece.m_Kind = 0;
            piece.m_Offset = uint32_t(motion->m_VertexData.size());
            piece.m_IndexCount = 6;
            const auto* bytes = reinterpret_cast<const uint8_t*>(vertices);
            motion->m_VertexData.insert(motion->m_VertexData.end(), bytes, bytes + sizeof(vertices));
            motion->m_Pieces.push_back(piece);
        };
        quad(0, 2048, 2048, 0);
        quad(1280, 768, 2048, 0); // texels 10..15 both ways: clear of the filtered quarter border
        motion->m_Animations.push_back({"idle", {(1u << 16) | 0u, (1u << 16) | 1u}});
        CMemoryWriter writer;
        EXPECT_TRUE(motion->OnSerialize(writer));
        std::string bytes(static_cast<const char*>(writer.GetData()), writer.GetSize());
        motion->Destroy();
        return bytes;
    }

    void WriteData()
    {
        WriteQuartersPng("quarters", 16);
        WriteSolidPng("white", 16, White);
        WriteSolidPng("blink1", 32, Magenta);
        WriteSolidPng("blink2", 32, Cyan);
        WriteFile("definitions/blink.aspr", "<anim name=\"blink\" fps=\"2\" frames=\"2\" images=\"blink%d\"/>");
        WriteFile("definitions/wave.mspr", MotionBytes());
    }

    // --- Scene --------------------------------------------------------------------------------------

    template <class T = CSpriteNode>
    T* Sprite(const char* name, const char* texture, unsigned short pass, const Vector3& position)
    {
        T* sprite = CObject::CreateObject<T>();
        sprite->m_Name = CName(name);
        sprite->m_Texture = texture;
        sprite->m_RenderPasses = pass;
        sprite->m_AnchorPoint = Vector2(0, 0);
        sprite->m_Size = Vector2(128, 128);
        sprite->CreateTransform()->SetPosition(position);
        GWorld->AddNodeToRoot(sprite);
        return sprite;
    }

    // Reference units (1024 x 768) in the 2D passes; the window shows them at half size.
    void BuildScene()
    {
        // Row 1: the picture as it is, mirrored left to right, upside down, and tinted.
        Sprite("Plain", "quarters", RPASS_GUI_2D, Vector3(64, 64, 0));
        CSpriteNode* mirrored = Sprite("Mirrored", "quarters", RPASS_GUI_2D, Vector3(384, 128, 0));
        mirrored->m_AnchorPoint = Vector2(0.5f, 0.5f);
        mirrored->GetTransform()->SetScale(Vector3(-1, 1, 1));
        CSpriteNode* upsideDown = Sprite("UpsideDown", "quarters", RPASS_GUI_2D, Vector3(640, 128, 0));
        upsideDown->m_AnchorPoint = Vector2(0.5f, 0.5f);
        upsideDown->GetTransform()->SetScale(Vector3(1, -1, 1));
        Sprite("Tinted", "white", RPASS_GUI_2D, Vector3(832, 64, 0))->m_Color = Color(1.0f, 0.5f, 0.25f, 1.0f);

        // Row 2: half-transparent white over a blue sprite of the background pass and over the clear
        // colour; additive over an opaque red sprite of the same pass (a layer above it); the grid.
        Sprite("Back", "", RPASS_BACK_2D, Vector3(64, 224, 0))->m_Color = Color(0, 0, 1, 1);
        CSpriteNode* glass = Sprite("Glass", "", RPASS_GUI_2D, Vector3(128, 224, 0));
        glass->m_Color = Color(1, 1, 1, 0.5f);
        glass->m_BlendMode = BM_Alpha;
        Sprite("Under", "", RPASS_GUI_2D, Vector3(320, 224, 0))->m_Color = Color(1, 0, 0, 1);
        CSpriteNode* glow = Sprite("Glow", "white", RPASS_GUI_2D, Vector3(384, 224, 0));
        glow->m_Color = Color(0.0f, 0.5f, 1.0f, 1.0f);
        glow->m_BlendMode = BM_Add;
        glow->SetLayer(1);
        CSpriteNode* waved = Sprite("Waved", "quarters", RPASS_GUI_2D, Vector3(576, 224, 0));
        auto* grid = CObject::CreateObject<CSpriteDeformerGrid>();
        grid->m_Cols = grid->m_Rows = 4;
        grid->m_DeformationLevel = 0.0f;
        waved->AddChild(grid);

        // The animation's frames are 32 texels; the transform doubles them.
        auto* blink = CObject::CreateObject<CAnimatedSpriteNode>();
        blink->m_Name = CName("Blink");
        blink->m_RenderPasses = RPASS_GUI_2D;
        blink->m_Definition = "blink";
        blink->m_Animation = "blink";
        blink->CreateTransform()->SetPosition(Vector3(768, 224, 0));
        blink->GetTransform()->SetScale(Vector3(2, 2, 1));
        GWorld->AddNodeToRoot(blink);

        // Row 3: the motion sprite at twice its 64 units.
        auto* wave = CObject::CreateObject<CMotionSpriteNode>();
        wave->m_Name = CName("Wave");
        wave->m_RenderPasses = RPASS_GUI_2D;
        wave->m_MotionSprite = CName("wave");
        wave->m_Animation = "idle";
        wave->m_Size = Vector2(2, 2);
        wave->CreateTransform()->SetPosition(Vector3(64, 448, 0));
        GWorld->AddNodeToRoot(wave);

        // A unit quad at the origin of the camera pass, centred by the default anchor.
        CSpriteNode* world = Sprite("World", "quarters", RPASS_MAIN_3D, Vector3(0, 0, 0));
        world->m_AnchorPoint = Vector2(0.5f, 0.5f);
        world->m_Size = Vector2(1, 1);

        // The world's camera sits at (0, 0, -15) until a scene file places it; this scene is built by hand.
        CCamera* camera = Cast<CCamera>(GWorld->GetDefaultCamera());
        ASSERT_NE(camera, nullptr);
        camera->SetPosition(Vector3(0, 0, 15));

        GWorld->InitializeNodes();
        m_System->StartGame();
    }

    void Tick(int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            m_Now += 1.0 / 30.0;
            m_System->OnTick();
        }
    }

    // The last frame through the renderer's screenshot path, read back from the PNG it wrote.
    std::unique_ptr<Image> Shoot(const std::string& name)
    {
        const std::string path = m_Folder.Path("shots/" + name + ".png");
        GRenderer->SaveScreenshot(path);
        EXPECT_EQ(GRenderer->SaveScreenshotsToDisc(), 1u);
        auto image = std::make_unique<Image>();
        EXPECT_TRUE(image->Load(path.c_str())) << path;
        EXPECT_EQ(image->GetWidth(), unsigned(W));
        EXPECT_EQ(image->GetHeight(), unsigned(H));
        return image;
    }

    struct Probe
    {
        int x, y; // window pixels, origin top-left
        RGB expected;
        const char* what;
    };

    static void ExpectPixels(const Image& image, const std::vector<Probe>& probes)
    {
        for (const Probe& p : probes)
        {
            if (unsigned(p.x) >= image.GetWidth() || unsigned(p.y) >= image.GetHeight())
            {
                ADD_FAILURE() << p.what << ": no pixel (" << p.x << ", " << p.y << ")";
                continue;
            }
            const ColorRGBA got = image.GetPixel(unsigned(p.x), unsigned(p.y));
            const bool near = std::abs(got.r - p.expected.r) <= Tolerance &&
                              std::abs(got.g - p.expected.g) <= Tolerance &&
                              std::abs(got.b - p.expected.b) <= Tolerance;
            EXPECT_TRUE(near) << p.what << " at (" << p.x << ", " << p.y << "): got (" << int(got.r) << ", "
                              << int(got.g) << ", " << int(got.b) << "), expected (" << p.expected.r << ", "
                              << p.expected.g << ", " << p.expected.b << ")";
        }
    }

    CTempFolder m_Folder{"skeinly_pictures"};
    std::unique_ptr<IHeadlessHost> m_Host;
    CSystem* m_System = nullptr;
    double m_Now = 100.0;
};

constexpr RGB R = {255, 0, 0}, G = {0, 255, 0}, B = {0, 0, 255}, Y = {255, 255, 0};

TEST_F(SpritePictureTest, SpritesLandWhereTheirTransformsPutThem)
{
    BuildScene();
    Tick(3);
    const auto shot = Shoot("gallery");

    // At 15 units a 60 degree lens sees 2 x tan(30) x 15 = 17.3 units over 384 pixels: 22.2 per unit.
    const int cx = W / 2, cy = H / 2;
    ExpectPixels(*shot, {
        // 128 reference units from (64, 64): pixels 32..95, quarters 32 pixels each.
        {48, 48, R, "plain: top left"},
        {80, 48, B, "plain: top right"},
        {48, 80, G, "plain: bottom left"},
        {80, 80, Y, "plain: bottom right"},
        {32, 40, R, "plain: first column"},
        {31, 40, Clear, "plain: left of it"},
        {40, 32, R, "plain: first row"},
        {40, 31, Clear, "plain: above it"},
        {95, 88, Y, "plain: last column"},
        {96, 88, Clear, "plain: right of it"},
        {88, 95, Y, "plain: last row"},
        {88, 96, Clear, "plain: below it"},
        // Centred on (384, 128): pixels 160..223 x 32..95, whatever the sign of the scale.
        {176, 48, B, "mirrored: top left shows the right"},
        {208, 48, R, "mirrored: top right shows the left"},
        {176, 80, Y, "mirrored: bottom left"},
        {208, 80, G, "mirrored: bottom right"},
        {160, 40, B, "mirrored: first column"},
        {159, 40, Clear, "mirrored: left of it"},
        {223, 40, R, "mirrored: last column"},
        {224, 40, Clear, "mirrored: right of it"},
        {304, 48, G, "upside down: top left shows the bottom"},
        {336, 48, Y, "upside down: top right"},
        {304, 80, R, "upside down: bottom left"},
        {336, 80, B, "upside down: bottom right"},
        {304, 32, G, "upside down: first row"},
        {304, 31, Clear, "upside down: above it"},
        {448, 64, {255, 128, 64}, "white tinted by the colour"},
        // Half-transparent white: over blue, then over the clear colour.
        {48, 144, B, "background sprite alone"},
        {80, 144, {128, 128, 255}, "half white over blue"},
        {112, 144, {160, 160, 160}, "half white over the clear colour"},
        // Additive (0, 128, 255) on a layer above red.
        {176, 144, R, "red alone"},
        {208, 144, {255, 128, 255}, "added onto red"},
        {240, 144, {64, 192, 255}, "added onto the clear colour"},
        // A grid without deformation draws the picture unchanged.
        {304, 128, R, "grid: top left"},
        {336, 128, B, "grid: top right"},
        {304, 160, G, "grid: bottom left"},
        {336, 160, Y, "grid: bottom right"},
        {288, 120, R, "grid: first column"},
        {287, 120, Clear, "grid: left of it"},
        {351, 168, Y, "grid: last column"},
        {352, 168, Clear, "grid: right of it"},
        // Camera pass, y up: the unit quad covers about 11 pixels on each side of the centre.
        {cx - 6, cy - 6, R, "world quad: top left"},
        {cx + 6, cy - 6, B, "world quad: top right"},
        {cx - 6, cy + 6, G, "world quad: bottom left"},
        {cx + 6, cy + 6, Y, "world quad: bottom right"},
        {cx - 15, cy, Clear, "world quad: left of it"},
        {cx + 15, cy, Clear, "world quad: right of it"},
        {cx, cy - 15, Clear, "world quad: above it"},
        {cx, cy + 15, Clear, "world quad: below it"},
        // The motion sprite: 64 units at size 2 from (64, 448), pixels 32..95 x 224..287.
        {48, 240, R, "motion: top left"},
        {80, 240, B, "motion: top right"},
        {48, 272, G, "motion: bottom left"},
        {80, 272, Y, "motion: bottom right"},
        {31, 240, Clear, "motion: left of it"},
        {96, 272, Clear, "motion: right of it"},
        {48, 223, Clear, "motion: above it"},
        {48, 288, Clear, "motion: below it"},
    });
}

// Two frames a second: the first shot is 0.1 s in, the second 0.6 s.
TEST_F(SpritePictureTest, AnimationsShowTheirNextFrameAfterEnoughTicks)
{
    BuildScene();
    Tick(3);
    const auto before = Shoot("before");
    Tick(15);
    const auto after = Shoot("after");

    // The animation's 32 texels doubled from (768, 224): pixels 384..415 x 112..143.
    ExpectPixels(*before, {
        {400, 128, {255, 0, 255}, "first frame"},
        {384, 112, {255, 0, 255}, "first frame: top left pixel"},
        {383, 128, Clear, "left of it"},
        {416, 128, Clear, "right of it"},
        {400, 144, Clear, "below it"},
        {80, 240, B, "motion: the whole picture"},
    });
    ExpectPixels(*after, {
        {400, 128, {0, 255, 255}, "second frame"},
        {415, 143, {0, 255, 255}, "second frame: bottom right pixel"},
        {48, 240, Y, "motion: the yellow quarter alone, top left"},
        {80, 272, Y, "motion: the yellow quarter alone, bottom right"},
    });
}
} // namespace
