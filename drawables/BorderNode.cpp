/*
 * Draws a framed panel as four textured triangle buffers: corners, fill, vertical edges and
 * horizontal edges. Each buffer becomes its own render object sharing the node's world matrix,
 * color and blend mode. CreateRenderObjects is the one rebuild path: it clears the buffers,
 * fetches and references the four textures named from the style, lays out the quads from the drawn
 * size, tile size and anchor, and records local bounds. SetSize and property changes call it again
 * while attached. The texture references are given back in ReleaseTextures, on each rebuild and on
 * release.
 */
#include "drawables/BorderNode.h"

#include "core/Check.h"
#include "drawables/DrawableServices.h"
#include "reflection/PropertyBuilder.h"
#include "render/RenderObject.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"

#include <algorithm>
#include <cmath>

VESK_IMPLEMENT_CLASS(CBorderNode, 0)

namespace
{
// The pass used when the render-pass enum has no "GUI2D" entry.
constexpr unsigned short kDefaultGUIPass = 8;
const char* const kSuffixes[4] = {"_cr", "_fill", "_ev", "_eh"};
// Corners are clamped; the repeating pieces wrap.
constexpr unsigned kFlags[4] = {0x8000, 0, 0, 0};
} // namespace

CBorderNode::CBorderNode()
{
    int pass = kDefaultGUIPass;
    // Reset after a failed lookup, so the result never depends on what FindValue left in pass.
    if (!GetRenderPassesEnum()->FindValue(CName("GUI2D"), pass))
        pass = kDefaultGUIPass;
    m_RenderPasses = (unsigned short)pass;
    m_BlendMode = BM_Alpha;
}

void CBorderNode::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Size, IProperty::PF_Editable);
    VESK_PROPERTY(builder, 3DScale, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Style, IProperty::PF_Editable);
    VESK_PROPERTY(builder, TileSize, IProperty::PF_Editable);
    VESK_PROPERTY(builder, AnchorPoint, IProperty::PF_Editable);
}

void CBorderNode::SetSize(const Vector2& size)
{
    m_Size = size;
    if (IsAttached())
        CreateRenderObjects();
}

Vector2 CBorderNode::GetDrawnSize() const
{
    // With tile 32 and size (40, 100), the drawn size is (64, 100), since the frame needs room for
    // two corners each way.
    return Vector2(std::max(m_Size.x, 2.0f * m_TileSize), std::max(m_Size.y, 2.0f * m_TileSize));
}

void CBorderNode::OnInitialize()
{
    CDrawableNode::OnInitialize();
    if (m_Style.empty())
        m_Style = "gui\\border_glass";
    // A tiny transform scale is moved into m_3DScale and the transform reset to 1. The frame is
    // then laid out in tile units and scaled only when built for a camera pass.
    if (m_Transform && m_Transform->GetScale().x < 0.1f)
    {
        m_3DScale = m_Transform->GetScale().x;
        m_Transform->SetScale(Vector3(1.0f, 1.0f, 1.0f));
    }
}

void CBorderNode::ReleaseTextures()
{
    for (CTexture*& texture : m_Textures)
    {
        if (texture)
            texture->DecRef();
        texture = nullptr;
    }
}

void CBorderNode::OnRelease()
{
    ReleaseTextures();
    CDrawableNode::OnRelease();
}

void CBorderNode::OnPropertyPostChange(IProperty* property)
{
    CDrawableNode::OnPropertyPostChange(property);
    if (IsAttached())
        CreateRenderObjects();
}

