/*
 * Replaces a parent sprite's quad with a textured grid of cells and moves the grid's vertices in
 * sine waves each tick. CreateRenderObjects builds rest-position vertices, texture coordinates and
 * triangle indices from the sprite's size and texture. It then flags the sprite as deformed,
 * releases the sprite's own render objects and points one render object at the grid arrays. OnTick
 * rewrites vertex positions in place from game time, and OnRelease clears the flag and lets the
 * sprite rebuild its plain quad. The render object reads the vectors directly, so they keep their
 * size between rebuilds.
 */
#include "drawables/SpriteDeformerGrid.h"

#include "core/Check.h"
#include "drawables/SpriteNode.h"
#include "reflection/PropertyBuilder.h"
#include "render/RenderObject.h"
#include "resources/Texture.h"
#include "scene/Game.h"

#include <cmath>

VESK_IMPLEMENT_ENUM(EDeformationType)
{
    builder.Add("DT_Sinus", DT_Sinus)
        .Add("DT_SinusInside", DT_SinusInside)
        .Add("DT_SinusHoriz", DT_SinusHoriz)
        .Add("DT_SinusVert", DT_SinusVert)
        .Add("DT_SinusTop", DT_SinusTop);
}

VESK_IMPLEMENT_CLASS(CSpriteDeformerGrid, 0)

CSpriteDeformerGrid::CSpriteDeformerGrid()
{
    SetFlag(NF_Tickable);
}

void CSpriteDeformerGrid::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Cols, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Rows, IProperty::PF_Editable);
    VESK_PROPERTY(builder, DeformationType, IProperty::PF_Editable);
    VESK_PROPERTY(builder, DeformationLevel, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Speed, IProperty::PF_Editable);
}

CSpriteNode* CSpriteDeformerGrid::ParentSprite() const
{
    return Cast<CSpriteNode>(GetParent());
}

void CSpriteDeformerGrid::OnInitialize()
{
    CNode::OnInitialize();
}

void CSpriteDeformerGrid::OnRelease()
{
    // Dropped before the base release, so nothing here points at the grid once the node is being
    // released.
    m_RenderObject = nullptr;
    // The sprite is restored only while it still carries the flag, and it is rebuilt only if it is
    // still attached, not being destroyed and visible.
    if (CSpriteNode* sprite = ParentSprite(); sprite && sprite->HasFlag(CSpriteNode::SNF_DeformedByGrid))
    {
        sprite->ClearFlag(CSpriteNode::SNF_DeformedByGrid);
        if (sprite->IsAttached() && !sprite->IsMarkedToDestroy() && sprite->IsVisible())
            sprite->CreateRenderObjects();
    }
    CNode::OnRelease();
}

