/*
 * Shared support for the drawable tests. A global environment starts the scene services once,
 * registers the three test render passes and the logic classes, and clears the drawable caches at
 * the end. Each fixture test gets a fresh data folder as its working directory, with its own file
 * manager, resource manager and game; these are published through the global pointers and torn
 * down in reverse order. Helpers write PNG textures, atlas definitions and binary motion-sprite
 * files into that folder, and build sprites and a small gallery of them.
 */
#include "DrawablesTestSupport.h"

#include "drawables/ParticleFXNode.h"
#include "drawables/SprAnimsDef.h"
#include "drawables/TiledMapNode.h"
#include "drawables/TrailFXNode.h"
#include "drawables/SpriteNode.h"
#include "logic/LogicRegistration.h"
#include "reflection/Enum.h"
#include "resources/Image.h"
#include "scene/World.h"
#include "tests/support/SceneTestServices.h"

namespace
{
class CDrawablesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        StartSceneTestServices(3);
        CEnum* passes = CNode::GetRenderPassesEnum();
        // These names let scene files and the tests refer to passes as Back2D, Main3D and GUI2D.
        passes->Add(CName("Back2D"), TestPass::Back2D);
        passes->Add(CName("Main3D"), TestPass::Main3D);
        passes->Add(CName("GUI2D"), TestPass::GUI2D);
        RegisterLogicClasses();
    }

    void TearDown() override
    {
        // The caches outlive single tests, so they are cleared here before the services stop.
        CSprAnimsDef::ReleaseCache();
        CParticleFXNode::ReleaseCache();
        CTrailFXNode::ReleaseCache();
        CTiledMapNode::ReleaseCache();
        StopSceneTestServices();
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new CDrawablesEnvironment);

