/*
 * Turns one RenderObject into driver state and a draw call. ResolveRenderLook folds the owner's
 * fade and the render-target silhouette into a colour and blend mode. BindRenderObjectData reads
 * the vertex layout from the Formats table and points the driver's position, texture-coordinate
 * and colour arrays at the object's data. SetupRenderObject runs both and sets the remaining
 * state. DrawRenderObject must follow a successful SetupRenderObject, because it only issues the
 * draw for whatever arrays are bound.
 */
#include "render/RenderObjectSetup.h"

#include "core/Check.h"
#include "render/GfxDriver.h"
#include "render/RenderObject.h"
#include "render/RenderTables.h"
#include "resources/Texture.h"

#include <algorithm>

namespace
{
// Alias used in the table below, and compared against to detect short texture coordinates.
constexpr unsigned Short = Gfx::Short;

// The comparison is exact: a channel of 0.999 already counts as coloured and sends the object down
// the coloured path in ResolveRenderLook.
bool IsWhite(const Color& c) { return c.r == 1.0f && c.g == 1.0f && c.b == 1.0f && c.a == 1.0f; }

// Layout of one interleaved vertex format.
struct SFormat
{
    int positionSize;
    unsigned positionType;
    // Components per texture coordinate; when it is 0, texType and texOffset are ignored.
    int texSize; // 0: no texture coordinates
    unsigned texType;
    // Byte offsets are measured from the start of each vertex; stride is the full vertex size in
    // bytes.
    int texOffset;
    int colorOffset; // -1: no colours
    int stride;
};

// Formats 2 to 10; 0 and 1 use separate arrays.
constexpr SFormat Formats[] = {
    {2, Gfx::Float, 0, 0, 0, 8, 12},               // 2
    {2, Gfx::Float, 2, Gfx::Float, 8, -1, 16},     // 3
    {2, Gfx::Float, 2, Short, 8, -1, 12},          // 4
    {2, Short, 2, Short, 4, -1, 8},                // 5
    {2, Gfx::Float, 2, Gfx::Float, 8, 16, 20},     // 6
    {2, Gfx::Float, 2, Short, 8, 12, 16},          // 7
    {2, Short, 2, Short, 4, 8, 12},                // 8
    {2, Gfx::Float, 4, Gfx::Float, 8, 24, 28},     // 9
    {3, Gfx::Float, 2, Gfx::Float, 12, 20, 24},    // 10
};
}

RenderLook ResolveRenderLook(const Color& color, float transparency, unsigned blendMode, bool toRenderTarget,
                             const Color& targetColor)
{
    // Starts as no colour with the blend mode unchanged; a white, unfaded object leaves it that
    // way.
    RenderLook look;
    look.m_BlendMode = blendMode;
    const float o = transparency;
    // Example: a white colour with transparency 0.5 in BM_Disabled gives m_HasColor, BM_Alpha and
    // alpha 0.5, since an opaque mode cannot show a fade.
    if (!IsWhite(color) || o != 1.0f)
    {
        look.m_HasColor = true;
        look.m_Color = color;
        switch (blendMode)
        {
        case BM_Disabled:
            look.m_BlendMode = BM_Alpha;
            look.m_Color.a *= o;
            break;
        case BM_Alpha:
        case BM_SolidColor:
            look.m_Color.a *= o;
            break;
        // Premultiplied colours fade by scaling all four channels: (1, 0.5, 0, 1) at 0.5 becomes
        // (0.5, 0.25, 0, 0.5).
        case BM_AlphaPremultiplied:
            look.m_Color = Color(color.r * o, color.g * o, color.b * o, color.a * o);
            break;
        // Other modes keep alpha as it is and darken the colour channels instead.
        default:
            look.m_Color = Color(color.r * o, color.g * o, color.b * o, color.a);
            break;
        }
    }
    // This replaces whatever was computed above. Only the fade survives, as the target colour's
    // alpha times transparency, and it applies even to a white, unfaded object.
    if (toRenderTarget)
    {
        look.m_HasColor = true;
        look.m_Color = Color(targetColor.r, targetColor.g, targetColor.b, targetColor.a * o);
        look.m_BlendMode = BM_SolidColor;
    }
    return look;
}

