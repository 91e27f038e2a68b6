#pragma once
// Shared by the render tests: the services (names, log, registry) for the whole binary, and a fixture
// with an offscreen GL context, an initialised driver and helpers that draw quads and read pixels back.
#include "render/GfxDriver.h"
#include "resources/ResourceManager.h"
#include "tests/support/FakeSystemServices.h"
#include "tests/support/RecordingLog.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace RenderTest
{
// The binary's log records every line.
CRecordingLog& Log();

struct RGB
{
    int r = 0, g = 0, b = 0;
};

// An offscreen context of Size x Size pixels with an orthographic projection in pixels (origin at the
// bottom left). Skips the test when the machine cannot make the context.
class GfxFixture : public ::testing::Test
{
protected:
    static constexpr int Size = 64;

    void SetUp() override;
    void TearDown() override;

    // A quad over [x0, x1) x [y0, y1) with the whole texture (or none) in the current state.
    void DrawQuad(float x0, float y0, float x1, float y1);
    RGB ReadPixel(int x, int y);
    // A texture of one colour, made through the texture-device seam.
    CTexture* MakeTexture(unsigned width, unsigned height, const ColorRGBA& color, unsigned loadFlags = 0);
    void DestroyTexture(CTexture* texture);
    // Names the state that a failing pixel check was drawn with.
    static std::string Describe(const RGB& pixel);

    std::unique_ptr<IHeadlessHost> m_Host;
    std::unique_ptr<CGfxDriverGL> m_Driver;
    std::unique_ptr<CResourceManager> m_Resources;
    std::vector<CTexture*> m_Textures;

private:
    float m_Vertices[12] = {};
    float m_TexCoords[8] = {};
};

}
