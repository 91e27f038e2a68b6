/*
 * Starts the recording core test services once for the whole test binary through a gtest global
 * environment, and stops them after the last test. Log() reads the recording log kept by that
 * environment. GfxFixture builds each test's state in a fixed order: a 64-pixel offscreen host
 * window, then a resource manager published through GResourceManager, then a GL driver with a
 * pixel orthographic projection. TearDown undoes this in reverse, releasing the fixture's textures
 * while the driver still exists.
 */
#include "RenderTestSupport.h"

#include "resources/Image.h"
#include "resources/Texture.h"
#include "tests/support/CoreTestServices.h"

namespace RenderTest
{
namespace
{
// Points at the recording log only between the environment's SetUp and TearDown, so Log() may be
// called only while tests run.
CRecordingLog* s_Log = nullptr;

class CRenderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { s_Log = &StartRecordingCoreTestServices(); }
    void TearDown() override
    {
        StopCoreTestServices();
        s_Log = nullptr;
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new CRenderEnvironment);
}

CRecordingLog& Log() { return *s_Log; }

void GfxFixture::SetUp()
{
    Log().Clear();
    m_Host = CreateTestHost(Size, Size, true);
    // A skip here returns before any resource manager or driver exists, and TearDown still copes
    // because every reset and the m_Host check accept that state.
    if (m_Host->CreateWindow({0, 0, Size, Size}) != EHostCreate::Ok || !m_Host->HasPixels())
        GTEST_SKIP() << "no offscreen OpenGL context on this machine; the driver tests need one";
    m_Resources = std::make_unique<CResourceManager>();
    GResourceManager = m_Resources.get();
    m_Driver = std::make_unique<CGfxDriverGL>();
    m_Driver->Initialize(&HostLookup, m_Host.get());
    m_Driver->SetViewport(0, 0, Size, Size);
    // Maps pixel x to 2x/64 - 1 in clip space, so 0 goes to -1, 32 to 0 and 64 to 1, and y the
    // same way, which puts the origin at the bottom left.
    const Matrix ortho(2.0f / Size, 0, 0, 0, 0, 2.0f / Size, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1);
    m_Driver->SetProjectionMatrix(&ortho);
}

void GfxFixture::TearDown()
{
    // Runs before the driver is reset, because DestroyTexture asks the driver to release a texture
    // only while m_Driver is still set.
    for (CTexture* texture : m_Textures)
        DestroyTexture(texture);
    m_Textures.clear();
    m_Resources.reset();
    GResourceManager = nullptr;
    // Comes after every texture's Destroy, so the objects destroyed here are released within this
    // test.
    CObject::ReleaseDestroyedObjects();
    m_Driver.reset();
    if (m_Host)
        m_Host->DestroyWindow();
    m_Host.reset();
}

void GfxFixture::DrawQuad(float x0, float y0, float x1, float y1)
{
    // Strip order with texture coordinates from the bottom-left corner.
    const float vertices[12] = {x0, y0, 0, x1, y0, 0, x0, y1, 0, x1, y1, 0};
    const float texCoords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    std::copy(vertices, vertices + 12, m_Vertices);
    std::copy(texCoords, texCoords + 8, m_TexCoords);
    // Three floats per vertex and two per texture coordinate, with stride 0; the four strip
    // vertices form two triangles.
    m_Driver->SetVerticesData(3, Gfx::Float, 0, m_Vertices);
    m_Driver->TextureUnit_SetTexCoordsData(0, 2, Gfx::Float, 0, m_TexCoords);
    m_Driver->DrawArrays(Gfx::TriangleStrip, 0, 4);
}

RGB GfxFixture::ReadPixel(int x, int y)
{
    unsigned char pixel[4] = {};
    // Reads one RGBA byte pixel; the alpha channel is dropped.
    m_Driver->ReadPixels(x, y, 1, 1, Gfx::RGBA, Gfx::UnsignedByte, pixel);
    return {pixel[0], pixel[1], pixel[2]};
}

CTexture* GfxFixture::MakeTexture(unsigned width, unsigned height, const ColorRGBA& color, unsigned loadFlags)
{
    Image image;
    EXPECT_TRUE(image.Create(width, height, 4));
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            image.SetPixel(x, y, color);
    CTexture* texture = CObject::CreateObject<CTexture>();
    texture->SetLoadFlags(loadFlags);
    EXPECT_EQ(&TextureDevice(), m_Driver.get());
    EXPECT_TRUE(TextureDevice().Upload(texture, &image));
    // TearDown destroys every texture in this list.
    m_Textures.push_back(texture);
    return texture;
}

void GfxFixture::DestroyTexture(CTexture* texture)
{
    if (m_Driver)
        m_Driver->Texture_Release(texture);
    texture->Destroy();
}

std::string GfxFixture::Describe(const RGB& pixel)
{
    // A pixel of 255, 0, 255 prints as "(255, 0, 255)".
    return "(" + std::to_string(pixel.r) + ", " + std::to_string(pixel.g) + ", " + std::to_string(pixel.b) + ")";
}
}