bool BindRenderObjectData(CGfxDriverGL& driver, const RenderObject& object, bool secondUnitTexture)
{
    const unsigned char* base = static_cast<const unsigned char*>(object.m_Vertices);
    const void* texCoords = nullptr;
    const void* colors = nullptr;
    int texSize = 2, stride = 0, texStride = 0;
    unsigned texType = Gfx::Float;
    bool shortCoords = false;
    // Formats 0 and 1 use separate, tightly packed arrays (stride 0): 3 float position components
    // for format 0 and 2 for format 1. Texture coordinates and colours come from m_TexCoords and
    // m_Colors, and texSize and texType keep their 2-float defaults.
    if (object.m_VertexFormat == 0 || object.m_VertexFormat == 1)
    {
        driver.SetVerticesData(object.m_VertexFormat == 0 ? 3 : 2, Gfx::Float, 0, base);
        texCoords = object.m_TexCoords;
        colors = object.m_Colors;
    }
    else if (object.m_VertexFormat >= 2 && object.m_VertexFormat <= 10 && base)
    {
        // The table starts at format 2. Example: format 6 gives 2 float positions, 2 float texture
        // coordinates at byte 8 and colours at byte 16, with 20 bytes per vertex.
        const SFormat& f = Formats[object.m_VertexFormat - 2];
        stride = texStride = f.stride;
        driver.SetVerticesData(f.positionSize, f.positionType, stride, base);
        if (f.texSize)
        {
            texCoords = base + f.texOffset;
            texSize = f.texSize;
            texType = f.texType;
            shortCoords = f.texType == Short;
        }
        // Format 8 data may lack its colour bytes; ROF_NoColors says so, and HasVertexColors must
        // make the same choice.
        const bool noColors = object.m_VertexFormat == 8 && (object.m_OwnFlags & RenderObject::ROF_NoColors);
        if (f.colorOffset >= 0 && !noColors)
            colors = base + f.colorOffset;
    }
    else
    {
        VeskLog(LOG_General, "Renderer: vertex format %d is unknown or has no data; object not drawn",
                object.m_VertexFormat);
        // Clears the position array rather than leaving the previous object's pointer bound.
        driver.SetVerticesData(0, 0, 0, nullptr);
        return false;
    }

    // Unit 1 normally shows m_Texture2; with the fade combiners it repeats m_Texture instead.
    CTexture* second = secondUnitTexture ? object.m_Texture : object.m_Texture2;
    driver.TextureUnit_SetTexture(0, object.m_Texture);
    // Coordinates go only to units that have a texture; both units share one coordinate array and
    // one layout.
    driver.TextureUnit_SetTexCoordsData(0, texSize, texType, texStride, object.m_Texture ? texCoords : nullptr);
    driver.TextureUnit_SetTexture(1, second);
    driver.TextureUnit_SetTexCoordsData(1, texSize, texType, texStride, second ? texCoords : nullptr);
    // Colours are 4 unsigned bytes per vertex and share the vertex stride; a null pointer turns
    // them off.
    driver.TextureUnit_SetColorsData(0, 4, Gfx::UnsignedByte, stride, colors);
    // An explicit m_TexMatrix wins; otherwise short coordinates get g_TextureMatrix16 and float
    // coordinates get none.
    const Matrix* texMatrix = object.m_TexMatrix ? object.m_TexMatrix : shortCoords ? &g_TextureMatrix16 : nullptr;
    driver.TextureUnit_SetTextureMatrix(0, texMatrix);
    driver.TextureUnit_SetTextureMatrix(1, second ? texMatrix : nullptr);
    return true;
}

// Must agree with the colour choice in BindRenderObjectData. Separate arrays decide by pointer,
// interleaved formats by the table, format 8 can be overridden by ROF_NoColors, and unknown
// formats never have colours.
bool HasVertexColors(const RenderObject& object)
{
    if (object.m_VertexFormat == 0 || object.m_VertexFormat == 1)
        return object.m_Colors != nullptr;
    if (object.m_VertexFormat < 2 || object.m_VertexFormat > 10)
        return false;
    if (object.m_VertexFormat == 8 && (object.m_OwnFlags & RenderObject::ROF_NoColors))
        return false;
    return Formats[object.m_VertexFormat - 2].colorOffset >= 0;
}

