/*
 * Builds a solid wall from a closed outline. BuildShapes fills the outline in a local CWallMesh
 * and gives the body one physics polygon per triangle. BuildMeshes makes a filled picture and a
 * closed border strip at the body's position. CreateRenderObjects submits each of them with its
 * own texture. The filter group index is always 0 here, and only the mask comes from the
 * properties.
 */
#include "game/devices/WallShapeNode.h"

#include "core/Check.h"
#include "core/math/Triangulate.h"
#include "reflection/TypeName.h"

VESK_IMPLEMENT_CLASS(CGOWallShapeNode, CClass::CF_Placeable)

CGOWallShapeNode::CGOWallShapeNode()
{
    m_BodyType = PBT_Static;
}

void CGOWallShapeNode::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Density, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Friction, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Restitution, IProperty::PF_Editable);
    VESK_PROPERTY(builder, FilterMask, IProperty::PF_Editable);
    VESK_PROPERTY(builder, TextureFill, IProperty::PF_Editable);
    VESK_PROPERTY(builder, TextureBorder, IProperty::PF_Editable);
    VESK_PROPERTY(builder, BorderHeight, IProperty::PF_Editable);
    // Stored under this name in level data.
    builder.add(&m_BorderWidth, "m_BorderWidth", TTypeName<float>::Get(), std::string(), IProperty::PF_Editable);
    VESK_PROPERTY(builder, BorderUScaler, IProperty::PF_Editable);
    VESK_PROPERTY(builder, BorderOffset, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Points, IProperty::PF_Editable);
}

bool CGOWallShapeNode::BuildShapes()
{
    CWallMesh local;
    // AddFill fails when the points do not form a simple outline that can be filled.
    if (!local.AddFill(m_Points, Vector2()))
    {
        VeskLog(LOG_General, "Wall '%s': its %u points do not make a simple outline; it has no shape", GetName().c_str(),
                unsigned(m_Points.size()));
        // The empty list still goes through SetTriangleShapes, the same call as on success, so
        // both paths set the body's shapes the same way.
        Walls::SetTriangleShapes(this, {}, m_Density, m_Friction, m_Restitution, 0, m_FilterMask);
        return false;
    }
    // One polygon per triangle: an outline that fills to 6 triangles gives 6 three-corner shapes.
    std::vector<std::vector<Vector2>> triangles(local.TriangleCount());
    for (size_t i = 0; i < triangles.size(); ++i)
    {
        Vector2 corners[3];
        local.Triangle(i, corners);
        triangles[i].assign(corners, corners + 3);
    }
    Walls::SetTriangleShapes(this, triangles, m_Density, m_Friction, m_Restitution, 0, m_FilterMask);
    return true;
}

void CGOWallShapeNode::OnInitialize()
{
    m_BodyType = PBT_Static;
    BuildShapes();
    CPhysicsBody2DNode::OnInitialize();
}

void CGOWallShapeNode::OnRelease()
{
    Walls::ReleaseTexture(m_FillTexture);
    Walls::ReleaseTexture(m_BorderTexture);
    CPhysicsBody2DNode::OnRelease();
}

void CGOWallShapeNode::BuildMeshes()
{
    const Vector3 at = GetTransform() ? GetTransform()->GetPosition() : Vector3();
    const Vector2 origin(at.x, at.y);
    m_Fill.Clear();
    m_Border.Clear();
    // If the outline cannot be filled, m_Fill stays empty, and CreateRenderObjects then skips
    // submitting it.
    m_Fill.AddFill(m_Points, origin);
    // The border sits on the outline's outer side whichever way the points run.
    const float outward = Triangulate::Area(m_Points) >= 0.0f ? -1.0f : 1.0f;
    // For example, 0.25 * 1.0 gives a border 0.25 tall.
    const float height = m_BorderHeight * m_BorderWidth;
    // The strip's centre moves half its height plus BorderOffset: with height 0.25 and offset 0,
    // that is 0.125, so its inner edge lies on the outline.
    m_Border.AddStrip(m_Points, true, height, outward * (height * 0.5f + m_BorderOffset), m_BorderUScaler, 0.0f, origin,
                      true);
}

void CGOWallShapeNode::CreateRenderObjects()
{
    ReleaseRenderObjects();
    // Both textures are released before new ones are acquired, so repeated calls do not pile up
    // references.
    Walls::ReleaseTexture(m_FillTexture);
    Walls::ReleaseTexture(m_BorderTexture);
    BuildMeshes();
    m_FillTexture = Walls::AcquireTexture(m_TextureFill.c_str());
    m_BorderTexture = Walls::AcquireTexture(m_TextureBorder.c_str());
    if (!m_Fill.Empty())
        m_Fill.Submit(this, m_FillTexture);
    if (!m_Border.Empty())
        m_Border.Submit(this, m_BorderTexture);
}
