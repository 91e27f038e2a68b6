/*
 * Builds a sprite's single quad from its size, anchor and texture, and manages the texture's
 * reference count. CreateRenderObjects reloads the named texture, resolves the size through
 * GetRealSize, places the four corners in local space, and fills one render object. The object
 * refers to the transform's world matrix and m_Color, so those can change without a rebuild. Any
 * property change rebuilds the quad, then passes the change on to deformer children. A grid
 * deformer sets SNF_DeformedByGrid, and the sprite then builds nothing.
 */
#include "drawables/SpriteNode.h"

#include "core/Check.h"
#include "drawables/DrawableServices.h"
#include "drawables/SpriteDeformerGrid.h"
#include "drawables/SpriteDeformerTexture.h"
#include "drawables/SpriteDeformerVerts.h"
#include "reflection/Enum.h"
#include "reflection/PropertyBuilder.h"
#include "render/RenderObject.h"
#include "render/RenderTables.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"
#include "scene/WorldServices.h"

#include <algorithm>
#include <cmath>

VESK_IMPLEMENT_CLASS(CSpriteNode, 0)

namespace
{
// Load flags of sprite textures: clamped, and mip-mapped where the camera can shrink them.
constexpr unsigned kFlags2D = 0x8004;
constexpr unsigned kFlagsCamera = 0x8024;
} // namespace

void CSpriteNode::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Size, IProperty::PF_Editable);
    VESK_PROPERTY(builder, AnchorPoint, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Texture, IProperty::PF_Editable);
}

void CSpriteNode::SetTexture(const std::string& texture)
{
    m_Texture = texture;
    if (IsAttached())
        CreateRenderObjects();
}

void CSpriteNode::SetAnchorPoint(const Vector2& anchor)
{
    m_AnchorPoint = anchor;
    if (m_Transform)
        if (CNode* owner = m_Transform->GetOwner())
            owner->RequestUpdateTransform();
    // The anchor lives in the vertices, so a moved anchor needs them rebuilt.
    if (IsAttached())
        CreateRenderObjects();
}

// Example: with a 64 x 32 texture, a size of (-1, -1) gives (64, 32) and (2, 0) gives (2, 1).
// Without a texture, m_Size is returned as stored, negative values included.
Vector2 CSpriteNode::GetRealSize(bool original) const
{
    Vector2 size = m_Size;
    if (!m_TextureObject)
        return size;
    float tw = float(m_TextureObject->GetWidth());
    float th = float(m_TextureObject->GetHeight());
    // The original size is used only when both original dimensions are nonzero.
    if (original && m_TextureObject->GetOriginalWidth() && m_TextureObject->GetOriginalHeight())
    {
        tw = float(m_TextureObject->GetOriginalWidth());
        th = float(m_TextureObject->GetOriginalHeight());
    }
    if (size.x < 0.0f)
        size.x = -size.x * tw;
    if (size.y < 0.0f)
        size.y = -size.y * th;
    // The test reads m_Size, not the resolved size, so only a stored 0 follows the aspect ratio.
    // When both are 0, the height is derived and stays 0.
    if (m_Size.y == 0.0f && tw > 0.0f)
        size.y = size.x * th / tw;
    else if (m_Size.x == 0.0f && th > 0.0f)
        size.x = size.y * tw / th;
    return size;
}

// ---------------------------------------------------------------------------------------------------
// Life cycle

void CSpriteNode::OnInitialize()
{
    CDrawableNode::OnInitialize();
    CTransform* transform = GetNearestTransform();
    // A pass set earlier, or a sprite with no transform, keeps its current passes.
    if (m_RenderPasses != 0 || !transform)
        return;
    const char* passName = (transform->GetFlags() & TF_SnapToPixel) ? "GUI2D" : "Main3D";
    int pass = 0;
    if (!GetRenderPassesEnum()->FindValue(CName(passName), pass))
        return;
    m_RenderPasses = (unsigned short)pass;
    // The node resolves its pass object when told its passes changed.
    if (IProperty* property = GetClass()->FindProperty(CName("RenderPasses")))
        CNode::OnPropertyPostChange(property);
}

void CSpriteNode::ReleaseTexture()
{
    // Uncounted textures (ShowUncountedTexture) are only forgotten, never DecRef'd.
    if (m_TextureObject && m_TextureCounted)
        m_TextureObject->DecRef();
    m_TextureObject = nullptr;
    m_TextureCounted = false;
}

void CSpriteNode::ShowUncountedTexture(CTexture* texture)
{
    ReleaseTexture();
    // m_TextureCounted stays false, so the caller keeps ownership of this reference.
    m_TextureObject = texture;
}

void CSpriteNode::OnRelease()
{
    m_OwnTexCoords.clear();
    m_OwnTexCoords.shrink_to_fit();
    ReleaseTexture();
    CDrawableNode::OnRelease();
}

// ---------------------------------------------------------------------------------------------------
// The quad

