/*
 * Replaces the corners of the parent's first render object with this node's own vertex list, which
 * starts as the unit quad when empty. Each property change re-points the object at the list.
 */
#include "drawables/SpriteDeformerVerts.h"

#include "core/Check.h"
#include "reflection/PropertyBuilder.h"
#include "render/RenderObject.h"
#include "render/RenderTables.h"

VESK_IMPLEMENT_CLASS(CSpriteDeformerVerts, 0)

CSpriteDeformerVerts::CSpriteDeformerVerts()
{
    SetFlag(NF_Tickable);
}

void CSpriteDeformerVerts::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Verts, IProperty::PF_Editable);
}

void CSpriteDeformerVerts::OnInitialize()
{
    CNode::OnInitialize();
    // Filled here rather than in the constructor, so a loaded non-empty list is kept.
    if (m_Verts.empty())
        m_Verts.assign(g_QuadVerts01, g_QuadVerts01 + 4);
}

void CSpriteDeformerVerts::CreateRenderObjects()
{
    CNode* parent = GetParent();
    if (!parent || parent->GetRenderObjects().empty())
        return;
    RenderObject* object = parent->GetRenderObjects().front();
    // The renderer reads as many corners as the object draws.
    VESK_CHECK(m_Verts.size() >= object->m_Count,
               "Sprite verts '%s': %u corners given, %u needed; the sprite keeps its own", m_Name.c_str(),
               unsigned(m_Verts.size()), unsigned(object->m_Count));
    // The object reads the vector's storage directly, so any resize must be followed by another
    // call here.
    object->m_Vertices = m_Verts.data();
}

void CSpriteDeformerVerts::OnPropertyPostChange(IProperty* property)
{
    CNode::OnPropertyPostChange(property);
    if (IsAttached())
        CreateRenderObjects();
}
