#pragma once
#include "core/Name.h"
#include "core/math/Vector2.h"
#include "game/devices/WallMesh_internal.h"
#include "physics/PhysicsBody2DNode.h"

#include <vector>

class CTexture;

// A solid wall shaped by a closed outline ("Points", relative to the body): a static body made of the
// outline's triangles, drawn filled with "TextureFill" and edged with a strip of "TextureBorder".
// Main thread only.
class CGOWallShapeNode : public CPhysicsBody2DNode
{
    VESK_DECLARE_CLASS(CGOWallShapeNode, CPhysicsBody2DNode)
public:
    CGOWallShapeNode();
    void InitClass(CPropertyBuilder& builder);

    // The shapes are made from the outline before the body is.
    void OnInitialize() override;
    void OnRelease() override;
    void CreateRenderObjects() override;

    // Rebuilds the physics shapes from "Points"; false (logged) when the outline cannot be filled.
    bool BuildShapes();
    const CWallMesh& GetFillMesh() const { return m_Fill; }
    const CWallMesh& GetBorderMesh() const { return m_Border; }

    // --- Reflected ---
    float m_Density = 1.0f;
    float m_Friction = 0.2f;
    float m_Restitution = 0.5f;
    unsigned char m_FilterMask = 0;
    CName m_TextureFill = CName("wall_cake_fill");
    CName m_TextureBorder = CName("wall_cake_border");
    float m_BorderHeight = 0.25f;
    float m_BorderWidth = 1.0f;
    float m_BorderUScaler = 1.0f;
    float m_BorderOffset = 0.0f;
    std::vector<Vector2> m_Points;

private:
    void BuildMeshes();

    CWallMesh m_Fill;
    CWallMesh m_Border;
    CTexture* m_FillTexture = nullptr;
    CTexture* m_BorderTexture = nullptr;
};