void CSpriteNode::CreateRenderObjects()
{
    ReleaseRenderObjects();
    // Render objects are released first, so a detached or grid-deformed sprite ends up drawing
    // nothing.
    if (!IsAttached() || HasFlag(SNF_DeformedByGrid))
        return;
    CTransform* transform = GetNearestTransform();
    VESK_CHECK(transform, "Null Sprite Transform: %s", m_Name.c_str());
    const bool ortho = IsOrtho();
    // A texture set through ShowUncountedTexture survives an empty name; only a counted one is
    // dropped.
    if (m_Texture.empty() && m_TextureCounted)
        ReleaseTexture(); // the name was cleared
    if (!m_Texture.empty())
    {
        ReleaseTexture();
        // The texture is fetched again on every rebuild, with load flags chosen by whether the
        // pass is orthographic.
        const std::string name = Drawables::ResolveTextVariable(m_Texture);
        m_TextureObject =
            GResourceManager ? GResourceManager->GetResource<CTexture>(name, ortho ? kFlags2D : kFlagsCamera) : nullptr;
        if (m_TextureObject)
        {
            m_TextureObject->IncRef();
            m_TextureCounted = true;
        }
    }

    RenderObject* object = NewRenderObject(false);
    const Vector2 size = GetRealSize(false);
    const Vector2 original = GetRealSize(true);
    const float ax = -m_AnchorPoint.x;
    const float ay = ortho ? -m_AnchorPoint.y : -(1.0f - m_AnchorPoint.y);
    const Vector3* corners = ortho ? g_QuadVerts01 : g_QuadVerts10;
    const bool snap = m_Transform && (m_Transform->GetFlags() & TF_SnapToPixel);
    CTexture* texture = m_TextureObject;
    m_LocalBounds.SetEmpty();
    for (int i = 0; i < 4; ++i)
    {
        const Vector3& c = corners[i];
        float x, y;
        if (texture)
        {
            x = c.x * size.x;
            y = c.y * size.y;
            // Trim offsets are applied only when the sprite uses the texture's own coordinates and
            // the size is given in texel multiples (negative). The orthographic y case applies
            // them for any size sign.
            if (m_OwnTexCoords.empty())
            {
                // An atlas entry is trimmed to its visible pixels: put them where the untrimmed picture had them.
                if (m_Size.x < 0.0f)
                    x += -m_Size.x * float(texture->GetOffsetX());
                if (ortho)
                    y += std::fabs(m_Size.y) * float(texture->GetOffsetY());
                else if (m_Size.y < 0.0f)
                    y += -m_Size.y * float(int(texture->GetOriginalHeight()) - texture->GetOffsetY() -
                                           int(texture->GetHeight()));
            }
            // The anchor is taken against the untrimmed size, so trimmed atlas entries keep the
            // same pivot.
            x += ax * original.x;
            y += ay * original.y;
        }
        else
        {
            // Example: a size of (2, 1) with anchor (0.5, 0.5) in an orthographic pass gives x of
            // -1 or 1 for corner x of 0 or 1.
            x = (c.x + ax) * size.x;
            y = (c.y + ay) * size.y;
        }
        // Rounds half up: 2.5 becomes 3, and -2.5 becomes -2.
        if (snap)
        {
            x = std::floor(x + 0.5f);
            y = std::floor(y + 0.5f);
        }
        m_Quad[i] = Vector3(x, y, c.z);
        m_LocalBounds.AddPoint(m_Quad[i]);
    }
    // The quad and bounds are already set, so hit tests still work when no render object could be
    // made.
    if (!object)
        return;

    object->m_Primitive = RenderObject::RP_TriangleStrip;
    object->m_Count = 4;
    object->m_Vertices = m_Quad;
    object->m_VertexFormat = 0;
    object->m_Matrix = &transform->m_WorldMatrix;
    object->m_Texture = texture;
    // Coordinate source in order of precedence: the sprite's own coordinates, then the texture's
    // atlas UVs, then the default table.
    if (!m_OwnTexCoords.empty())
        object->m_TexCoords = m_OwnTexCoords.data();
    else if (texture && texture->GetUVs())
        object->m_TexCoords = texture->GetUVs();
    else
        object->m_TexCoords = g_TexCoords;
    object->m_ColorRef = &m_Color;
    object->m_BlendMode = int(m_BlendMode);
    object->m_MaterialKind = texture ? RenderObject::RM_Texture : RenderObject::RM_Color;
    // A negative colour alpha overrides the material kind chosen above.
    if (m_Color.a < 0.0f)
        object->m_MaterialKind = RenderObject::RM_TextureWithColors;
}

bool CSpriteNode::OnInputHitTest(const Vector3& position)
{
    CTransform* transform = GetNearestTransform();
    if (!transform || m_LocalBounds.IsEmpty())
        return false;
    Vector3 point = position;
    if (!IsOrtho())
        point = Drawables::ToPassPlane(GetRenderPass(), position);
    const Matrix& world = transform->GetWorldMatrix();
    // Corners 0 and 3 are treated as opposite corners of the strip. The test is the axis-aligned
    // box of those two world points, so a rotated sprite is tested against that box.
    const Vector3 a = world.TransformPoint(m_Quad[0]);
    const Vector3 b = world.TransformPoint(m_Quad[3]);
    return point.x >= std::min(a.x, b.x) && point.x <= std::max(a.x, b.x) && point.y >= std::min(a.y, b.y) &&
           point.y <= std::max(a.y, b.y);
}

void CSpriteNode::OnPropertyPostChange(IProperty* property)
{
    // A sprite under a grid deformer has SNF_DeformedByGrid set, so the rebuild below leaves it
    // empty and the grid does the drawing.
    CDrawableNode::OnPropertyPostChange(property);
    if (IsAttached())
        CreateRenderObjects();
    // The deformers draw from the sprite's values, so they rebuild after it.
    for (CNode* child = GetChildren(); child; child = child->GetNextSibling())
        if (child->IsA<CSpriteDeformerGrid>() || child->IsA<CSpriteDeformerTexture>() ||
            child->IsA<CSpriteDeformerVerts>())
            child->OnPropertyPostChange(property);
}
