#pragma once
#include "core/math/Vector2.h"
#include "drawables/DrawableNode.h"
#include "render/TriangleBuffer.h"

#include <string>

class CTexture;

// A nine-slice frame drawn from four textures named after "Style": "_cr" (the four corners, one per
// quadrant), "_ev" (left and right edges, repeated down), "_eh" (top and bottom edges, repeated across)
// and "_fill" (the inside, repeated; optional). "TileSize" is the corner size and the repeat length;
// the frame is never smaller than two corners. Main thread only.
class CBorderNode : public CDrawableNode
{
    VESK_DECLARE_CLASS(CBorderNode, CDrawableNode)
public:
    CBorderNode();
    void InitClass(CPropertyBuilder& builder);

    // Stores the size and rebuilds.
    void SetSize(const Vector2& size);
    // The outer size drawn (Size, at least 2 x TileSize each way, before 3DScale).
    Vector2 GetDrawnSize() const;

    void OnInitialize() override;
    void CreateRenderObjects() override;
    bool OnInputHitTest(const Vector3& position) override;
    void OnPropertyPostChange(IProperty* property) override;
    void OnRelease() override;

    const TriangleBuffer& GetCorners() const { return m_Buffers[0]; }
    const TriangleBuffer& GetFill() const { return m_Buffers[1]; }
    const TriangleBuffer& GetVerticalEdges() const { return m_Buffers[2]; }
    const TriangleBuffer& GetHorizontalEdges() const { return m_Buffers[3]; }

    // --- Reflected ---
    Vector2 m_Size = Vector2(100.0f, 50.0f);
    float m_3DScale = 0.01f;
    std::string m_Style;
    float m_TileSize = 32.0f;
    Vector2 m_AnchorPoint = Vector2(0.5f, 0.5f);

private:
    void ReleaseTextures();

    // Corners, fill, vertical edges, horizontal edges.
    CTexture* m_Textures[4] = {nullptr, nullptr, nullptr, nullptr};
    TriangleBuffer m_Buffers[4];
};
