#pragma once
#include "core/Name.h"
#include "core/math/TexCoord.h"
#include "core/math/Vector3.h"
#include "scene/Node.h"

#include <cstdint>
#include <vector>

class CPhysicsDistanceJoint2DNode;
class CTexture;
struct RenderObject;

// Draws the distance joints among its siblings (the children of its parent) as textured ropes: one quad
// per joint from world anchor A to world anchor B, "Width" wide, the texture repeating along the rope.
// When the game starts it makes those joints soft ropes that only pull (shrinking allowed, damping
// ratio 0.5, 3.5 Hz). The batch is rebuilt every tick; a joint that lost a body ends the batch there.
// Main thread only.
class CGOJointsVisualizer : public CNode
{
    VESK_DECLARE_CLASS(CGOJointsVisualizer, CNode)
public:
    static constexpr float RopeDampingRatio = 0.5f;
    static constexpr float RopeFrequencyHz = 3.5f;

    CGOJointsVisualizer();
    void InitClass(CPropertyBuilder& builder);
    void OnPlay() override;
    void OnTick(float dt) override;
    void CreateRenderObjects() override;
    void OnRelease() override;

    // Four corners per joint (A - s, A + s, B - s, B + s) with s across the rope, rebuilt every tick.
    void BuildQuads();
    const std::vector<Vector3>& GetVertices() const { return m_Vertices; }
    const std::vector<TexCoord>& GetTexCoords() const { return m_TexCoords; }
    unsigned GetNumQuads() const { return unsigned(m_Vertices.size() / 4); }
    // The distance joints among the siblings, in child order.
    std::vector<CPhysicsDistanceJoint2DNode*> FindJoints() const;

    // --- Reflected ---
    CName m_Texture = CName("rope_fat");
    float m_Width = 0.15f;

private:
    std::vector<Vector3> m_Vertices;
    std::vector<TexCoord> m_TexCoords;
    std::vector<uint16_t> m_Indices;
    RenderObject* m_RenderObject = nullptr;
    CTexture* m_TextureObject = nullptr;
};