void CBorderNode::CreateRenderObjects()
{
    ReleaseRenderObjects();
    for (TriangleBuffer& buffer : m_Buffers)
        buffer.Clear();
    if (!m_Transform)
        return;
    // !(t > 0) rejects zero, negatives and NaN in one test; infinite values are rejected
    // separately.
    if (!(m_TileSize > 0.0f) || !std::isfinite(m_TileSize) || !std::isfinite(m_Size.x) || !std::isfinite(m_Size.y))
    {
        VeskLog(LOG_General, "Border '%s': tile size %g and size %g x %g cannot be drawn", m_Name.c_str(),
                double(m_TileSize), double(m_Size.x), double(m_Size.y));
        return;
    }
    // Old references are released before new ones are taken, so each rebuild holds at most one per
    // texture.
    ReleaseTextures();
    for (int i = 0; i < 4; ++i)
    {
        // The texture name is the style plus a suffix, for example "gui\\border_glass_cr".
        m_Textures[i] = GResourceManager ? GResourceManager->GetResource<CTexture>(m_Style + kSuffixes[i], kFlags[i])
                                         : nullptr;
        if (m_Textures[i])
            m_Textures[i]->IncRef();
    }

    const bool ortho = IsOrtho();
    Vector2 size = GetDrawnSize();
    float t = m_TileSize;
    if (!ortho)
    {
        // In a camera pass, sizes shrink by m_3DScale: 100 × 64 at 0.01 becomes 1 × 0.64, with the
        // tile 32 becoming 0.32.
        size = size * m_3DScale;
        t *= m_3DScale;
    }
    const float w = size.x, h = size.y;
    // Rows run down the frame: +y in 2D passes, -y in camera passes.
    const float down = ortho ? 1.0f : -1.0f;
    // The anchor picks the frame point at the node's origin: anchor 0.5 and w 100 place the frame
    // from -50 to 50.
    const float left = -m_AnchorPoint.x * w;
    auto X = [&](float fromLeft) { return left + fromLeft; };
    auto Y = [&](float fromTop) { return down * (fromTop - m_AnchorPoint.y * h); };
    auto quad = [&](TriangleBuffer& buffer, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                    float v1) {
        buffer.AddQuadT(Vector3(X(x0), Y(y0), 0), TexCoord(u0, v0), Vector3(X(x1), Y(y0), 0), TexCoord(u1, v0),
                        Vector3(X(x0), Y(y1), 0), TexCoord(u0, v1), Vector3(X(x1), Y(y1), 0), TexCoord(u1, v1));
    };
    // For w 100 and t 32, innerW is 36 and repeatX is 1.125, so the edge and fill textures repeat
    // 1.125 times across.
    const float innerW = w - 2.0f * t, innerH = h - 2.0f * t;
    const float repeatX = t > 0.0f ? innerW / t : 0.0f, repeatY = t > 0.0f ? innerH / t : 0.0f;
    // Corners: one quadrant of the corner texture each.
    quad(m_Buffers[0], 0, 0, t, t, 0, 0, 0.5f, 0.5f);
    // Each corner takes the texture quadrant on its own side, for example the top-right quad uses
    // u 0.5 to 1 and v 0 to 0.5.
    quad(m_Buffers[0], w - t, 0, w, t, 0.5f, 0, 1, 0.5f);
    quad(m_Buffers[0], 0, h - t, t, h, 0, 0.5f, 0.5f, 1);
    quad(m_Buffers[0], w - t, h - t, w, h, 0.5f, 0.5f, 1, 1);
    // At the minimum size (w = 2t) the inner extent is 0, so only the corners are built.
    if (innerW > 0.0f && innerH > 0.0f)
        quad(m_Buffers[1], t, t, w - t, h - t, 0, 0, repeatX, repeatY);
    if (innerH > 0.0f)
    {
        // The left edge uses the left half of the "_ev" texture and the right edge the right half,
        // repeating downward.
        quad(m_Buffers[2], 0, t, t, h - t, 0, 0, 0.5f, repeatY);
        quad(m_Buffers[2], w - t, t, w, h - t, 0.5f, 0, 1, repeatY);
    }
    if (innerW > 0.0f)
    {
        // The top edge uses the top half of the "_eh" texture and the bottom edge the bottom half,
        // repeating across.
        quad(m_Buffers[3], t, 0, w - t, t, 0, 0, repeatX, 0.5f);
        quad(m_Buffers[3], t, h - t, w - t, h, 0, 0.5f, repeatX, 1);
    }
    m_LocalBounds.SetEmpty();
    // Two opposite frame corners span the full drawn rectangle in local space.
    m_LocalBounds.AddPoint(Vector3(X(0), Y(0), 0));
    m_LocalBounds.AddPoint(Vector3(X(w), Y(h), 0));

    for (int i = 0; i < 4; ++i)
    {
        // A missing fill leaves the inside open; a missing piece draws nothing rather than a blank quad.
        if (!m_Textures[i] || !m_Buffers[i].IsValid())
            continue;
        // If no render object is available, that piece is skipped and the others still draw.
        RenderObject* object = NewRenderObject(false);
        if (!object)
            continue;
        m_Buffers[i].SetToRenderObject(object);
        // The object reads the node's world matrix by address, so moving the node needs no
        // rebuild.
        object->m_Matrix = &m_Transform->m_WorldMatrix;
        object->m_Texture = m_Textures[i];
        object->m_MaterialKind = RenderObject::RM_Texture;
        object->m_BlendMode = int(m_BlendMode);
        object->m_ColorRef = &m_Color;
    }
}

bool CBorderNode::OnInputHitTest(const Vector3& position)
{
    if (!m_Transform)
        return false;
    Vector3 point = position;
    // Window coordinates are mapped onto the pass's z = 0 plane before comparing with world
    // positions.
    if (!IsOrtho())
        point = Drawables::ToPassPlane(GetRenderPass(), position);
    const Vector3 scale = m_Transform->GetWorldScale();
    const Vector3 at = m_Transform->GetWorldPosition();
    // The absolute world scale keeps the width positive for a mirrored node. For example, scale -2
    // and size 100 give w 200.
    const float w = m_Size.x * std::fabs(scale.x), h = m_Size.y * std::fabs(scale.y);
    // With anchor 0.5, w 100 and x 10, the accepted x range is -40 to 60, edges included.
    const float x0 = at.x - m_AnchorPoint.x * w, y0 = at.y - m_AnchorPoint.y * h;
    return point.x >= x0 && point.x <= x0 + w && point.y >= y0 && point.y <= y0 + h;
}
