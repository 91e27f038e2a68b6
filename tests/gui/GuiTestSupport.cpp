/*
 * Shared setup for the GUI tests. A global environment starts the scene test services once for the
 * whole run, names the three test render passes and registers logic classes. GuiFixture gives each
 * test a fresh working folder with its own file, resource and font managers and a game, and it
 * installs the file and resource managers in the GFileManager and GResourceManager globals.
 * TearDown clears those globals again, in the reverse order. WriteGridFont writes a baked font
 * definition and a white texture, so font resources load from files the way they would in the
 * game. PointerFixture adds an input queue and turns each pointer event into one 1/60 s frame.
 */
#include "GuiTestSupport.h"

#include "files/MemoryWriter.h"
#include "gui/FontDefinition.h"
#include "gui/FontResource.h"
#include "gui/FormattedTextNode.h"
#include "gui/TextNode.h"
#include "logic/LogicRegistration.h"
#include "resources/Image.h"
#include "tests/support/SceneTestServices.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// Registered during static initialisation through AddGlobalTestEnvironment. gtest calls SetUp
// before the first test and TearDown after the last.
class CGuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        StartSceneTestServices(5);
        // Gives the TestPass values names in the node render-pass enum.
        CEnum* passes = CNode::GetRenderPassesEnum();
        passes->Add(CName("Back2D"), TestPass::Back2D);
        passes->Add(CName("Main3D"), TestPass::Main3D);
        passes->Add(CName("GUI2D"), TestPass::GUI2D);
        RegisterLogicClasses();
    }
    void TearDown() override
    {
        // The formatted-text cache is released before the services it may rely on are stopped.
        CFormattedTextNode::ReleaseCache();
        StopSceneTestServices();
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new CGuiEnvironment);
} // namespace

void GuiFixture::SetUp()
{
    // The data folder must exist before the file manager is built over it.
    std::filesystem::create_directories(m_Folder.Root() / "data");
    m_Folder.MakeWorkingDirectory();
    m_Files = std::make_unique<CFileManager>("data", m_Folder.Root().string());
    // The globals point into objects this fixture owns, so TearDown must set them back to null.
    GFileManager = m_Files.get();
    m_Resources = std::make_unique<CResourceManager>();
    GResourceManager = m_Resources.get();
    m_Fonts = std::make_unique<CFontManager>();
    m_Game = std::make_unique<CGame>();
}

void GuiFixture::TearDown()
{
    // The game goes first, and destroyed objects are released while fonts, resources and files
    // still exist. The second release frees anything destroyed while the managers were torn down.
    m_Game.reset();
    CObject::ReleaseDestroyedObjects();
    m_Fonts.reset();
    m_Resources.reset();
    GResourceManager = nullptr;
    m_Files.reset();
    GFileManager = nullptr;
    CObject::ReleaseDestroyedObjects();
}

void GuiFixture::WriteData(const std::string& relative, const std::string& bytes)
{
    m_Folder.Write(DataPath(relative), bytes);
}

