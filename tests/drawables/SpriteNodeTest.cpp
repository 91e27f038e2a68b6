/*
 * Checks how CSpriteNode turns its size, anchor, texture and render pass into a four-corner quad
 * and one render object, and how it hit-tests and rebuilds after changes. Tests write the pictures
 * they need with WritePng or AddAtlasEntry, make sprites with MakeSprite, and call Add; the
 * results are read back through GetQuad, GetRenderObjects and GetTextureObject. QuadBounds and
 * ExpectBox reduce the quad to its bounds, so placement is checked without relying on corner
 * order. Textures carry reference counts, and several tests check that a rebuild takes no extra
 * count and that removing the sprite or its texture releases it.
 */
#include "DrawablesTestSupport.h"

#include "drawables/DrawableServices.h"
#include "drawables/SpriteDeformerGrid.h"
#include "drawables/SpriteNode.h"
#include "reflection/Class.h"
#include "render/RenderTables.h"
#include "resources/Texture.h"
#include "scene/World.h"

namespace
{
using SpriteNodeTest = DrawablesFixture;

// Bounds of the four quad corners in the sprite's local space, with no transform applied.
AxisAlignedBox QuadBounds(const CSpriteNode* sprite)
{
    AxisAlignedBox box;
    for (int i = 0; i < 4; ++i)
        box.AddPoint(sprite->GetQuad()[i]);
    return box;
}

void ExpectBox(const AxisAlignedBox& box, float x0, float y0, float x1, float y1, const std::string& what)
{
    EXPECT_FLOAT_EQ(box.Min.x, x0) << what;
    EXPECT_FLOAT_EQ(box.Min.y, y0) << what;
    EXPECT_FLOAT_EQ(box.Max.x, x1) << what;
    EXPECT_FLOAT_EQ(box.Max.y, y1) << what;
}

TEST_F(SpriteNodeTest, RealSizeFollowsTexelsAspectAndSigns)
{
    WritePng("wide", 64, 32);
    struct Case
    {
        Vector2 size;
        const char* texture;
        Vector2 expected;
    };
    // Traced on the 64x32 texture: a negative component multiplies the texel size, so (-2, -0.5)
    // gives 128 x 16; a zero component follows the aspect ratio, so (2, 0) gives height 2 x 32 /
    // 64 = 1; with no texture the size stands as given, even when negative.
    const Case cases[] = {
        {{-1, -1}, "wide", {64, 32}},  // one world unit per texel
        {{2, 0}, "wide", {2, 1}},      // height from the aspect ratio
        {{0, 3}, "wide", {6, 3}},      // width from the aspect ratio
        {{-2, -0.5f}, "wide", {128, 16}},
        {{-1, 0}, "wide", {64, 32}},   // texels first, then the aspect rule
        {{5, 7}, "wide", {5, 7}},
        {{1, 1}, "", {1, 1}},           // no texture: as given
        {{-2, 3}, "", {-2, 3}},
    };
    for (const Case& c : cases)
    {
        CSpriteNode* sprite = MakeSprite("S", c.texture, TestPass::Back2D);
        sprite->m_Size = c.size;
        Add(sprite);
        const Vector2 real = sprite->GetRealSize(false);
        EXPECT_FLOAT_EQ(real.x, c.expected.x) << c.size.x << "," << c.size.y << " " << c.texture;
        EXPECT_FLOAT_EQ(real.y, c.expected.y) << c.size.x << "," << c.size.y << " " << c.texture;
        sprite->Destroy();
    }
}

TEST_F(SpriteNodeTest, AnchorZeroPutsTopLeftAtOriginInBothKindsOfPass)
{
    WritePng("wide", 64, 32);
    CSpriteNode* flat = MakeSprite("Flat", "wide", TestPass::Back2D);
    CSpriteNode* camera = MakeSprite("Camera", "wide", TestPass::Main3D);
    CSpriteNode* centred = MakeSprite("Centred", "wide", TestPass::Back2D);
    // Only the flat and camera sprites get the top-left anchor. The 2D pass has y pointing down
    // and the camera pass has y pointing up, so the same anchor gives mirrored y ranges.
    flat->m_AnchorPoint = camera->m_AnchorPoint = Vector2(0, 0);
    Add(flat);
    Add(camera);
    Add(centred);
    ExpectBox(QuadBounds(flat), 0, 0, 64, 32, "2D: y grows downwards from the origin");
    ExpectBox(QuadBounds(camera), 0, -32, 64, 0, "camera: y grows upwards, the top edge at the origin");
    ExpectBox(QuadBounds(centred), -32, -16, 32, 16, "the default anchor centres the quad");
}

TEST_F(SpriteNodeTest, AtlasTrimmedTextureKeepsTheUntrimmedAnchor)
{
    // A 40x30 picture trimmed to its 20x10 visible part at (5, 8).
    WritePng("sheet", 128, 128);
    // The quad covers only the 20x10 visible part, placed by the trim offset. With a top-left
    // anchor it spans 5..25 by 8..18; centred on the untrimmed 40x30, everything shifts by -20 and
    // -15, to -15..5 by -7..3; in the camera pass y is negated, to -18..-8.
    AddAtlasEntry("leaf", "sheet", 0, 0, 20, 10, 40, 30, 5, 8);
    CSpriteNode* flat = MakeSprite("Flat", "leaf", TestPass::Back2D);
    CSpriteNode* centred = MakeSprite("Centred", "leaf", TestPass::Back2D);
    CSpriteNode* camera = MakeSprite("Camera", "leaf", TestPass::Main3D);
    flat->m_AnchorPoint = camera->m_AnchorPoint = Vector2(0, 0);
    Add(flat);
    Add(centred);
    Add(camera);
    ASSERT_NE(flat->GetTextureObject(), nullptr);
    ExpectBox(QuadBounds(flat), 5, 8, 25, 18, "2D, top-left anchor");
    ExpectBox(QuadBounds(centred), -15, -7, 5, 3, "2D, centred on the untrimmed 40x30");
    ExpectBox(QuadBounds(camera), 5, -18, 25, -8, "camera, top-left anchor");
}

TEST_F(SpriteNodeTest, RenderObjectRefersToWorldMatrixAndColour)
{
    WritePng("wide", 64, 32);
    CSpriteNode* sprite = MakeSprite("S", "wide", TestPass::Back2D);
    Add(sprite);
    ASSERT_EQ(sprite->GetRenderObjects().size(), 1u);
    const RenderObject* object = sprite->GetRenderObjects().front();
    // The render object keeps the addresses of the world matrix and the colour, so moves and tints
    // are seen without a rebuild.
    EXPECT_EQ(object->m_Matrix, &sprite->GetTransform()->m_WorldMatrix);
    EXPECT_EQ(object->m_ColorRef, &sprite->m_Color);
    EXPECT_EQ(object->m_Texture, sprite->GetTextureObject());
    EXPECT_EQ(object->m_MaterialKind, RenderObject::RM_Texture);
    EXPECT_EQ(object->m_Primitive, RenderObject::RP_TriangleStrip);
    EXPECT_EQ(object->m_Count, 4);
    EXPECT_EQ(object->m_Vertices, sprite->GetQuad());
    EXPECT_EQ(object->m_TexCoords, static_cast<const void*>(g_TexCoords)) << "the picture fills its texture";
    EXPECT_EQ(sprite->GetTextureObject()->GetRefCount(), 1u);

    // A negative alpha switches the material to RM_TextureWithColors on the next
    // CreateRenderObjects, and the texture count stays at 1, so the rebuild takes no second
    // reference.
    sprite->m_Color.a = -1.0f;
    sprite->CreateRenderObjects();
    EXPECT_EQ(sprite->GetRenderObjects().front()->m_MaterialKind, RenderObject::RM_TextureWithColors);
    EXPECT_EQ(sprite->GetTextureObject()->GetRefCount(), 1u) << "a rebuild keeps one count";

    CTexture* texture = sprite->GetTextureObject();
    sprite->Destroy();
    Tick(0.0f);
    EXPECT_EQ(texture->GetRefCount(), 0u) << "released with the sprite";
}

TEST_F(SpriteNodeTest, TextureLoadFlagsDependOnThePass)
{
    WritePng("flat", 8, 8);
    WritePng("deep", 8, 8);
    CSpriteNode* flat = MakeSprite("Flat", "flat", TestPass::Back2D);
    CSpriteNode* deep = MakeSprite("Deep", "deep", TestPass::Main3D);
    Add(flat);
    Add(deep);
    ASSERT_TRUE(flat->GetTextureObject() && deep->GetTextureObject());
    // The 2D pass loads its texture without mip maps; the camera pass asks for both mip maps and
    // clamping.
    EXPECT_TRUE(flat->GetTextureObject()->HasLoadFlag(0x8004));
    EXPECT_FALSE(flat->GetTextureObject()->HasLoadFlag(CTexture::TLF_MipMaps));
    EXPECT_TRUE(deep->GetTextureObject()->HasLoadFlag(CTexture::TLF_MipMaps | CTexture::TLF_Clamp));
}

TEST_F(SpriteNodeTest, MissingTextureDrawsUntexturedAtItsGivenSize)
{
    CSpriteNode* sprite = MakeSprite("S", "nothing_here", TestPass::Back2D);
    sprite->m_Size = Vector2(2, 3);
    sprite->m_AnchorPoint = Vector2(0, 0);
    Add(sprite);
    // A missing file is logged with the PNG loader's error and its path under textures/, and the
    // sprite falls back to an untextured colour quad of m_Size.
    EXPECT_TRUE(m_Log.Contains("PNG: File error: ") && m_Log.Contains("textures/nothing_here.png"));
    ASSERT_EQ(sprite->GetRenderObjects().size(), 1u);
    const RenderObject* object = sprite->GetRenderObjects().front();
    EXPECT_EQ(object->m_Texture, nullptr);
    EXPECT_EQ(object->m_MaterialKind, RenderObject::RM_Color);
    ExpectBox(QuadBounds(sprite), 0, 0, 2, 3, "sized as given");
}

TEST_F(SpriteNodeTest, SpriteWithoutTransformLogsAndDrawsNothing)
{
    // Made without MakeSprite, so the sprite lacks the transform; Add logs it by name and builds
    // no render objects, and the hit test then answers false.
    CSpriteNode* sprite = CObject::CreateObject<CSpriteNode>();
    sprite->m_Name = CName("Lost");
    sprite->m_RenderPasses = TestPass::Back2D;
    Add(sprite);
    EXPECT_TRUE(m_Log.Contains("Null Sprite Transform: Lost"));
    EXPECT_TRUE(sprite->GetRenderObjects().empty());
    EXPECT_FALSE(sprite->OnInputHitTest(Vector3(0, 0, 0)));
}

TEST_F(SpriteNodeTest, PassChosenFromTheTransformWhenNoneIsSet)
{
    // A pass of 0 lets the transform decide: TF_SnapToPixel sends the sprite to the GUI 2D pass,
    // and without it the sprite goes to the main 3D pass, which is not orthographic.
    CSpriteNode* gui = MakeSprite("Gui", "", 0);
    gui->GetTransform()->SetFlags(gui->GetTransform()->GetFlags() | TF_SnapToPixel);
    CSpriteNode* world = MakeSprite("World", "", 0);
    Add(gui);
    Add(world);
    EXPECT_EQ(gui->m_RenderPasses, TestPass::GUI2D);
    EXPECT_EQ(gui->GetRenderPass(), &m_Render.m_GUI2D);
    EXPECT_EQ(world->m_RenderPasses, TestPass::Main3D);
    EXPECT_FALSE(world->IsOrtho());
}

TEST_F(SpriteNodeTest, HitTestIsInclusiveOfTheEdges)
{
    WritePng("wide", 64, 32);
    CSpriteNode* sprite = MakeSprite("S", "wide", TestPass::Back2D, Vector3(100, 50, 0));
    Add(sprite);
    Tick(0.0f); // places the world matrix
    struct Case
    {
        Vector3 point;
        bool hit;
    };
    // The centred 64x32 quad at (100, 50) spans x 68..132 and y 34..66. Points on those edges are
    // hits, and points 0.1 beyond them are not.
    const Case cases[] = {
        {{100, 50, 0}, true}, {{68, 34, 0}, true},     {{132, 66, 0}, true},
        {{67.9f, 50, 0}, false}, {{100, 66.1f, 0}, false}, {{132.1f, 34, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sprite->OnInputHitTest(c.point), c.hit) << c.point.x << "," << c.point.y;
}

TEST_F(SpriteNodeTest, TextVariableNamesTheTexture)
{
    WritePng("bg_01", 4, 4);
    // Resolves only %level_background, to bg_01; any other variable gets null.
    struct CVariables : IDrawableServices
    {
        std::string m_Background = "bg_01";
        const std::string* FindTextVariable(const std::string& name) override
        {
            return name == "%level_background" ? &m_Background : nullptr;
        }
    } variables;
    // The services are installed only around the Adds and cleared afterwards, so later tests start
    // with none; the texture has already been resolved by then.
    InstallDrawableServices(&variables);
    CSpriteNode* sprite = MakeSprite("S", "%level_background", TestPass::Back2D);
    CSpriteNode* unknown = MakeSprite("U", "%nothing", TestPass::Back2D);
    Add(sprite);
    Add(unknown);
    InstallDrawableServices(nullptr);
    ASSERT_NE(sprite->GetTextureObject(), nullptr);
    EXPECT_EQ(sprite->GetTextureObject()->GetLoadKey(), "bg_01");
    EXPECT_EQ(unknown->GetTextureObject(), nullptr) << "an unknown variable is requested as it stands and fails";
}

TEST_F(SpriteNodeTest, GalleryScenePlacesItsSprites)
{
    WritePng("wide", 64, 32);
    BuildSpriteGallery(GWorld->GetRootNode(), TestPass::Back2D, "wide");
    GWorld->InitializeNodes();
    CNode* root = GWorld->GetRootNode();
    // The gallery's sprites are found by name after InitializeNodes has built them; Box draws in
    // plain colour, as its RM_Color material shows.
    auto* plain = Cast<CSpriteNode>(root->FindChildByName("Plain"));
    auto* tinted = Cast<CSpriteNode>(root->FindChildByName("Tinted"));
    auto* box = Cast<CSpriteNode>(root->FindChildByName("Box"));
    ASSERT_TRUE(plain && tinted && box);
    ExpectBox(QuadBounds(plain), 0, 0, 64, 32, "plain");
    ExpectBox(QuadBounds(tinted), -32, -16, 32, 16, "tinted");
    ExpectBox(QuadBounds(box), 0, 0, 50, 30, "box");
    EXPECT_EQ(box->GetRenderObjects().front()->m_MaterialKind, RenderObject::RM_Color);
}

TEST_F(SpriteNodeTest, ChangesRebuildTheQuad)
{
    WritePng("wide", 64, 32);
    CSpriteNode* sprite = MakeSprite("S", "wide", TestPass::Back2D);
    Add(sprite);
    // Size (2, 0) on the 64x32 texture gives 2 x 1, and the default anchor centres it at -1..1 by
    // -0.5..0.5.
    sprite->m_Size = Vector2(2, 0);
    sprite->OnPropertyPostChange(sprite->GetClass()->FindProperty(CName("Size")));
    ExpectBox(QuadBounds(sprite), -1, -0.5f, 1, 0.5f, "after a property change");

    sprite->SetAnchorPoint(Vector2(0, 0));
    ExpectBox(QuadBounds(sprite), 0, 0, 2, 1, "after moving the anchor");

    WritePng("tall", 10, 40);
    // The y of m_Size is still 0, so the 10x40 texture keeps width 2 and sets height to 2 x 40 /
    // 10 = 8.
    sprite->SetTexture("tall");
    ExpectBox(QuadBounds(sprite), 0, 0, 2, 8, "after a texture change");
    EXPECT_EQ(m_Render.LiveObjects(), 1u) << "the old render objects were released";

    CTexture* tall = sprite->GetTextureObject();
    // An empty name lets the texture's count fall to zero, and the sprite draws with RM_Color.
    sprite->SetTexture("");
    EXPECT_EQ(sprite->GetTextureObject(), nullptr) << "a cleared name lets the texture go";
    EXPECT_EQ(tall->GetRefCount(), 0u);
    EXPECT_EQ(sprite->GetRenderObjects().front()->m_MaterialKind, RenderObject::RM_Color);
}
} // namespace
