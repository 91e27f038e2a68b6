/*
 * Checks the deformers that attach as children of a CSpriteNode and change how it is drawn. The
 * grid deformer takes over drawing with its own mesh and sets SNF_DeformedByGrid on the sprite.
 * The texture deformer scrolls texture coordinates through a matrix that the drawing render object
 * points at. The verts deformer supplies the corners of the sprite's quad. Each test creates the
 * deformer with AddDeformer under a sprite made by MakeSprite and sets its fields before Add
 * builds vertices and render objects; a case ends with Destroy and Tick(0.0f) before the next one
 * builds a new sprite.
 */
#include "DrawablesTestSupport.h"

#include "drawables/SpriteDeformerGrid.h"
#include "drawables/SpriteDeformerTexture.h"
#include "drawables/SpriteDeformerVerts.h"
#include "drawables/SpriteNode.h"
#include "reflection/Class.h"
#include "render/RenderTables.h"

#include <cmath>
#include <set>

namespace
{
using SpriteDeformerTest = DrawablesFixture;

// Only creates and parents the deformer; the caller sets fields before Add, because Add is when
// the render data is built.
template <class T>
T* AddDeformer(CSpriteNode* sprite)
{
    T* deformer = CObject::CreateObject<T>();
    sprite->AddChild(deformer);
    return deformer;
}

TEST_F(SpriteDeformerTest, GridWithZeroColumnsBehavesAsOneColumn)
{
    WritePng("wide", 64, 32);
    CSpriteNode* sprite = MakeSprite("S", "wide", TestPass::Back2D);
    auto* grid = AddDeformer<CSpriteDeformerGrid>(sprite);
    // Zero columns is treated as one. That gives 2 x 5 vertices (columns + 1 by rows + 1) and 1 x
    // 4 cells at 6 indices each, so 24 indices.
    grid->m_Cols = 0;
    grid->m_Rows = 4;
    Add(sprite);

    EXPECT_TRUE(sprite->HasFlag(CSpriteNode::SNF_DeformedByGrid));
    EXPECT_TRUE(sprite->GetRenderObjects().empty()) << "the grid draws the sprite";
    EXPECT_EQ(grid->GetUsedCols(), 1u);
    ASSERT_EQ(grid->GetVertices().size(), 5u * 2u);
    EXPECT_EQ(grid->GetIndices().size(), 4u * 6u);
    ASSERT_EQ(grid->GetRenderObjects().size(), 1u);
    const RenderObject* object = grid->GetRenderObjects().front();
    // m_Count is the triangle count: 4 cells with 2 triangles each, which is also 24 indices / 3.
    EXPECT_EQ(object->m_Count, 8);
    EXPECT_EQ(object->m_Passes, TestPass::Back2D);
    EXPECT_EQ(object->m_Texture, sprite->GetTextureObject());
    EXPECT_EQ(object->m_Matrix, &sprite->GetTransform()->m_WorldMatrix);
    // The right column sits at the sprite's full width, the bottom row at its height; v runs from the
    // picture's top (1) down to its bottom (0), as textures store it.
    const Vector3& corner = grid->GetVertices().back();
    EXPECT_FLOAT_EQ(corner.x, 64.0f);
    EXPECT_FLOAT_EQ(corner.y, 32.0f);
    EXPECT_FLOAT_EQ(grid->GetTexCoords().back().u, 1.0f);
    EXPECT_FLOAT_EQ(grid->GetTexCoords().back().v, 0.0f);
    EXPECT_FLOAT_EQ(grid->GetTexCoords().front().v, 1.0f);

    // Gone, the grid hands the drawing back.
    grid->Destroy();
    Tick(0.0f);
    EXPECT_FALSE(sprite->HasFlag(CSpriteNode::SNF_DeformedByGrid));
    EXPECT_EQ(sprite->GetRenderObjects().size(), 1u);
}

// Regression: the grid took the v of the picture's bottom for its top row and drew every sprite upside
// down. At rest its corners must map the texture as the sprite's own quad does, for a whole texture and
// an atlas entry, in a 2D and a camera pass.
TEST_F(SpriteDeformerTest, GridAtRestMapsThePictureAsTheSpriteDoes)
{
    WritePng("whole", 64, 32);
    WritePng("sheet", 128, 128);
    AddAtlasEntry("part", "sheet", 16, 32, 64, 32, 64, 32, 0, 0);
    struct Case
    {
        const char* texture;
        unsigned short pass;
    };
    const Case cases[] = {{"whole", TestPass::Back2D}, {"whole", TestPass::Main3D}, {"part", TestPass::Back2D},
                          {"part", TestPass::Main3D}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.texture) + (c.pass == TestPass::Main3D ? " in the camera pass" : " in 2D"));
        CSpriteNode* plain = MakeSprite("Plain", c.texture, c.pass);
        CSpriteNode* waved = MakeSprite("Waved", c.texture, c.pass);
        for (CSpriteNode* sprite : {plain, waved})
        {
            // Both sprites get the same size and a top-left anchor, so the grid's corner vertices
            // coincide with the quad's corners and can be matched by position.
            sprite->m_Size = Vector2(64, 32);
            sprite->m_AnchorPoint = Vector2(0, 0);
        }
        auto* grid = AddDeformer<CSpriteDeformerGrid>(waved);
        grid->m_Cols = 2;
        grid->m_Rows = 2;
        Add(plain);
        Add(waved);

