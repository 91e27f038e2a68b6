/*
 * Builds a static wall body and its picture from an open line of points. BuildShapes makes a strip
 * in a local CWallMesh and turns each pair of its triangles into one four-corner physics polygon.
 * CreateRenderObjects builds a separate strip in m_Mesh, placed at the body's position, and
 * submits it with an acquired texture. OnInitialize makes the shapes before the base creates the
 * body, and OnRelease hands the texture back.
 */
#include "game/devices/WallNode.h"

#include "core/Check.h"

VESK_IMPLEMENT_CLASS(CGOWallNode, CClass::CF_Placeable)

CGOWallNode::CGOWallNode()
{
    // OnInitialize sets this again before the body is built, so the wall is static even if
    // m_BodyType changed after construction.
    m_BodyType = PBT_Static;
}

void CGOWallNode::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Density, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Friction, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Restitution, IProperty::PF_Editable);
    VESK_PROPERTY(builder, FilterGroupIndex, IProperty::PF_Editable);
    VESK_PROPERTY(builder, FilterMask, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Texture, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Thickness, IProperty::PF_Editable);
    VESK_PROPERTY(builder, UScaler, IProperty::PF_Editable);
    VESK_PROPERTY(builder, EndingOffset, IProperty::PF_Editable);
    VESK_PROPERTY(builder, PhysicsBodyScaler, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Points, IProperty::PF_Editable);
}

bool CGOWallNode::BuildShapes()
{
    CWallMesh local;
    // The physics strip is Thickness times PhysicsBodyScaler wide (0.3 * 2 = 0.6) and uses a zero
    // origin, so its corners stay relative to the body, unlike the drawn strip.
    local.AddStrip(m_Points, false, m_Thickness * m_PhysicsBodyScaler, 0.0f, 1.0f, m_EndingOffset, Vector2());
    // Each segment gives two triangles, so integer division yields one quad per segment, and an
    // odd leftover triangle is dropped.
    std::vector<std::vector<Vector2>> quads(local.TriangleCount() / 2);
    for (size_t i = 0; i < quads.size(); ++i)
    {
        Vector2 first[3];
        Vector2 second[3];
        local.Triangle(i * 2, first);
        local.Triangle(i * 2 + 1, second);
        // The second triangle's last corner goes between first[1] and first[2], so the four
        // corners run around the box; this relies on the vertex order AddStrip writes.
        quads[i] = {first[0], first[1], second[2], first[2]};
    }
    Walls::SetTriangleShapes(this, quads, m_Density, m_Friction, m_Restitution, m_FilterGroupIndex, m_FilterMask);
    // With fewer than two distinct points, the strip has no triangles, so no quads are passed and
    // the body gets no shapes.
    if (m_Shapes.empty())
    {
        VeskLog(LOG_General, "Wall '%s': its %u points make no strip; it has no shape", GetName().c_str(),
                unsigned(m_Points.size()));
        return false;
    }
    return true;
}

void CGOWallNode::OnInitialize()
{
    m_BodyType = PBT_Static;
    // The result is ignored: a wall with no strip still gets its body, just without shapes.
    BuildShapes();
    CPhysicsBody2DNode::OnInitialize();
}

void CGOWallNode::OnRelease()
{
    Walls::ReleaseTexture(m_TextureObject);
    CPhysicsBody2DNode::OnRelease();
}

void CGOWallNode::CreateRenderObjects()
{
    // Both the old render objects and the old texture go first, so a repeated call keeps neither
    // the old submission nor the old texture.
    ReleaseRenderObjects();
    Walls::ReleaseTexture(m_TextureObject);
    const Vector3 at = GetTransform() ? GetTransform()->GetPosition() : Vector3();
    m_Mesh.Clear();
    m_Mesh.AddStrip(m_Points, false, m_Thickness, 0.0f, m_UScaler, m_EndingOffset, Vector2(at.x, at.y));
    m_TextureObject = Walls::AcquireTexture(m_Texture.c_str());
    // An empty mesh is not submitted, but the texture is still held until OnRelease.
    if (!m_Mesh.Empty())
        m_Mesh.Submit(this, m_TextureObject);
}
