#pragma once
#include "core/math/Vector2.h"
#include "render/TriangleBuffer.h"
#include "scene/Node.h"

#include <sparsehash/dense_hash_map>

#include <string>
#include <vector>

class CTexture;
class CTiledMapResource;

// Draws a tiled map (CTiledMapResource, "scenes/<GridMap>.gmap") with its first tile set: one quad of
// "TileSize" per non-empty cell, x to the right and rows downwards from the node, opaque tiles and
// see-through ("alpha") tiles in two render objects. While the game plays only the cells the camera
// can see are built. Tiles whose tile set gives them shapes get static physics bodies through the
// drawable services (none without physics). The tile sets ("definitions/<name>.tgrid") are parsed once
// and cached for the program's life (ReleaseCache). Main thread only.
class CTiledMapNode : public CNode
{
    VESK_DECLARE_CLASS(CTiledMapNode, CNode)
public:
    // Static bodies one map may make; the rest of its shapes are left out with a log line.
    static constexpr unsigned MaxBodies = 16384;

    struct STileInfo
    {
        bool m_Alpha = false;
        std::vector<std::vector<Vector2>> m_Shapes; // polygons in world units from the cell's bottom-left
    };
    struct STileSetInfo
    {
        unsigned m_Width = 0, m_Height = 0; // cells
        std::vector<STileInfo> m_Tiles;     // m_Width x m_Height, row-major
        const STileInfo* Find(unsigned column, unsigned row) const
        {
            return column < m_Width && row < m_Height ? &m_Tiles[size_t(row) * m_Width + column] : nullptr;
        }
    };

    CTiledMapNode();
    void InitClass(CPropertyBuilder& builder);

    CTiledMapResource* GetMap() const { return m_Map; }
    // Rebuilds the geometry when the visible cell range changed (or always when forced).
    void UpdateMap(bool force);
    static void ReleaseCache();
    // Parses a tile-set definition text (`tileSize` scales the shapes); false (logged) when malformed.
    static bool ParseTileSet(char* text, const char* source, float tileSize, STileSetInfo& out);
    // The cached tile set, parsed on first use; an empty one when the definition is missing.
    static const STileSetInfo& GetTileSet(const std::string& name, float tileSize);

    void OnInitialize() override;
    void CreateRenderObjects() override;
    void OnTick(float dt) override;
    void OnRelease() override;
    void GenerateEditorRenderFragments() override {}

    // The cell under a point in the node's local space (x right, rows down); false outside the map.
    bool CellAt(const Vector2& local, unsigned& column, unsigned& row) const;
    unsigned GetNumBodies() const { return unsigned(m_Bodies.size()); }
    const TriangleBuffer& GetOpaqueBuffer() const { return m_Opaque; }
    const TriangleBuffer& GetAlphaBuffer() const { return m_Alpha; }

    // --- Reflected ---
    std::string m_GridMap;
    float m_TileSize = 1.0f;

private:
    void RemoveBodies();
    void CreateBodies();
    // The visible cell range; false when the whole map is to be used.
    bool VisibleRange(int& x0, int& x1, int& y0, int& y1) const;

    CTiledMapResource* m_Map = nullptr;
    CTexture* m_Texture = nullptr;
    const STileSetInfo* m_TileSet = nullptr;
    TriangleBuffer m_Opaque;
    TriangleBuffer m_Alpha;
    RenderObject* m_OpaqueObject = nullptr;
    RenderObject* m_AlphaObject = nullptr;
    int m_X0 = -1, m_X1 = -1, m_Y0 = -1, m_Y1 = -1;
    std::vector<void*> m_Bodies;

    static google::dense_hash_map<std::string, STileSetInfo*>* s_TileSetInfo;
};
