#pragma once
#include "core/math/TexCoord.h"
#include "core/math/Vector3.h"
#include "reflection/TypeName.h"
#include "scene/Node.h"

#include <cstdint>
#include <vector>

enum EDeformationType : int
{
    DT_Sinus = 0,       // every vertex, both axes
    DT_SinusInside = 1, // inner vertices only
    DT_SinusHoriz = 2,  // y of every vertex
    DT_SinusVert = 3,   // x of every vertex
    DT_SinusTop = 4,    // all rows but the bottom one, inner columns
};
VESK_DECLARE_ENUM(EDeformationType)

class CSpriteNode;

// Draws its parent sprite as a grid of Cols x Rows cells whose vertices wave over time. While it is
// there the sprite builds nothing itself. Main thread only.
class CSpriteDeformerGrid : public CNode
{
    VESK_DECLARE_CLASS(CSpriteDeformerGrid, CNode)
public:
    // The grid's vertices must stay addressable by 16-bit indices and its triangles countable by a
    // render object: larger grids are cut down to this many cells.
    static constexpr unsigned MaxCells = 32767;

    CSpriteDeformerGrid();
    void InitClass(CPropertyBuilder& builder);

    void OnInitialize() override;
    void OnTick(float dt) override;
    // Hands the drawing back to the sprite.
    void OnRelease() override;
    void CreateRenderObjects() override;
    // Any change rebuilds the grid.
    void OnPropertyPostChange(IProperty* property) override;

    // The columns and rows in use (at least 1 each).
    unsigned GetUsedCols() const { return m_UsedCols; }
    unsigned GetUsedRows() const { return m_UsedRows; }
    const std::vector<Vector3>& GetVertices() const { return m_GridVerts; }
    const std::vector<TexCoord>& GetTexCoords() const { return m_GridTexCoords; }
    const std::vector<uint16_t>& GetIndices() const { return m_GridIndices; }

    // --- Reflected ---
    unsigned short m_Cols = 8;
    unsigned short m_Rows = 8;
    EDeformationType m_DeformationType = DT_Sinus;
    float m_DeformationLevel = 0.01f;
    float m_Speed = 5.0f;

private:
    CSpriteNode* ParentSprite() const;

    std::vector<Vector3> m_GridVerts;
    std::vector<TexCoord> m_GridTexCoords;
    std::vector<uint16_t> m_GridIndices;
    unsigned m_UsedCols = 1;
    unsigned m_UsedRows = 1;
    float m_CellWidth = 0.0f;
    float m_CellHeight = 0.0f;
    RenderObject* m_RenderObject = nullptr;
};