// Every code from the list below gets the same metrics, whatever the key says, so a key such as
// "grid.12.0.0.0" only names the files.
void GuiFixture::WriteGridFont(const std::string& key, bool withQuestion)
{
    using namespace GuiTest;
    CFontDefinition definition;
    definition.m_LineHeight = LineHeight;
    definition.m_Base = 12;
    definition.m_Size = 10;
    std::string codes = " .*_-";
    for (char c = 'A'; c <= 'Z'; ++c)
        codes += c;
    for (char c = 'a'; c <= 'z'; ++c)
        codes += c;
    for (char c = '0'; c <= '9'; ++c)
        codes += c;
    if (withQuestion)
        codes += '?';
    for (size_t i = 0; i < codes.size(); ++i)
    {
        BMChar glyph;
        glyph.m_Code = uint16_t(codes[i]);
        const bool space = codes[i] == ' ';
        // A space has no size and no offset, only a 5 advance, so it yields an empty quad.
        glyph.m_Width = space ? 0 : GlyphWidth;
        glyph.m_Height = space ? 0 : GlyphHeight;
        glyph.m_YOffset = space ? 0 : YOffset;
        glyph.m_XAdvance = space ? SpaceAdvance : Advance;
        // Each glyph gets its own 8 x 10 cell of a 1024 x 16 texture.
        const float u0 = float(i * 9) / 1024.0f, u1 = float(i * 9 + GlyphWidth) / 1024.0f;
        // Corners in the order top-left, top-right, bottom-left, bottom-right, with v running from
        // 0 to 10/16 of the 16-texel height.
        const float uv[8] = {u0, 0.0f, u1, 0.0f, u0, 10.0f / 16.0f, u1, 10.0f / 16.0f};
        std::copy(std::begin(uv), std::end(uv), glyph.m_UV);
        definition.m_Glyphs.push_back(glyph);
    }
    CMemoryWriter writer;
    // A fatal assertion in a void helper returns only from the helper. The calling test keeps
    // running, but gtest marks it failed.
    ASSERT_TRUE(definition.Write(writer));
    WriteData("definitions/fonts/" + key + ".dat",
              std::string(static_cast<const char*>(writer.GetData()), writer.GetSize()));
    Image image;
    ASSERT_TRUE(image.Create(1024, 16, 4));
    // A plain white texture: the tests check geometry and texture coordinates, not the pixels.
    image.Clear(Color(1.0f, 1.0f, 1.0f, 1.0f));
    const std::string png = DataPath("textures/fonts/" + key + ".png");
    std::filesystem::create_directories(std::filesystem::path(png).parent_path());
    ASSERT_TRUE(image.Save(png.c_str()));
}

void GuiFixture::WriteFace(const std::string& face)
{
    // The face file comes from the machine. If it is absent, the helper fails with the hint and
    // writes nothing.
    std::ifstream in(GuiTest::FacePath, std::ios::binary);
    ASSERT_TRUE(in) << GuiTest::FacePath << " is missing; run scripts/install-deps.sh";
    WriteData("fonts/" + face + ".fnt", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// Looks the font up by its full key, such as "grid.10.0.0.0".
CFontResource* GuiFixture::Font(const std::string& key) { return m_Resources->GetResource<CFontResource>(key); }

CTextNode* GuiFixture::AddText(const std::string& text, const Vector3& position)
{
    auto* node = MakeNodeAt<CTextNode>("Text", position);
    node->m_RenderPasses = TestPass::GUI2D;
    node->m_Font = "grid";
    node->m_Size = 10;
    node->m_Text = text;
    AddToWorld({node});
    return node;
}

void PointerFixture::SetUp()
{
    GuiFixture::SetUp();
    m_Input = std::make_unique<CInput>();
    GInput = m_Input.get();
    // The game is put into play so that frames deliver input to the nodes.
    m_Game->OnPlay(false);
}

void PointerFixture::TearDown()
{
    // The base teardown runs first, and the input global is cleared after the game is gone.
    GuiFixture::TearDown();
    GInput = nullptr;
    m_Input.reset();
}

void PointerFixture::Step(int frames)
{
    // Each frame is a fixed 1/60 s and carries the fixture's input queue.
    for (int i = 0; i < frames; ++i)
        RunFrame(*m_Game, 1.0f / 60.0f, m_Input.get());
}

void PointerFixture::Press(const Vector3& position)
{
    // The position is stored before the press is raised, so the frame sees both agree.
    GInput->m_MousePos = position;
    GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, InputAction::IA_Press, position));
    Step();
}

void PointerFixture::Move(const Vector3& delta)
{
    GInput->m_MousePos += delta;
    // Moves carry the delta, not the new position.
    GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, InputAction::IA_Move, delta));
    Step();
}

void PointerFixture::Release()
{
    // The release is raised at the position the earlier press and moves left.
    GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, InputAction::IA_Release, GInput->m_MousePos));
    Step();
}

void PointerFixture::SlowDrag(const Vector3& from, const Vector3& by)
{
    Press(from);
    Move(by);
    // Thirty frames at 1/60 s put half a second between the last move and the release.
    Step(30);
    Release();
}