void CSpriteDeformerGrid::CreateRenderObjects()
{
    ReleaseRenderObjects();
    m_RenderObject = nullptr;
    CSpriteNode* sprite = ParentSprite();
    if (!IsAttached() || !sprite)
        return;
    sprite->SetFlag(CSpriteNode::SNF_DeformedByGrid);
    // The sprite stops drawing its own quad, which would otherwise show under the grid.
    sprite->ReleaseRenderObjects();

    // A zero column or row count reads as 1, so the divisions below never divide by zero.
    unsigned cols = m_Cols ? m_Cols : 1;
    unsigned rows = m_Rows ? m_Rows : 1;
    if (cols * rows > MaxCells)
    {
        VeskLog(LOG_General, "Sprite grid '%s': %ux%u cells are too many, cut to fit %u", m_Name.c_str(), cols,
                rows, MaxCells);
        // Halves the larger side, rounding up, until the grid fits: 10 columns become 5, then 3.
        while (cols * rows > MaxCells)
        {
            if (cols >= rows)
                cols = (cols + 1) / 2;
            else
                rows = (rows + 1) / 2;
        }
    }
    m_UsedCols = cols;
    m_UsedRows = rows;

    const bool ortho = sprite->IsOrtho();
    CTexture* texture = sprite->GetTextureObject();
    float w = sprite->m_Size.x, h = sprite->m_Size.y;
    if (texture)
    {
        // A negative size means a multiple of the texture's size: -1 on a 256-texel-wide texture
        // gives 256, and -0.5 gives 128. Without a texture it stays negative.
        if (w < 0.0f)
            w = -w * float(texture->GetWidth());
        if (h < 0.0f)
            h = -h * float(texture->GetHeight());
    }
    // Outside ortho the y axis runs the other way, so rows grow downward with a negative height.
    const float height = ortho ? h : -h;
    // Textures hold the picture bottom row first (v = 1 is its top), as the sprite's own quad reads them.
    float uLeft = 0.0f, vTop = 1.0f, uRight = 1.0f, vBottom = 0.0f;
    if (texture && texture->GetUVs())
    {
        // Corner 1 of the texture's coordinates is the picture's bottom left, corner 2 its top right.
        const float* uvs = texture->GetUVs();
        uLeft = uvs[2];
        vBottom = uvs[3];
        uRight = uvs[4];
        vTop = uvs[5];
    }
    const float du = uRight - uLeft;
    const float dv = vTop - vBottom;

    m_GridVerts.resize((rows + 1) * (cols + 1));
    m_GridTexCoords.resize(m_GridVerts.size());
    for (unsigned i = 0; i <= rows; ++i)
        for (unsigned j = 0; j <= cols; ++j)
        {
            // Vertices are stored row by row: with 2 columns, row 1 column 0 is k = 3. v falls
            // from vTop as the row index grows.
            const unsigned k = i * (cols + 1) + j;
            const float fx = float(j) / float(cols), fy = float(i) / float(rows);
            m_GridVerts[k] = Vector3(fx * w, fy * height, 0.0f);
            m_GridTexCoords[k] = TexCoord(uLeft + fx * du, vTop - fy * dv);
        }
    m_GridIndices.clear();
    m_GridIndices.reserve(size_t(rows) * cols * 6);
    for (unsigned i = 0; i < rows; ++i)
        for (unsigned j = 0; j < cols; ++j)
        {
            // Each cell is two triangles over its corners. With 2 columns, cell (0,0) has a = 0
            // and b = 3, giving 0,1,3 and 3,1,4.
            const uint16_t a = uint16_t(i * (cols + 1) + j);
            const uint16_t b = uint16_t(a + cols + 1);
            const uint16_t cell[6] = {a, uint16_t(a + 1), b, b, uint16_t(a + 1), uint16_t(b + 1)};
            m_GridIndices.insert(m_GridIndices.end(), cell, cell + 6);
        }
    // Kept so that OnTick can recompute each vertex's rest position without the sprite.
    m_CellWidth = w / float(cols);
    m_CellHeight = height / float(rows);

    // The grid draws in the sprite's passes.
    m_RenderPasses = sprite->m_RenderPasses;
    m_RenderObject = NewRenderObject(false);
    if (!m_RenderObject)
        return;
    // The render object keeps a pointer to this world matrix, so the grid follows the sprite's
    // movement without any copying.
    CTransform* transform = sprite->GetTransform() ? sprite->GetTransform() : sprite->GetNearestTransform();
    m_RenderObject->m_Primitive = RenderObject::RP_Triangles;
    // These point into the member vectors and stay valid until the next rebuild resizes them;
    // OnTick only writes values in place.
    m_RenderObject->m_Vertices = m_GridVerts.data();
    m_RenderObject->m_VertexFormat = 0;
    m_RenderObject->m_TexCoords = m_GridTexCoords.data();
    m_RenderObject->m_Indices = m_GridIndices.data();
    m_RenderObject->m_IndexCount = int(m_GridIndices.size());
    // The count is in triangles, three indices each.
    m_RenderObject->m_Count = uint16_t(m_GridIndices.size() / 3);
    m_RenderObject->m_Texture = texture;
    m_RenderObject->m_ColorRef = &sprite->m_Color;
    m_RenderObject->m_BlendMode = int(sprite->m_BlendMode);
    m_RenderObject->m_Matrix = transform ? &transform->m_WorldMatrix : nullptr;
    m_RenderObject->m_MaterialKind = RenderObject::RM_Texture;
}

void CSpriteDeformerGrid::OnTick(float dt)
{
    // Nothing moves until a render object exists.
    if (!m_RenderObject || m_GridVerts.empty())
        return;
    // Without GGame the phase is 0, and the offsets stay fixed.
    const float phase = (GGame ? GGame->m_GameTime : 0.0f) * m_Speed;
    const float level = m_DeformationLevel;
    const unsigned cols = m_UsedCols, rows = m_UsedRows;
    auto place = [&](unsigned i, unsigned j, bool moveX, bool moveY) {
        const unsigned k = i * (cols + 1) + j;
        Vector3& v = m_GridVerts[k];
        // Rest position plus a wave offset of amplitude level. Adding k gives each vertex its own
        // phase: at phase 0, vertex 0's x moves by cos 0 × level, the full level.
        v.x = float(j) * m_CellWidth + (moveX ? std::cos(phase + float(k)) * level : 0.0f);
        v.y = float(i) * m_CellHeight + (moveY ? std::sin(phase + float(k)) * level : 0.0f);
    };
    for (unsigned i = 0; i <= rows; ++i)
        for (unsigned j = 0; j <= cols; ++j)
        {
            // Excludes the first and last columns.
            const bool innerCol = j >= 1 && j + 1 <= cols;
            switch (m_DeformationType)
            {
            case DT_Sinus: place(i, j, true, true); break;
            case DT_SinusInside:
                // Only interior vertices move; the whole border stays at rest.
                if (i >= 1 && i + 1 <= rows && innerCol)
                    place(i, j, true, true);
                break;
            // Moves y only; the next case moves x only.
            case DT_SinusHoriz: place(i, j, false, true); break;
            case DT_SinusVert: place(i, j, true, false); break;
            case DT_SinusTop:
                // Every row except the last moves, in the inner columns only.
                if (i < rows && innerCol)
                    place(i, j, true, true);
                break;
            // Any other type leaves the vertices where they are.
            default: break;
            }
        }
}

void CSpriteDeformerGrid::OnPropertyPostChange(IProperty* property)
{
    CNode::OnPropertyPostChange(property);
    // A detached grid is rebuilt later, by CreateRenderObjects, once it is attached.
    if (IsAttached())
        CreateRenderObjects();
}
