// Ready-made render objects (sprites, outlines, circles, lines, text) and the immediate-mode calls.
#include "render/Renderer.h"

#include "core/Check.h"
#include "render/GfxDriver.h"
#include "render/RenderObject.h"
#include "render/RenderPass.h"
#include "render/RenderTables.h"
#include "render/RenderText.h"
#include "render/TriangleBuffer.h"
#include "resources/Texture.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
// Owned separate 3-float positions; the renderer frees them with the object.
float* OwnVertices(RenderObject* object, unsigned count)
{
    // Allocates count x 3 floats as raw bytes and marks the object as their owner. m_Count is
    // 16-bit, so callers keep count below 65536: a circle has at most 4097 points and a line list
    // at most 65534.
    auto* bytes = new unsigned char[count * 3 * sizeof(float)];
    object->m_Vertices = bytes;
    object->m_OwnFlags |= RenderObject::ROF_OwnsVertices;
    object->m_VertexFormat = 0;
    object->m_Count = uint16_t(count);
    return reinterpret_cast<float*>(bytes);
}

// A pass that draws through a camera, either its own or the default one.
bool IsCameraPass(const CRenderPass* pass) { return pass && (pass->m_Camera || pass->m_UsesDefaultCamera); }

RenderObject* NewLineObject(CRenderer& renderer, unsigned short pass, const Color& color, int primitive,
                            bool immediate)
{
    // Shared set-up for outlines, circles and line lists: world-space, plain colour, primitive
    // chosen by the caller.
    RenderObject* object = renderer.CreateRenderObject(pass, immediate, false);
    object->m_Primitive = primitive;
    object->m_Flags |= RenderObject::RF_WorldSpace;
    object->m_Color = color;
    // Blends only when the colour is not fully opaque: a = 0.5 blends, a = 1 draws without
    // blending.
    object->m_BlendMode = color.a != 1.0f ? BM_Alpha : BM_Disabled;
    return object;
}

// Glyph quads of `text` in world space, laid out by the installed text hook.
RenderObject* NewTextObject(CRenderer& renderer, unsigned short pass, CFontResource* font, const Vector3& position,
                            const Color& color, TriangleBuffer* buffer, const char* text, bool immediate)
{
    if (!font || !buffer || !text)
        return nullptr;
    // Emptied first so the buffer holds only this text's glyphs.
    buffer->Clear();
    CTexture* texture = RenderText().LayoutText(font, position, *buffer, text);
    // No object is created when the layout gives no texture or no vertices.
    if (!texture || !buffer->IsValid())
        return nullptr;
    RenderObject* object = renderer.CreateRenderObject(pass, immediate, false);
    // The object points into the buffer's vectors, so the buffer must stay unchanged and alive
    // while the object is drawn.
    buffer->SetToRenderObject(object);
    object->m_Flags |= RenderObject::RF_WorldSpace;
    object->m_Texture = texture;
    object->m_MaterialKind = RenderObject::RM_Texture;
    object->m_BlendMode = BM_Alpha;
    object->m_Color = color;
    return object;
}
}

RenderObject* CRenderer::AddSprite(unsigned short pass, CTexture* texture, const Vector3& position,
                                   const Vector3& size, const Vector3& pivot, const Vector3& rotation,
                                   const Color& color, int blendMode, bool immediate)
{
    RenderObject* object = CreateRenderObject(pass, immediate, false);
    // The matrix is translate x rotate x scale x pivot shift, applied to a quad vertex from right
    // to left. The pivot is taken off in quad units before scaling, so pivot (0.5, 0.5) on size
    // (100, 50) becomes an offset of (50, 25) before the rotation and the move.
    auto* matrix = new Matrix(Matrix::MakeTranslation(position));
    // Any turned axis counts (a sprite turned about z alone is the common case).
    if (rotation.x != 0.0f || rotation.y != 0.0f || rotation.z != 0.0f)
        *matrix *= Matrix::MakeRotation(rotation);
    matrix->Scale(size.x, size.y, 1.0f);
    matrix->Translate(-pivot.x, -pivot.y, -pivot.z);
    object->m_Matrix = matrix;
    object->m_Flags |= RenderObject::RF_OwnsMatrix;
    // Camera passes take a different quad vertex table from the other passes.
    object->m_Vertices = IsCameraPass(GetRenderPass(pass)) ? g_QuadVerts10 : g_QuadVerts01;
    object->m_VertexFormat = 0;
    object->m_Primitive = RenderObject::RP_TriangleStrip;
    object->m_Count = 4;
    object->m_Texture = texture;
    // A texture's own UVs win over the shared default coordinates.
    object->m_TexCoords = texture && texture->GetUVs() ? static_cast<const void*>(texture->GetUVs())
                                                        : static_cast<const void*>(g_TexCoords);
    object->m_MaterialKind = texture ? RenderObject::RM_Texture : RenderObject::RM_Color;
    object->m_Color = color;
    object->m_BlendMode = blendMode;
    return object;
}

