#pragma once
// Shared by the render tests: the services (names, log, registry) for the whole binary, and a fixture
// with an offscreen GL context, an initialised driver and helpers that draw quads and read pixels back.
#include "host/host.h"
#include "core/DebuggerOutput.h"
#include "render/GfxDriver.h"
#include "resources/ResourceManager.h"
#include "scene/WorldServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace RenderTest
{
class CRecordingLog : public CDebuggerOutput
{
public:
    void Write(ELogName, const char* text) override { m_Lines.push_back(text); }
    bool Contains(const std::string& part) const;
    std::vector<std::string> m_Lines;
};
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

// The system seam with a device resolution and software-cursor switch of the test's choosing; installs
// itself for its lifetime.
class CTestSystemServices : public ISystemServices
{
public:
    explicit CTestSystemServices(float width = 1024.0f, float height = 768.0f) : m_Resolution(width, height)
    {
        InstallSystemServices(this);
    }
    ~CTestSystemServices() override { InstallSystemServices(nullptr); }
    Vector2 GetDeviceResolution() override { return m_Resolution; }
    bool IsSoftwareCursor() override { return m_SoftwareCursor; }
    Vector2 m_Resolution;
    bool m_SoftwareCursor = false;
};

// Looks entry points up through the host passed as context.
void* HostLookup(const char* name, void* context);
}