bool SetupRenderObject(CGfxDriverGL& driver, const RenderObject& object, float transparency, bool toRenderTarget,
                       const Color& targetColor)
{
    // When m_ColorRef is set, the object follows a colour that lives elsewhere.
    const Color& color = object.m_ColorRef ? *object.m_ColorRef : object.m_Color;
    const RenderLook look =
        ResolveRenderLook(color, transparency, unsigned(object.m_BlendMode), toRenderTarget, targetColor);
    // Vertex colours replace the constant colour that a fade would ride on, so a faded, textured
    // object with vertex colours fades through the second unit instead.
    const bool fadeOnSecondUnit = transparency != 1.0f && HasVertexColors(object) && object.m_Texture;
    // When binding fails, nothing else is set and the caller skips the draw.
    if (!BindRenderObjectData(driver, object, fadeOnSecondUnit))
        return false;
    driver.SetDrawingToRenderTarget(toRenderTarget);
    driver.SetBlendingMode((unsigned char)look.m_BlendMode);
    if (look.m_BlendMode == BM_Disabled && look.m_HasColor)
        driver.TextureUnit_SetEnvMode(0, Gfx::Modulate);
    // Combiner mode 1 is used for BM_Add and mode 2 otherwise; without the fade, unit 1 simply
    // modulates.
    if (fadeOnSecondUnit)
        driver.SetSpecialCombiners(look.m_BlendMode == BM_Add ? 1 : 2, transparency);
    else
        driver.TextureUnit_SetEnvMode(1, Gfx::Modulate);
    // Unit 0's environment colour and the current colour both get the look's colour, or plain
    // white when there is none.
    const Color applied = look.m_HasColor ? look.m_Color : Color(1, 1, 1, 1);
    driver.TextureUnit_SetEnvColor(0, applied);
    driver.SetColor(applied);
    driver.SetSmoothShading((object.m_Flags & RenderObject::RF_Smooth) != 0);
    return true;
}

unsigned DrawRenderObject(CGfxDriverGL& driver, const RenderObject& object)
{
    // For indexed triangles m_Count is a triangle count; for every other primitive it is a vertex
    // count.
    const unsigned count = object.m_Count;
    switch (object.m_Primitive)
    {
    case RenderObject::RP_Triangles:
    {
        const uint16_t* indices = object.m_Indices;
        unsigned triangles = count;
        // Without indices the shared quad table is used, so at most MaxIndexedQuads * 2 triangles
        // (two per quad) can be drawn; any excess is cut and logged.
        if (!indices)
        {
            indices = g_Indices.data();
            if (triangles > MaxIndexedQuads * 2)
            {
                VeskLog(LOG_General, "Renderer: %u triangles exceed the shared index table; drawing %u",
                        triangles, MaxIndexedQuads * 2);
                triangles = MaxIndexedQuads * 2;
            }
        }
        else if (object.m_IndexCount > 0 && triangles * 3 > unsigned(object.m_IndexCount))
        {
            VeskLog(LOG_General, "Renderer: %u triangles but %d indices; drawing what the indices hold",
                    triangles, object.m_IndexCount);
            // An index count of 0 skips this check. Example: an m_Count of 10 with 25 indices
            // draws 8 triangles from 24 indices.
            triangles = unsigned(object.m_IndexCount) / 3;
        }
        // Indices are 16-bit, so vertices past 65,535 cannot be reached.
        driver.DrawElements(Gfx::Triangles, int(triangles * 3), Gfx::UnsignedShort, indices);
        return triangles;
    }
    case RenderObject::RP_TriangleStrip:
        driver.DrawArrays(Gfx::TriangleStrip, 0, int(count));
        // Strips report count / 2 triangles to the statistics.
        return count / 2;
    case RenderObject::RP_TriangleFan:
        // A textured fan whose texture has no handle yet draws nothing and counts 0.
        if (object.m_Texture && !object.m_Texture->GetHandle())
            return 0;
        driver.DrawArrays(Gfx::TriangleFan, 0, int(count));
        return count;
    case RenderObject::RP_Lines:
    case RenderObject::RP_LineStrip:
        // m_LineWidth sets the line width here and the point size for points.
        driver.SetLineWidth(float(object.m_LineWidth));
        driver.DrawArrays(object.m_Primitive == RenderObject::RP_Lines ? Gfx::Lines : Gfx::LineStrip, 0,
                          int(count));
        return count;
    case RenderObject::RP_Points:
        driver.SetPointSize(float(object.m_LineWidth));
        driver.DrawArrays(Gfx::Points, 0, int(count));
        return count;
    default:
        VeskLog(LOG_General, "Renderer: primitive %d is unknown; object not drawn", object.m_Primitive);
        return 0;
    }
}