RenderObject* CRenderer::AddRect(unsigned short pass, const FRect& rect, const Color& color, bool, bool flipY,
                                 bool immediate)
{
    RenderObject* object = NewLineObject(*this, pass, color, RenderObject::RP_LineStrip, immediate);
    // flipY builds the rectangle downwards: rect (10, 20, 30, 40) reaches y 60, or y -20 when
    // flipped.
    const float y1 = flipY ? rect.y - rect.height : rect.y + rect.height;
    // Five points, the last repeating the first, close the line strip.
    const float corners[5][2] = {{rect.x, rect.y}, {rect.x + rect.width, rect.y}, {rect.x + rect.width, y1},
                                 {rect.x, y1}, {rect.x, rect.y}};
    float* out = OwnVertices(object, 5);
    for (const auto& corner : corners)
    {
        *out++ = corner[0];
        *out++ = corner[1];
        *out++ = 0.0f;
    }
    return object;
}

RenderObject* CRenderer::AddCircle(unsigned short pass, const Vector3& centre, float radius, const Color& color,
                                   bool, int segments)
{
    VESK_CHECK_V(segments >= 3 && segments <= 4096, nullptr, "CRenderer: a circle of %d segments is not drawn",
                 segments);
    // Circles are always created immediate.
    RenderObject* object = NewLineObject(*this, pass, color, RenderObject::RP_LineStrip, true);
    float* out = OwnVertices(object, unsigned(segments) + 1);
    for (int k = 0; k <= segments; ++k)
    {
        // k runs up to segments inclusive, so the last point repeats the first at 2 pi. Four
        // segments give angles of 0, 90, 180, 270 and 360 degrees and five points.
        const float angle = float(k) * 2.0f * 3.14159265f / float(segments);
        *out++ = centre.x + std::cos(angle) * radius;
        *out++ = centre.y + std::sin(angle) * radius;
        *out++ = centre.z;
    }
    return object;
}

RenderObject* CRenderer::AddLines(unsigned short pass, const std::vector<Vector3>& points, const Color& color)
{
    // An odd last point is dropped: 5 points become 4, which is two separate segments.
    const size_t count = points.size() & ~size_t(1);
    if (count == 0 || count > 0xFFFF)
        return nullptr;
    RenderObject* object = NewLineObject(*this, pass, color, RenderObject::RP_Lines, true);
    std::memcpy(OwnVertices(object, unsigned(count)), points.data(), count * sizeof(Vector3));
    return object;
}

RenderObject* CRenderer::AddText(unsigned short pass, const char* fontName, const Vector3& position,
                                 const Color& color, const char* format, ...)
{
    // A null font name, an unknown font or a null format gives null and creates no object.
    CFontResource* font = fontName ? RenderText().FindFont(fontName) : nullptr;
    if (!font || !format)
        return nullptr;
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text longer than 1023 characters is cut off by vsnprintf.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // Immediate: the scratch buffer is handed out again next frame.
    return NewTextObject(*this, pass, font, position, color, GetTriangleBuffer(), text, true);
}

RenderObject* CRenderer::AddTextBuffered(unsigned short pass, CFontResource* font, const Vector3& position,
                                         const Color& color, TriangleBuffer* buffer, const char* text)
{
    // Not immediate: the caller's buffer keeps the glyphs and must outlive the object.
    return NewTextObject(*this, pass, font, position, color, buffer, text, false);
}

void CRenderer::DrawLine(const Vector3& from, const Vector3& to, const Color& color)
{
    if (!GfxDriver || !GfxDriver->HasContext())
        return;
    // Draws right away with begin/end driver calls, not through a render object or a pass.
    GfxDriver->Begin(Gfx::Lines);
    GfxDriver->Color4f(color.r, color.g, color.b, color.a);
    GfxDriver->Vertex3f(from.x, from.y, from.z);
    GfxDriver->Vertex3f(to.x, to.y, to.z);
    GfxDriver->End();
}

void CRenderer::ClearScreen(const Color& color)
{
    if (GfxDriver && GfxDriver->HasContext())
        GfxDriver->Clear(Gfx::ColorBufferBit, color);
}
