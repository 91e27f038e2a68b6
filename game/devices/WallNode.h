#pragma once
#include "core/Name.h"
#include "core/math/Vector2.h"
#include "game/devices/WallMesh_internal.h"
#include "physics/PhysicsBody2DNode.h"

#include <vector>

class CTexture;

// A wall strip along an open line of "Points" (relative to the body), "Thickness" wide, textured with
// "Texture" repeating along it; a static body of one box per segment, "PhysicsBodyScaler" times as
// thick as the picture. Main thread only.
class CGOWallNode : public CPhysicsBody2DNode
{
    VESK_DECLARE_CLASS(CGOWallNode, CPhysicsBody2DNode)
public:
    CGOWallNode();
    void InitClass(CPropertyBuilder& builder);

    void OnInitialize() override;
    void OnRelease() override;
    void CreateRenderObjects() override;

    // Rebuilds the physics shapes from "Points"; false (logged) with fewer than two distinct points.
    bool BuildShapes();
    const CWallMesh& GetMesh() const { return m_Mesh; }

    // --- Reflected ---
    float m_Density = 1.0f;
    float m_Friction = 0.2f;
    float m_Restitution = 0.5f;
    short m_FilterGroupIndex = 0;
    unsigned char m_FilterMask = 0;
    CName m_Texture = CName("wall_01");
    float m_Thickness = 0.3f;
    float m_UScaler = 1.0f;
    float m_EndingOffset = 0.0f;
    float m_PhysicsBodyScaler = 1.0f;
    std::vector<Vector2> m_Points;

private:
    CWallMesh m_Mesh;
    CTexture* m_TextureObject = nullptr;
};
