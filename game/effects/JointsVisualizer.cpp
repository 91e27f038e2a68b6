/*
 * Draws every distance joint among this node's siblings as a textured rope. OnPlay gives each
 * joint rope-like spring settings. OnTick calls BuildQuads, which rebuilds one quad per joint from
 * the joints' current world anchor points and points the render object at the member arrays.
 * CreateRenderObjects makes that render object and holds the rope texture, and OnRelease empties
 * the arrays and the texture.
 */
#include "game/effects/JointsVisualizer.h"

#include "core/math/Vector2.h"
#include "physics/PhysicsDistanceJoint2DNode.h"
#include "render/GfxDriver.h"
#include "render/RenderObject.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"

#include <cmath>

VESK_IMPLEMENT_CLASS(CGOJointsVisualizer, CClass::CF_Placeable)

namespace
{
// World-space camera textures, as the ropes of the web ask for them.
constexpr unsigned RopeTextureFlags = 0x24;
// 16-bit indices: four vertices a rope.
constexpr size_t MaxRopes = 0x10000 / 4;
}

CGOJointsVisualizer::CGOJointsVisualizer()
{
    SetFlag(NF_Tickable);
}

void CGOJointsVisualizer::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Texture, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Width, IProperty::PF_Editable);
}

std::vector<CPhysicsDistanceJoint2DNode*> CGOJointsVisualizer::FindJoints() const
{
    // Collects the parent's joint children that are not marked for destruction; with no parent the
    // list is empty.
    std::vector<CPhysicsDistanceJoint2DNode*> joints;
    if (CNode* parent = GetParent())
        for (CNode* node = parent->GetChildren(); node; node = node->GetNextSibling())
            if (auto* joint = Cast<CPhysicsDistanceJoint2DNode>(node); joint && !joint->IsMarkedToDestroy())
                joints.push_back(joint);
    return joints;
}

void CGOJointsVisualizer::OnPlay()
{
    CNode::OnPlay();
    for (CPhysicsDistanceJoint2DNode* joint : FindJoints())
    {
        // The properties serve a joint made later; the live joint takes the setters.
        joint->m_DampingRatio = RopeDampingRatio;
        joint->m_FrequencyHz = RopeFrequencyHz;
        // Shrinking is allowed on every joint, valid or not.
        joint->SetAllowShrink(true);
        // Only joints that are already live take the setters.
        if (joint->IsValid())
        {
            joint->SetDampingRatio(RopeDampingRatio);
            joint->SetFrequency(RopeFrequencyHz);
        }
    }
}

void CGOJointsVisualizer::OnTick(float)
{
    BuildQuads();
}

void CGOJointsVisualizer::BuildQuads()
{
    // The quads are rebuilt from scratch every tick, so moved or removed joints show at once.
    m_Vertices.clear();
    m_TexCoords.clear();
    // A non-finite width counts as 0, and a negative width counts as its size.
    const float width = std::isfinite(m_Width) ? std::fabs(m_Width) : 0.0f;
    // The texture keeps its proportions: one repeat every two widths along the rope.
    const float repeatsPerUnit = width > 0.0f ? 0.5f / width : 0.0f;
    for (const CPhysicsDistanceJoint2DNode* joint : FindJoints())
    {
        // Stops at the first joint missing a body, so later joints are not drawn either, and stops
        // at the rope cap.
        if (!joint->m_Body1 || !joint->m_Body2 || m_Vertices.size() / 4 == MaxRopes)
            break;
        const Vector2 a2 = joint->GetWorldPointA();
        const Vector2 b2 = joint->GetWorldPointB();
        const Vector3 a(a2.x, a2.y, 0.0f);
        const Vector3 b(b2.x, b2.y, 0.0f);
        // Normalize leaves n pointing from b to a and returns the rope's length.
        Vector2 n = a2 - b2;
        const float length = n.Normalize();
        // Coincident anchors fall back to an upward direction, giving a horizontal quad.
        if (length == 0.0f)
            n = Vector2(0.0f, 1.0f);
        // s is half the width across the rope: width 0.2 puts each edge 0.1 from the centre line.
        const Vector3 s = Vector3(-n.y, n.x, 0.0f) * (width * 0.5f);
        const float v = length * repeatsPerUnit;
        // The corners a-s, a+s, b-s and b+s match the index pattern (0,1,2) and (2,1,3).
        m_Vertices.insert(m_Vertices.end(), {a - s, a + s, b - s, b + s});
        m_TexCoords.insert(m_TexCoords.end(), {TexCoord(0.0f, 0.0f), TexCoord(1.0f, 0.0f), TexCoord(0.0f, v), TexCoord(1.0f, v)});
    }
    const size_t quads = m_Vertices.size() / 4;
    // Indices only grow. They are appended for quads beyond those already indexed and kept across
    // ticks, since the pattern never changes.
    for (size_t quad = m_Indices.size() / 6; quad < quads; ++quad)
    {
        const auto first = static_cast<uint16_t>(quad * 4);
        m_Indices.insert(m_Indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 2),
                                           uint16_t(first + 1), uint16_t(first + 3)});
    }
    if (m_RenderObject)
    {
        // The pointers are renewed every build because the inserts above can reallocate the
        // arrays.
        m_RenderObject->m_Vertices = m_Vertices.data();
        m_RenderObject->m_TexCoords = m_TexCoords.data();
        m_RenderObject->m_Indices = m_Indices.data();
        m_RenderObject->m_IndexCount = int(quads * 6);
        m_RenderObject->m_Count = uint16_t(quads * 2);
    }
}

void CGOJointsVisualizer::CreateRenderObjects()
{
    ReleaseRenderObjects();
    m_RenderObject = nullptr;
    HoldTexture(m_TextureObject, m_Texture.c_str(), RopeTextureFlags);
    RenderObject* object = NewRenderObject(false);
    // Without a render object BuildQuads still runs each tick, but nothing is handed over to draw.
    if (!object)
        return;
    m_RenderObject = object;
    object->m_Primitive = RenderObject::RP_Triangles;
    object->m_Flags |= RenderObject::RF_WorldSpace;
    object->m_VertexFormat = 0;
    object->m_Texture = m_TextureObject;
    // Without a texture the ropes draw with plain colour.
    object->m_MaterialKind = m_TextureObject ? RenderObject::RM_Texture : RenderObject::RM_Color;
    object->m_BlendMode = BM_Alpha; // the rope's frayed edges
    // Nothing is drawn until BuildQuads sets the counts.
    object->m_Count = 0;
    BuildQuads();
}

void CGOJointsVisualizer::OnRelease()
{
    m_Vertices.clear();
    m_TexCoords.clear();
    m_Indices.clear();
    m_RenderObject = nullptr;
    HoldTexture(m_TextureObject, std::string(), 0);
    CNode::OnRelease();
}