        const auto* quadUVs = static_cast<const TexCoord*>(plain->GetRenderObjects().front()->m_TexCoords);
        ASSERT_NE(quadUVs, nullptr);
        // A 2 x 2 grid has 3 x 3 vertices in row-major order, so indices 0, 2, 6 and 8 are its
        // four corners.
        for (unsigned k : {0u, 2u, 6u, 8u})
        {
            const Vector3& at = grid->GetVertices()[k];
            // The matching quad corner is found by its x and y, so the test assumes no particular
            // corner order in the quad.
            int corner = -1;
            for (int i = 0; i < 4; ++i)
                if (std::fabs(plain->GetQuad()[i].x - at.x) < 1e-4f && std::fabs(plain->GetQuad()[i].y - at.y) < 1e-4f)
                    corner = i;
            ASSERT_GE(corner, 0) << "grid corner " << k << " is no corner of the sprite";
            EXPECT_NEAR(grid->GetTexCoords()[k].u, quadUVs[corner].u, 1e-5f) << "grid corner " << k;
            EXPECT_NEAR(grid->GetTexCoords()[k].v, quadUVs[corner].v, 1e-5f) << "grid corner " << k;
        }
        plain->Destroy();
        waved->Destroy();
        Tick(0.0f);
    }
}

TEST_F(SpriteDeformerTest, OversizedGridIsCutDownToIndexableSize)
{
    CSpriteNode* sprite = MakeSprite("S", "", TestPass::Back2D);
    auto* grid = AddDeformer<CSpriteDeformerGrid>(sprite);
    // With 65535 x 65535 cells there would be far more vertices than 16-bit indices can reach, so
    // the grid logs and reduces its cells to at most MaxCells.
    grid->m_Cols = 65535;
    grid->m_Rows = 65535;
    Add(sprite);
    EXPECT_TRUE(m_Log.Contains("too many"));
    EXPECT_LE(grid->GetUsedCols() * grid->GetUsedRows(), CSpriteDeformerGrid::MaxCells);
    const size_t vertices = grid->GetVertices().size();
    // The indices are uint16_t, so each one must still address a vertex that exists after the
    // reduction.
    for (uint16_t index : grid->GetIndices())
        ASSERT_LT(index, vertices);
    EXPECT_EQ(grid->GetRenderObjects().front()->m_Count, grid->GetIndices().size() / 3);
}

// Which vertices each deformation type moves, on a 3x3 grid (4x4 vertices).
TEST_F(SpriteDeformerTest, DeformationTypesMoveTheirVertices)
{
    struct Case
    {
        EDeformationType type;
        bool (*moves)(unsigned row, unsigned col);
        bool movesX, movesY;
    };
    // Rows and columns count vertices 0..3. The inside variant keeps the outer ring fixed, the top
    // variant keeps row 3 and columns 0 and 3 fixed, Horiz moves only y, and Vert moves only x.
    const Case cases[] = {
        {DT_Sinus, [](unsigned, unsigned) { return true; }, true, true},
        {DT_SinusInside, [](unsigned r, unsigned c) { return r >= 1 && r <= 2 && c >= 1 && c <= 2; }, true, true},
        {DT_SinusHoriz, [](unsigned, unsigned) { return true; }, false, true},
        {DT_SinusVert, [](unsigned, unsigned) { return true; }, true, false},
        {DT_SinusTop, [](unsigned r, unsigned c) { return r <= 2 && c >= 1 && c <= 2; }, true, true},
    };
    m_Game->OnPlay(false);
    for (const Case& c : cases)
    {
        CSpriteNode* sprite = MakeSprite("S", "", TestPass::Back2D);
        sprite->m_Size = Vector2(30, 30);
        auto* grid = AddDeformer<CSpriteDeformerGrid>(sprite);
        grid->m_Cols = grid->m_Rows = 3;
        grid->m_DeformationType = c.type;
        grid->m_DeformationLevel = 1.0f;
        Add(sprite);
        // Rest positions are copied right after Add; one OnTick with m_GameTime at 0.3 then shows
        // which vertices the deformation moved.
        const std::vector<Vector3> rest = grid->GetVertices();
        m_Game->m_GameTime = 0.3f;
        grid->OnTick(0.1f);
        for (unsigned r = 0; r <= 3; ++r)
            for (unsigned col = 0; col <= 3; ++col)
            {
                // Vertices are row-major with 4 per row, so row r and column col is r * 4 + col,
                // for example row 2, column 1 is 9.
                const unsigned k = r * 4 + col;
                const bool moved = c.moves(r, col);
                // A vertex must move on an axis exactly when its case says so, so an unexpected
                // move fails as well as a missing one.
                EXPECT_EQ(grid->GetVertices()[k].x != rest[k].x, moved && c.movesX) << c.type << " x " << r << "," << col;
                EXPECT_EQ(grid->GetVertices()[k].y != rest[k].y, moved && c.movesY) << c.type << " y " << r << "," << col;
            }
        sprite->Destroy();
        Tick(0.0f);
    }
}