template <class T>
void Append(std::string& out, T value)
{
    // Copies the raw bytes of the value in the byte order of the machine running the test.
    out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

void AppendString(std::string& out, const std::string& text)
{
    // A 16-bit length comes before the text bytes, and no terminator follows them.
    Append(out, uint16_t(text.size()));
    out += text;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Motion files

std::string MsprFile::Encode() const
{
    // The field order written here is the layout of the file format, so the steps must stay in
    // this order.
    std::string out;
    Append(out, version);
    AppendString(out, header);
    // worldScale is written only from version 2, and divisor only from version 3.
    if (version > 1)
        Append(out, worldScale);
    if (version > 2)
        Append(out, divisor);
    AppendString(out, texture);
    Append(out, width);
    Append(out, height);
    Append(out, fps);
    // Optional overrides let a test write a count that disagrees with the data; when unset, the
    // real size is written.
    Append(out, animationCount.value_or(uint32_t(animations.size())));
    bool first = true;
    for (const auto& [name, frames] : animations)
    {
        AppendString(out, name);
        // firstFrameCount replaces the frame count of the first animation only.
        Append(out, first && firstFrameCount ? *firstFrameCount : uint32_t(frames.size()));
        first = false;
        for (uint32_t entry : frames)
            Append(out, entry);
    }
    // The vertex byte size and the piece count both come before the vertex bytes themselves.
    Append(out, vertexSize.value_or(uint32_t(vertexData.size())));
    Append(out, pieceCount.value_or(uint16_t(pieces.size())));
    out += vertexData;
    for (const MsprPiece& piece : pieces)
    {
        // Each piece takes 12 bytes: kind at byte 0, offset little-endian in bytes 4 to 7, index
        // count little-endian in bytes 8 and 9, and zeros elsewhere.
        std::string record(12, '\0');
        record[0] = char(piece.kind);
        for (int b = 0; b < 4; ++b)
            record[4 + b] = char((piece.offset >> (8 * b)) & 0xFF);
        record[8] = char(piece.indexCount & 0xFF);
        record[9] = char(piece.indexCount >> 8);
        out += record;
    }
    return out;
}

MsprFile MsprFile::Sample()
{
    MsprFile file;
    file.animations = {{"idle", {Frame(0, 1), Frame(1, 2)}}, {"jump", {Frame(0, 2), Frame(2, 1), Frame(1, 1)}}};
    // Piece 0: a quad with colours (4 x 12 bytes); piece 1: a quad without (4 x 8); piece 2: one triangle (3 x 12).
    file.pieces = {{1, 0, 6}, {0, 48, 6}, {2, 80, 3}};
    // 48 + 32 + 36 = 116 bytes, matching the piece offsets 0, 48 and 80.
    file.vertexData.resize(116);
    for (size_t i = 0; i < file.vertexData.size(); ++i)
        file.vertexData[i] = char(i * 7);
    return file;
}

// ---------------------------------------------------------------------------------------------------
// Scenes

void BuildSpriteGallery(CNode* parent, unsigned short passes, const std::string& texture)
{
    CSpriteNode* plain = MakeSprite("Plain", texture, passes, Vector3(100, 100, 0));
    plain->m_AnchorPoint = Vector2(0, 0);
    plain->m_BlendMode = BM_Alpha;
    CSpriteNode* tinted = MakeSprite("Tinted", texture, passes, Vector3(300, 150, 0));
    tinted->m_Size = Vector2(64, 0);
    tinted->m_Color = Color(1, 0, 0, 1);
    tinted->m_BlendMode = BM_Alpha;
    // With no texture, this sprite is drawn as a half-transparent blue 50 x 30 box anchored at its
    // corner.
    CSpriteNode* box = MakeSprite("Box", "", passes, Vector3(500, 100, 0));
    box->m_Size = Vector2(50, 30);
    box->m_AnchorPoint = Vector2(0, 0);
    box->m_Color = Color(0, 0, 1, 0.5f);
    box->m_BlendMode = BM_Alpha;
    for (CNode* node : {static_cast<CNode*>(plain), static_cast<CNode*>(tinted), static_cast<CNode*>(box)})
        parent->AddChild(node);
}

// ---------------------------------------------------------------------------------------------------
// Fixture

void DrawablesFixture::SetUp()
{
    // The data folder must exist before the file manager is given data relative to this root.
    std::filesystem::create_directories(m_Folder.Root() / "data");
    m_Folder.MakeWorkingDirectory();
    m_Files = std::make_unique<CFileManager>("data", m_Folder.Root().string());
    GFileManager = m_Files.get();
    m_Resources = std::make_unique<CResourceManager>();
    GResourceManager = m_Resources.get();
    m_Game = std::make_unique<CGame>();
}

void DrawablesFixture::TearDown()
{
    // Torn down in reverse order of SetUp, and destroyed objects are released before the resources
    // they may use.
    m_Game.reset();
    CObject::ReleaseDestroyedObjects();
    // Cached definitions point at this test's textures.
    CSprAnimsDef::ReleaseCache();
    m_Resources.reset();
    GResourceManager = nullptr;
    m_Files.reset();
    GFileManager = nullptr;
}

void DrawablesFixture::Tick(float dt)
{
    RunFrame(*m_Game, dt);
}

std::string DrawablesFixture::DataPath(const std::string& relative) const
{
    // The relative path is appended as-is to the data directory string.
    return m_Files->GetDataDirectory() + relative;
}

void DrawablesFixture::WriteData(const std::string& relative, const std::string& bytes)
{
    m_Folder.Write(DataPath(relative), bytes);
}

void DrawablesFixture::WritePng(const std::string& name, unsigned width, unsigned height)
{
    Image image;
    // Creates an RGBA image of the requested size in one flat colour.
    ASSERT_TRUE(image.Create(width, height, 4));
    image.Clear(Color(0.2f, 0.6f, 0.4f, 1.0f));
    const std::string path = DataPath("textures/" + name + ".png");
    // Subfolders such as textures are created on demand before saving.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(image.Save(path.c_str())) << name;
}

void DrawablesFixture::AddAtlasEntry(const std::string& name, const std::string& atlas, int x, int y, int w, int h,
                                     int wba, int hba, int ox, int oy)
{
    // Builds an atlas definition with a single sprite entry, writing each argument as the
    // attribute of the same name.
    const std::string text = "<atlas><sprite filename=\"" + name + "\" atlas=\"" + atlas + "\" x=\"" +
                             std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" w=\"" + std::to_string(w) +
                             "\" h=\"" + std::to_string(h) + "\" wba=\"" + std::to_string(wba) + "\" hba=\"" +
                             std::to_string(hba) + "\" ox=\"" + std::to_string(ox) + "\" oy=\"" +
                             std::to_string(oy) + "\"/></atlas>";
    WriteData("definitions/" + name + ".atex", text);
    // The definition is loaded at once, so a test fails here if the resource manager rejects it.
    ASSERT_TRUE(m_Resources->LoadAtlasDefinition(DataPath("definitions/" + name + ".atex")));
}

CSpriteNode* MakeSprite(const std::string& name, const std::string& texture, unsigned short passes, const Vector3& position)
{
    // Sprites are made at the given position but not added anywhere; the caller attaches them.
    CSpriteNode* sprite = MakeNodeAt<CSpriteNode>(name, position);
    sprite->m_Texture = texture;
    sprite->m_RenderPasses = passes;
    return sprite;
}
