// Render objects: their look under fades and render targets, their vertex formats and primitives.
#include "RenderTestSupport.h"

#include "render/RenderObject.h"
#include "render/RenderObjectSetup.h"
#include "render/RenderTables.h"
#include "resources/Image.h"
#include "resources/Texture.h"

#include <cstring>

using namespace RenderTest;

// Each case fixes one rule of ResolveRenderLook. Unfaded white keeps its mode and reports no
// colour. Any fade or tint turns an opaque mode into alpha. Alpha and solid colour scale only
// alpha, so 0.8 x 0.5 = 0.4. Premultiplied scales every channel, giving red 0.5 and alpha 0.4.
// Additive scales only the colour channels, giving red 0.5 with alpha left at 0.8.
TEST(RenderLook, FadesAndColoursFollowTheBlendMode)
{
    const Color white(1, 1, 1, 1);
    const Color red(1, 0, 0, 0.8f);
    const Color grey(0.75f, 0.75f, 0.75f, 1);
    // One row of the table: input colour, fade `o`, blend mode and render-target flag, then the
    // expected colour flag, mode and colour.
    struct Case
    {
        const char* what;
        Color color;
        float o;
        unsigned mode;
        bool toTarget;
        bool hasColor;
        unsigned expectedMode;
        Color expected;
    };
    const Case cases[] = {
        {"white, unfaded", white, 1.0f, BM_Disabled, false, false, BM_Disabled, white},
        {"opaque faded becomes alpha", white, 0.5f, BM_Disabled, false, true, BM_Alpha, {1, 1, 1, 0.5f}},
        {"opaque coloured becomes alpha", red, 1.0f, BM_Disabled, false, true, BM_Alpha, red},
        {"alpha fades alpha", red, 0.5f, BM_Alpha, false, true, BM_Alpha, {1, 0, 0, 0.4f}},
        {"solid colour fades alpha", red, 0.5f, BM_SolidColor, false, true, BM_SolidColor, {1, 0, 0, 0.4f}},
        {"premultiplied fades all", red, 0.5f, BM_AlphaPremultiplied, false, true, BM_AlphaPremultiplied,
         {0.5f, 0, 0, 0.4f}},
        {"additive fades colour", red, 0.5f, BM_Add, false, true, BM_Add, {0.5f, 0, 0, 0.8f}},
        {"render target silhouette", red, 0.5f, BM_Add, true, true, BM_SolidColor, {0.75f, 0.75f, 0.75f, 0.5f}},
        {"render target, white", white, 1.0f, BM_Disabled, true, true, BM_SolidColor, grey},
    };
    for (const Case& c : cases)
    {
        // The last argument, grey, is the colour that render-target draws take in the last two
        // cases.
        const RenderLook look = ResolveRenderLook(c.color, c.o, c.mode, c.toTarget, grey);
        EXPECT_EQ(look.m_HasColor, c.hasColor) << c.what;
        EXPECT_EQ(look.m_BlendMode, c.expectedMode) << c.what;
        EXPECT_FLOAT_EQ(look.m_Color.r, c.expected.r) << c.what;
        EXPECT_FLOAT_EQ(look.m_Color.g, c.expected.g) << c.what;
        EXPECT_FLOAT_EQ(look.m_Color.b, c.expected.b) << c.what;
        EXPECT_FLOAT_EQ(look.m_Color.a, c.expected.a) << c.what;
    }
}

namespace
{
// Draws single render objects on the fixture's driver and builds raw vertex buffers for them byte
// by byte.
class RenderObjectDrawTest : public GfxFixture
{
protected:
    // Clears to black, draws `object` with its vertex colours or white, and reads the pixel.
    RGB Draw(const RenderObject& object, int x, int y, unsigned* triangles = nullptr)
    {
        m_Driver->Clear(Gfx::ColorBufferBit, Color(0, 0, 0, 1));
        m_Driver->SetBlendingMode(BM_Alpha);
        m_Driver->SetColor(Color(1, 1, 1, 1));
        // Drawing is only attempted after the bind succeeds; a failed bind fails the test here
        // rather than producing a black pixel that looks like "outside".
        EXPECT_TRUE(BindRenderObjectData(*m_Driver, object, false));
        const unsigned drawn = DrawRenderObject(*m_Driver, object);
        if (triangles)
            *triangles = drawn;
        const RGB pixel = ReadPixel(x, y);
        // Restoring driver state after each read makes every Draw start from the same blend mode
        // and colour, whatever the object changed.
        m_Driver->ResetState();
        return pixel;
    }
    // Copies the bytes of `value` to any offset, so fields can sit at unaligned positions inside a
    // vertex without casting the buffer.
    template <class T>
    static void Put(std::vector<unsigned char>& data, size_t offset, T value)
    {
        std::memcpy(data.data() + offset, &value, sizeof(T));
    }
};
}

