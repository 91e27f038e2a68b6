#pragma once
#include "core/math/Color.h"

class CGfxDriverGL;
struct RenderObject;

// How an object looks once its owner's fade and the render target are applied.
struct RenderLook
{
    Color m_Color = Color(1, 1, 1, 1);
    unsigned m_BlendMode = 0;
    bool m_HasColor = false; // false: plain white, nothing to apply
};

// `color` is the object's colour, `transparency` its owner's accumulated transparency (1 without owner).
// A faded or coloured opaque object is drawn alpha blended; into a render target every object becomes a
// silhouette in `targetColor` (alpha faded) with BM_SolidColor.
RenderLook ResolveRenderLook(const Color& color, float transparency, unsigned blendMode, bool toRenderTarget,
                             const Color& targetColor);

// Points the driver's arrays at the object's data by its vertex format (0 to 10), binds its textures
// on units 0 and 1 and its texture matrix (short texture coordinates without one use g_TextureMatrix16).
// `secondUnitTexture` overrides unit 1 (the fade combiners need the object's texture there too).
// False, with a log line, for an unknown format.
bool BindRenderObjectData(CGfxDriverGL& driver, const RenderObject& object, bool secondUnitTexture);

// True when the object's vertex format carries per-vertex colours.
bool HasVertexColors(const RenderObject& object);

// The driver state for one object apart from its matrices: the look (ResolveRenderLook), its data,
// blend mode and colours. A faded object with vertex colours cannot carry the fade in its colour, so
// unit 1 repeats its texture with the fading combiners (BM_Add scales the colour, others the alpha).
// False when the object cannot be drawn.
bool SetupRenderObject(CGfxDriverGL& driver, const RenderObject& object, float transparency, bool toRenderTarget,
                       const Color& targetColor);

// Draws by primitive; returns the triangles drawn (lines and points count their vertices). Indexed
// triangles without indices use the shared quad table, at most its 1,024 quads. Fans whose texture has
// no GL name yet are skipped.
unsigned DrawRenderObject(CGfxDriverGL& driver, const RenderObject& object);