TEST_F(SpriteDeformerTest, TextureScrollWrapsToTheOppositeEdge)
{
    WritePng("water", 16, 16);
    CSpriteNode* sprite = MakeSprite("S", "water", TestPass::Back2D);
    auto* scroll = AddDeformer<CSpriteDeformerTexture>(sprite);
    scroll->m_ScrollSpeed = Vector2(0.6f, -0.6f);
    Add(sprite);
    EXPECT_EQ(scroll->GetSprite(), sprite);

    // Speed (0.6, -0.6) per 1-second tick starting at 0: x gives 0.6, then 1.2 leaves the range
    // and restarts at 0.0, then 0.6; y gives -0.6, which jumps to 1.0, then 0.4, then 1.0 again.
    // An offset that leaves 0..1 is set to the opposite edge, and the overshoot is not carried
    // over.
    const float expected[][2] = {{0.6f, 1.0f}, {0.0f, 0.4f}, {0.6f, 1.0f}};
    for (const auto& step : expected)
    {
        scroll->OnTick(1.0f);
        EXPECT_NEAR(scroll->m_Offset.x, step[0], 1e-5f);
        EXPECT_NEAR(scroll->m_Offset.y, step[1], 1e-5f);
    }
    const RenderObject* object = sprite->GetRenderObjects().front();
    // The render object holds the deformer's matrix by address, and element 12 matches the current
    // x offset of 0.6.
    EXPECT_EQ(object->m_TexMatrix, &scroll->GetTextureMatrix());
    EXPECT_FLOAT_EQ(scroll->GetTextureMatrix()[12], 0.6f);
}

TEST_F(SpriteDeformerTest, TextureDeformerUnderAGridDrivesTheGrandparent)
{
    CSpriteNode* sprite = MakeSprite("S", "", TestPass::Back2D);
    auto* grid = AddDeformer<CSpriteDeformerGrid>(sprite);
    // This deformer is parented under the grid, not the sprite, yet it finds the sprite as its
    // grandparent; its matrix goes to the grid's render object, because the grid is what draws.
    auto* scroll = CObject::CreateObject<CSpriteDeformerTexture>();
    grid->AddChild(scroll);
    Add(sprite);
    EXPECT_EQ(scroll->GetSprite(), sprite);
    scroll->OnTick(0.5f);
    EXPECT_EQ(grid->GetRenderObjects().front()->m_TexMatrix, &scroll->GetTextureMatrix());
}

TEST_F(SpriteDeformerTest, VertsDeformerGivesTheQuadItsCorners)
{
    CSpriteNode* sprite = MakeSprite("S", "", TestPass::Back2D);
    auto* verts = AddDeformer<CSpriteDeformerVerts>(sprite);
    CSpriteNode* short_ = MakeSprite("Short", "", TestPass::Back2D);
    auto* few = AddDeformer<CSpriteDeformerVerts>(short_);
    // Two corners are too few; on Add this deformer is logged and its sprite keeps its own quad.
    few->m_Verts = {Vector3(0, 0, 0), Vector3(1, 0, 0)};
    Add(sprite);
    Add(short_);
    // An empty m_Verts is filled with the four unit-quad corners on Add, and the render object
    // draws from the deformer's array.
    ASSERT_EQ(verts->m_Verts.size(), 4u);
    EXPECT_EQ(verts->m_Verts[0], g_QuadVerts01[0]);
    EXPECT_EQ(sprite->GetRenderObjects().front()->m_Vertices, verts->m_Verts.data());

    EXPECT_TRUE(m_Log.Contains("2 corners given, 4 needed"));
    EXPECT_EQ(short_->GetRenderObjects().front()->m_Vertices, short_->GetQuad()) << "too few corners are not used";

    // A change of the sprite rebuilds its quad; the deformer's corners stay in use.
    sprite->OnPropertyPostChange(sprite->GetClass()->FindProperty(CName("Size")));
    EXPECT_EQ(sprite->GetRenderObjects().front()->m_Vertices, verts->m_Verts.data());
}
} // namespace
