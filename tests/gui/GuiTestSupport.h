#pragma once
// Shared by the GUI tests: the services environment, a world over a private data folder with a file
// and resource manager and the font services installed, and font makers: a hand-made baked font with
// round metrics (every letter 8 x 10 texels, advance 10, space advance 5, line height 20) and a real
// face file copied from a Debian font package.
#include "files/FileManager.h"
#include "gui/FontManager.h"
#include "resources/ResourceManager.h"
#include "scene/Game.h"
#include "scene/Input.h"
#include "tests/support/FakeRenderServices.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class CFontResource;
class CTextNode;

namespace GuiTest
{
// The hand-made font's key and metrics.
inline const std::string FontKey = "grid.10.0.0.0";
constexpr int Advance = 10, SpaceAdvance = 5, GlyphWidth = 8, GlyphHeight = 10, LineHeight = 20, YOffset = 2;
// A face file any machine with the project's packages has.
inline const std::string FacePath = "/usr/share/fonts/truetype/andika/Andika-Regular.ttf";
} // namespace GuiTest

class GuiFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void Tick(float dt) { RunFrame(*m_Game, dt); }
    std::string DataPath(const std::string& relative) const { return m_Files->GetDataDirectory() + relative; }
    void WriteData(const std::string& relative, const std::string& bytes);
    // "definitions/fonts/<key>.dat" and "textures/fonts/<key>.png" of the hand-made font. `withQuestion`
    // false leaves "?" out.
    void WriteGridFont(const std::string& key = GuiTest::FontKey, bool withQuestion = true);
    // "fonts/<face>.fnt" from GuiTest::FacePath.
    void WriteFace(const std::string& face);
    CFontResource* Font(const std::string& key);
    // A text node in the GUI pass at `position`, using the hand-made font, added to the world.
    CTextNode* AddText(const std::string& text, const Vector3& position = Vector3());

    CTempFolder m_Folder{"vesk_gui"};
    CFakeRenderServices m_Render;
    CLogCapture m_Log;
    std::unique_ptr<CFileManager> m_Files;
    std::unique_ptr<CResourceManager> m_Resources;
    std::unique_ptr<CFontManager> m_Fonts;
    std::unique_ptr<CGame> m_Game;
};

// The same world playing, driven by pointer events through the real input queue, one frame per event.
class PointerFixture : public GuiFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    void Step(int frames = 1);
    void Press(const Vector3& position);
    void Move(const Vector3& delta);
    void Release();
    // A drag whose moves are old by the release, so it ends without a flick.
    void SlowDrag(const Vector3& from, const Vector3& by);

    std::unique_ptr<CInput> m_Input;
};