// Checks that vertex formats 2 and 5 read their fields at the right offsets, by drawing each and
// reading pixels inside and outside.
TEST_F(RenderObjectDrawTest, InterleavedFormatsPlaceColoursAndCoordinates)
{
    // Format 2: 2 floats and colour bytes at 8, a strip over the left half.
    std::vector<unsigned char> data(4 * 12);
    const float corners[4][2] = {{0, 0}, {32, 0}, {0, 64}, {32, 64}};
    for (int i = 0; i < 4; ++i)
    {
        Put(data, i * 12, corners[i][0]);
        Put(data, i * 12 + 4, corners[i][1]);
        Put(data, i * 12 + 8, ColorRGBA(0, 255, 0, 255));
    }
    RenderObject object;
    object.m_VertexFormat = 2;
    object.m_Vertices = data.data();
    object.m_Primitive = RenderObject::RP_TriangleStrip;
    object.m_Count = 4;
    unsigned triangles = 0;
    const RGB inside = Draw(object, 10, 10, &triangles);
    EXPECT_EQ(inside.g, 255) << Describe(inside);
    EXPECT_EQ(inside.r, 0);
    // A strip of 4 vertices yields 4 - 2 = 2 triangles.
    EXPECT_EQ(triangles, 2u);
    EXPECT_EQ(Draw(object, 50, 10).g, 0) << "outside";

    // Format 5: short positions and short texture coordinates in 1/2048 units, on a red/blue texture.
    Image image;
    // A 2 x 1 image, left texel red and right texel blue, clamped so that coordinates at the edges
    // do not wrap to the other texel.
    ASSERT_TRUE(image.Create(2, 1, 4));
    image.SetPixel(0, 0, {255, 0, 0, 255});
    image.SetPixel(1, 0, {0, 0, 255, 255});
    CTexture* texture = CObject::CreateObject<CTexture>();
    texture->SetLoadFlags(CTexture::TLF_Clamp);
    m_Textures.push_back(texture);
    ASSERT_TRUE(TextureDevice().Upload(texture, &image));
    std::vector<unsigned char> shorts(4 * 8);
    // Each row is x, y, u, v. A value of 2048 stands for texture coordinate 1.0, so u runs 0..1
    // across the 64 pixels and x = 8 samples the left texel while x = 56 samples the right one.
    const int16_t quad[4][4] = {{0, 0, 0, 0}, {64, 0, 2048, 0}, {0, 64, 0, 2048}, {64, 64, 2048, 2048}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            Put(shorts, i * 8 + k * 2, quad[i][k]);
    RenderObject sprite;
    sprite.m_VertexFormat = 5;
    sprite.m_Vertices = shorts.data();
    sprite.m_Texture = texture;
    sprite.m_Primitive = RenderObject::RP_TriangleStrip;
    sprite.m_Count = 4;
    EXPECT_EQ(Draw(sprite, 8, 32).r, 255) << "left texel: coordinates scaled by the shared matrix";
    EXPECT_EQ(Draw(sprite, 56, 32).b, 255) << "right texel";
}

// Format 10 with no index array of its own draws two quads of four vertices each through the
// shared index table. Here m_Count is the number of triangles, 4.
TEST_F(RenderObjectDrawTest, FormatTenIndexedThroughTheSharedTable)
{
    // Two quads of the batch format (3 floats, 2 floats, colour) with no index array of their own.
    std::vector<unsigned char> data(8 * 24);
    const float corners[8][2] = {{0, 0}, {16, 0}, {0, 16}, {16, 16}, {40, 40}, {56, 40}, {40, 56}, {56, 56}};
    for (int i = 0; i < 8; ++i)
    {
        Put(data, i * 24, corners[i][0]);
        Put(data, i * 24 + 4, corners[i][1]);
        Put(data, i * 24 + 8, 0.0f);
        Put(data, i * 24 + 20, ColorRGBA(255, 255, 0, 255));
    }
    RenderObject object;
    object.m_VertexFormat = 10;
    object.m_Vertices = data.data();
    object.m_Primitive = RenderObject::RP_Triangles;
    object.m_Count = 4;
    unsigned triangles = 0;
    EXPECT_EQ(Draw(object, 48, 48, &triangles).r, 255);
    EXPECT_EQ(triangles, 4u);
    EXPECT_EQ(Draw(object, 30, 30).r, 0) << "between the quads";

    // More triangles than the indices hold: only what they hold.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    object.m_Indices = indices;
    object.m_IndexCount = 6;
    EXPECT_EQ(Draw(object, 48, 48, &triangles).r, 0) << "the second quad is not drawn";
    EXPECT_EQ(triangles, 2u);
    EXPECT_TRUE(Log().Contains("but 6 indices"));
}

// Each rejected input is checked separately: an unknown format, null vertex data, a fan whose
// texture has no GL name, and an unknown primitive. Each case either fails to bind or draws 0
// triangles, and the unknown values are named in the log.
TEST_F(RenderObjectDrawTest, BadFormatsAndFansWithoutTexturesAreSkipped)
{
    static const float vertices[12] = {0, 0, 0, 64, 0, 0, 0, 64, 0, 64, 64, 0};
    RenderObject object;
    object.m_VertexFormat = 42;
    object.m_Vertices = vertices;
    EXPECT_FALSE(BindRenderObjectData(*m_Driver, object, false));
    EXPECT_TRUE(Log().Contains("vertex format 42"));
    object.m_VertexFormat = 3;
    object.m_Vertices = nullptr;
    EXPECT_FALSE(BindRenderObjectData(*m_Driver, object, false)) << "no data";

    CTexture* pending = CObject::CreateObject<CTexture>(); // no GL name yet
    m_Textures.push_back(pending);
    object.m_VertexFormat = 0;
    object.m_Vertices = vertices;
    object.m_Primitive = RenderObject::RP_TriangleFan;
    object.m_Count = 4;
    object.m_Texture = pending;
    // The fan is refused because of its texture: the format and data are otherwise valid.
    EXPECT_EQ(DrawRenderObject(*m_Driver, object), 0u);
    object.m_Primitive = 99;
    EXPECT_EQ(DrawRenderObject(*m_Driver, object), 0u);
    EXPECT_TRUE(Log().Contains("primitive 99"));
}

// SetupRenderObject applies the fade to a textured object whose vertex colours are red. Over black
// the read red channel is 255 x the effective fade, with a tolerance of 3.
TEST_F(RenderObjectDrawTest, FadedObjectsWithVertexColoursFadeThroughTheSecondUnit)
{
    CTexture* white = MakeTexture(2, 2, {255, 255, 255, 255});
    // Format 6: 2 floats, 2 float coordinates at 8, colour at 16; red vertices over the whole screen.
    std::vector<unsigned char> data(4 * 20);
    const float corners[4][2] = {{0, 0}, {64, 0}, {0, 64}, {64, 64}};
    for (int i = 0; i < 4; ++i)
    {
        Put(data, i * 20, corners[i][0]);
        Put(data, i * 20 + 4, corners[i][1]);
        Put(data, i * 20 + 8, corners[i][0] / 64);
        Put(data, i * 20 + 12, corners[i][1] / 64);
        Put(data, i * 20 + 16, ColorRGBA(255, 0, 0, 255));
    }
    RenderObject object;
    object.m_VertexFormat = 6;
    object.m_Vertices = data.data();
    object.m_Texture = white;
    object.m_Primitive = RenderObject::RP_TriangleStrip;
    object.m_Count = 4;
    struct Case
    {
        int mode;
        float transparency;
        int red; // over black
    };
    // Expected red values: 255 x 0.5 ≈ 128 for faded alpha, and 255 x 0.25 ≈ 64 for additive with
    // its colour scaled. Disabled faded to 0.5 behaves like alpha and also reads 128.
    const Case cases[] = {
        {BM_Alpha, 1.0f, 255},
        {BM_Alpha, 0.5f, 128}, // alpha faded
        {BM_Add, 0.25f, 64},   // colour scaled
        {BM_Disabled, 0.5f, 128},
    };
    for (const Case& c : cases)
    {
        object.m_BlendMode = c.mode;
        m_Driver->Clear(Gfx::ColorBufferBit, Color(0, 0, 0, 1));
        ASSERT_TRUE(SetupRenderObject(*m_Driver, object, c.transparency, false, Color(1, 1, 1, 1)));
        DrawRenderObject(*m_Driver, object);
        const RGB pixel = ReadPixel(32, 32);
        EXPECT_NEAR(pixel.r, c.red, 3) << "mode " << c.mode << " faded to " << c.transparency << ": "
                                       << Describe(pixel);
        m_Driver->ResetState();
    }

    // Into a render target every object becomes a silhouette of the target colour.
    object.m_BlendMode = BM_Add;
    m_Driver->Clear(Gfx::ColorBufferBit, Color(0, 0, 0, 1));
    // The target colour is blue. Even in additive mode the red vertices are replaced by it, so
    // blue reads 255 and red reads 0.
    ASSERT_TRUE(SetupRenderObject(*m_Driver, object, 1.0f, true, Color(0, 0, 1, 1)));
    DrawRenderObject(*m_Driver, object);
    const RGB silhouette = ReadPixel(32, 32);
    EXPECT_EQ(silhouette.b, 255) << Describe(silhouette);
    EXPECT_EQ(silhouette.r, 0) << Describe(silhouette);
}
