/*
 * Implements a fixed-function OpenGL driver that keeps a shadow copy of GL state and issues a GL
 * call only when a request differs from that copy. The copy covers the active texture unit, each
 * unit's texture, env mode, combiner and matrix, the client arrays, and the blend and alpha-test
 * settings. Every call is counted through the GL macro or an explicit m_CallCount increment.
 * Initialize, run with a current context, resolves extension entry points, forces GL into the
 * state the cache records and installs the driver as texture device. Blend modes, textures and
 * render targets are built on these cached setters, and texture uploads bind through BindForUpdate
 * so the cache follows every bind.
 */
#include "render/GfxDriver.h"

#include "core/Check.h"
#include "render/RenderTables.h"
#include "resources/Image.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <vector>

// Global driver pointer, starting null; nothing in this file assigns it.
CGfxDriverGL* GfxDriver = nullptr;

// Every GL call goes through here so that tests can count what the cache lets through.
#define GL(call) (++m_CallCount, gl##call)

// The Gfx constants equal the GL enums, so modes, types, formats, blend factors and functions pass
// straight to GL with no translation table. A mismatch stops the build instead of drawing wrongly.
static_assert(Gfx::Points == GL_POINTS && Gfx::Lines == GL_LINES && Gfx::LineStrip == GL_LINE_STRIP &&
              Gfx::Triangles == GL_TRIANGLES && Gfx::TriangleStrip == GL_TRIANGLE_STRIP && Gfx::TriangleFan == GL_TRIANGLE_FAN);
static_assert(Gfx::UnsignedByte == GL_UNSIGNED_BYTE && Gfx::Short == GL_SHORT && Gfx::UnsignedShort == GL_UNSIGNED_SHORT && Gfx::Float == GL_FLOAT);
static_assert(Gfx::RGB == GL_RGB && Gfx::RGBA == GL_RGBA && Gfx::ColorBufferBit == GL_COLOR_BUFFER_BIT &&
              Gfx::DepthBufferBit == GL_DEPTH_BUFFER_BIT);
static_assert(Gfx::Zero == GL_ZERO && Gfx::One == GL_ONE && Gfx::SrcColor == GL_SRC_COLOR &&
              Gfx::SrcAlpha == GL_SRC_ALPHA && Gfx::OneMinusSrcAlpha == GL_ONE_MINUS_SRC_ALPHA &&
              Gfx::DstColor == GL_DST_COLOR && Gfx::OneMinusDstColor == GL_ONE_MINUS_DST_COLOR);
static_assert(Gfx::Modulate == GL_MODULATE && Gfx::Replace == GL_REPLACE && Gfx::Combine == GL_COMBINE);
static_assert(Gfx::Always == GL_ALWAYS && Gfx::Greater == GL_GREATER);

namespace
{
// Maps a unit index to its GL enum, e.g. unit 1 gives GL_TEXTURE1.
GLenum UnitEnum(unsigned unit) { return GLenum(GL_TEXTURE0 + unit); }

template <class Fn>
void Lookup(Fn& fn, GfxProcLookup lookup, void* context, const char* name)
{
    // With a null lookup every requested entry point stays null, which turns off multitexturing,
    // render targets and separate blending below.
    fn = lookup ? reinterpret_cast<Fn>(lookup(name, context)) : nullptr;
}

// Combiner set-ups a unit can hold, so that repeating one issues no calls.
enum ECombiner : unsigned
{
    // Keys stored per unit in m_Combiner; SetCombiner writes the GL combine parameters only when
    // the key changes. CB_None has no case there, so it writes nothing.
    CB_None = 0,
    CB_ConstantTimesTexture,
    CB_SolidConstant,
    CB_SolidPrimary,
    CB_Tint,
    CB_PreviousTimesConstant,
    CB_PreviousAlphaTimesConstant,
    CB_ConstantWithTextureAlpha,
};
}

CGfxDriverGL::CGfxDriverGL() = default;

CGfxDriverGL::~CGfxDriverGL()
{
    // Uninstalls only when this driver is the installed texture device, so destroying a second
    // driver leaves the active one in place.
    if (&TextureDevice() == this)
        InstallTextureDevice(nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Set-up and frame
// ---------------------------------------------------------------------------------------------------

void CGfxDriverGL::Initialize(GfxProcLookup lookup, void* context)
{
    // Without a current context GL answers nothing (glvnd's no-op dispatch): nothing to set up.
    m_HasContext = glGetString(GL_VERSION) != nullptr;
    // Lookups and state set-up below still run when the check fails.
    VESK_CHECK(m_HasContext, "CGfxDriverGL: no current OpenGL context; nothing will be drawn");
    Lookup(m_ActiveTexture, lookup, context, "glActiveTexture");
    Lookup(m_ClientActiveTexture, lookup, context, "glClientActiveTexture");
    Lookup(m_BindBuffer, lookup, context, "glBindBuffer");
    Lookup(m_DeleteBuffers, lookup, context, "glDeleteBuffers");
    Lookup(m_GenBuffers, lookup, context, "glGenBuffers");
    Lookup(m_BufferData, lookup, context, "glBufferData");
    Lookup(m_BufferSubData, lookup, context, "glBufferSubData");
    Lookup(m_MapBuffer, lookup, context, "glMapBuffer");
    Lookup(m_UnmapBuffer, lookup, context, "glUnmapBuffer");
    Lookup(m_GenFramebuffers, lookup, context, "glGenFramebuffersEXT");
    Lookup(m_DeleteFramebuffers, lookup, context, "glDeleteFramebuffersEXT");
    Lookup(m_BindFramebuffer, lookup, context, "glBindFramebufferEXT");
    Lookup(m_FramebufferTexture2D, lookup, context, "glFramebufferTexture2DEXT");
    Lookup(m_BlendFuncSeparate, lookup, context, "glBlendFuncSeparate");
    // Render targets need all four frame-buffer calls.
    if (!m_DeleteFramebuffers || !m_BindFramebuffer || !m_FramebufferTexture2D)
        m_GenFramebuffers = nullptr;
    // TextureUnit_SetActive calls both pointers together and CheckUnit tests only m_ActiveTexture,
    // so both must exist or neither counts.
    if (!m_ClientActiveTexture)
        m_ActiveTexture = nullptr;

    // Puts each capability into the off state so that the cached flags set below (alpha test,
    // blending, shading) match GL from the start.
    for (GLenum cap : {GL_DITHER, GL_MULTISAMPLE, GL_LIGHTING, GL_DEPTH_TEST, GL_NORMALIZE, GL_FOG, GL_STENCIL_TEST,
                       GL_ALPHA_TEST, GL_BLEND, GL_SCISSOR_TEST, GL_CULL_FACE, GL_COLOR_MATERIAL})
        GL(Disable)(cap);
    GL(DepthMask)(GL_FALSE);
    GL(ShadeModel)(GL_FLAT);
    GL(PointSize)(1.0f);
    GL(LineWidth)(1.0f);
    GL(FrontFace)(GL_CW);
    GL(MatrixMode)(GL_MODELVIEW);
    m_AlphaTest = false;
    m_Blending = false;
    m_SmoothShading = false;
    m_PointSize = m_LineWidth = 1.0f;
    // Unit 1 is set up only when multitexturing is available; each unit ends with texturing and
    // its texture-coordinate array off, matching the cleared cache entries.
    for (unsigned unit = 0; unit < 2; ++unit)
    {
        if (unit > 0 && !m_ActiveTexture)
            break;
        TextureUnit_SetActive(unit);
        GL(Disable)(GL_TEXTURE_2D);
        GL(DisableClientState)(GL_TEXTURE_COORD_ARRAY);
        m_Units[unit].m_Enabled = false;
        m_Units[unit].m_TexCoords = nullptr;
    }
    m_ModelViewIdentity = true;
    // Because the flags above already say off, this call mostly just sets unit 0's env mode to
    // GL_REPLACE.
    SetBlendingMode(BM_Disabled);
    InstallTextureDevice(this);
    VeskLog(LOG_General, "CGfxDriverGL:Initialized");
}

void CGfxDriverGL::ResetState()
{
    // Unit 1 is reset before unit 0, so any unit switch done here ends on unit 0 when unit 0 needs
    // work.
    for (int unit = 1; unit >= 0; --unit)
    {
        if (unit > 0 && !m_ActiveTexture)
            continue;
        // The colour array is shared by both units, so the second call of this loop finds the
        // pointer already null and does nothing.
        TextureUnit_SetColorsData(unsigned(unit), 0, 0, 0, nullptr);
        TextureUnit_SetTexCoordsData(unsigned(unit), 0, 0, 0, nullptr);
        TextureUnit_SetTexture(unsigned(unit), nullptr);
        TextureUnit_SetEnvMode(unsigned(unit), GL_MODULATE);
        TextureUnit_SetTextureMatrix(unsigned(unit), nullptr);
    }
    SetVerticesData(0, 0, 0, nullptr);
    SetColor(Color(1, 1, 1, 1));
    SetBlendingMode(BM_Disabled);
    SetSmoothShading(false);
    EnableAlphaTest(false);
    SetBlendingFunc(GL_ONE, GL_ZERO);
    EnableBlending(false);
    SetLineWidth(1.0f);
    SetPointSize(1.0f);
}

void CGfxDriverGL::Clear(unsigned mask, const Color& color)
{
    // The clear colour is not cached, so it is set on every call.
    GL(ClearColor)(color.r, color.g, color.b, color.a);
    GL(Clear)(mask);
}

void CGfxDriverGL::Flush() { GL(Flush)(); }

void CGfxDriverGL::Finish() { GL(Finish)(); }

void CGfxDriverGL::ReadPixels(int x, int y, int width, int height, unsigned format, unsigned type, void* data)
{
    VESK_CHECK(data && width > 0 && height > 0, "CGfxDriverGL: ReadPixels without a buffer or with an empty rectangle");
    // Packs rows tightly: a 3x2 RGB byte read writes 18 bytes, not the 24 that the default 4-byte
    // row alignment would use.
    GL(PixelStorei)(GL_PACK_ALIGNMENT, 1);
    GL(ReadPixels)(x, y, width, height, format, type, data);
}

// The viewport is not cached; RenderTarget_SetActive also sets it through here.
void CGfxDriverGL::SetViewport(int x, int y, int width, int height) { GL(Viewport)(x, y, width, height); }

void CGfxDriverGL::SetScissor(const int* rect)
{
    // Without a context the scissor is left alone, and no call is counted.
    if (!m_HasContext)
        return;
    if (!rect)
    {
        GL(Disable)(GL_SCISSOR_TEST);
        return;
    }
    GL(Enable)(GL_SCISSOR_TEST);
    // A negative width or height is clamped to 0, e.g. {10, 20, -5, 30} becomes Scissor(10, 20, 0,
    // 30).
    GL(Scissor)(rect[0], rect[1], rect[2] > 0 ? rect[2] : 0, rect[3] > 0 ? rect[3] : 0);
}

void CGfxDriverGL::GetViewport(float viewport[4])
{
    GLint values[4] = {};
    // Reads GL's live viewport as integers and widens each to float.
    GL(GetIntegerv)(GL_VIEWPORT, values);
    for (int i = 0; i < 4; ++i)
        viewport[i] = float(values[i]);
}

void CGfxDriverGL::DrawElements(unsigned mode, int count, unsigned type, const void* indices)
{
    // With m_SubmitDraws off the draw is dropped uncounted, while all state set-up before it still
    // runs.
    if (m_SubmitDraws)
        GL(DrawElements)(mode, count, type, indices);
}

void CGfxDriverGL::DrawArrays(unsigned mode, int first, int count)
{
    if (m_SubmitDraws)
        GL(DrawArrays)(mode, first, count);
}

// Immediate-mode calls pass straight through and are not cached.
void CGfxDriverGL::Begin(unsigned mode) { GL(Begin)(mode); }
void CGfxDriverGL::Vertex3f(float x, float y, float z) { GL(Vertex3f)(x, y, z); }
void CGfxDriverGL::Vertex2f(float x, float y) { GL(Vertex2f)(x, y); }
void CGfxDriverGL::Color4f(float r, float g, float b, float a) { GL(Color4f)(r, g, b, a); }
void CGfxDriverGL::Color3f(float r, float g, float b) { GL(Color3f)(r, g, b); }
void CGfxDriverGL::Normal3f(float x, float y, float z) { GL(Normal3f)(x, y, z); }

void CGfxDriverGL::End()
{
    // Color4f or Color3f between Begin and End change the current colour behind the cache's back.
    GL(End)();
    // Immediate colours change the current colour behind the cache's back.
    m_Color = Color(-1, -1, -1, -1);
}

// ---------------------------------------------------------------------------------------------------
// Cached state
// ---------------------------------------------------------------------------------------------------

bool CGfxDriverGL::CheckUnit(unsigned unit) const
{
    // Indices of 2 or more are rejected by the check.
    VESK_CHECK_V(unit < 2, false, "CGfxDriverGL: texture unit %u does not exist", unit);
    // Without multitexturing only unit 0 exists.
    return unit == 0 || m_ActiveTexture;
}

// Switches the server and client active units together, so one cached m_ActiveUnit covers both;
// without multitexturing it does nothing because only unit 0 exists.
void CGfxDriverGL::TextureUnit_SetActive(unsigned unit)
{
    if (!m_ActiveTexture || unit >= 2 || m_ActiveUnit == unit)
        return;
    ++m_CallCount;
    m_ActiveTexture(UnitEnum(unit));
    ++m_CallCount;
    m_ClientActiveTexture(UnitEnum(unit));
    m_ActiveUnit = (unsigned char)unit;
}

void CGfxDriverGL::TextureUnit_SetEnvMode(unsigned unit, unsigned mode)
{
    // Cached per unit: repeating a mode issues no call.
    if (!CheckUnit(unit) || m_Units[unit].m_EnvMode == mode)
        return;
    TextureUnit_SetActive(unit);
    GL(TexEnvi)(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(mode));
    m_Units[unit].m_EnvMode = mode;
}

void CGfxDriverGL::TextureUnit_SetEnvColor(unsigned unit, const Color& color)
{
    // The env colour is not cached and is resent on every call.
    if (!CheckUnit(unit))
        return;
    TextureUnit_SetActive(unit);
    const GLfloat values[4] = {color.r, color.g, color.b, color.a};
    GL(TexEnvfv)(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, values);
}

void CGfxDriverGL::TextureUnit_SetTexture(unsigned unit, CTexture* texture)
{
    if (!CheckUnit(unit))
        return;
    STextureUnit& u = m_Units[unit];
    // Skips only when both the bound texture and the enabled flag already match, e.g. switching
    // from texture A to B on an enabled unit issues a single BindTexture.
    if (u.m_Texture == texture && u.m_Enabled == (texture != nullptr))
        return;
    TextureUnit_SetActive(unit);
    if (texture)
    {
        if (!u.m_Enabled)
            GL(Enable)(GL_TEXTURE_2D);
        if (u.m_Texture != texture)
            GL(BindTexture)(GL_TEXTURE_2D, texture->GetHandle());
    }
    else
    {
        // Unbinding first then disabling leaves the unit with no texture and texturing off,
        // matching a null m_Texture and a false m_Enabled.
        if (u.m_Texture)
            GL(BindTexture)(GL_TEXTURE_2D, 0);
        if (u.m_Enabled)
            GL(Disable)(GL_TEXTURE_2D);
    }
    u.m_Texture = texture;
    u.m_Enabled = texture != nullptr;
}

void CGfxDriverGL::TextureUnit_SetTextureMatrix(unsigned unit, const Matrix* matrix)
{
    if (!CheckUnit(unit))
        return;
    STextureUnit& u = m_Units[unit];
    // Resetting a unit whose matrix was never loaded issues nothing.
    if (!matrix && !u.m_MatrixLoaded)
        return;
    // Only the shared g_TextureMatrix16 is skipped by identity; any other non-null matrix is
    // reloaded every call even when the pointer is unchanged.
    if (matrix == &g_TextureMatrix16 && u.m_MatrixLoaded && u.m_Matrix == matrix)
        return;
    TextureUnit_SetActive(unit);
    // The matrix mode goes back to GL_MODELVIEW afterwards, which SetModelViewMatrix needs since
    // it loads without selecting a mode.
    GL(MatrixMode)(GL_TEXTURE);
    if (matrix)
        GL(LoadMatrixf)(matrix->Data());
    else
        GL(LoadIdentity)();
    GL(MatrixMode)(GL_MODELVIEW);
    u.m_MatrixLoaded = matrix != nullptr;
    u.m_Matrix = matrix;
}

void CGfxDriverGL::TextureUnit_SetTexCoordsData(unsigned unit, int size, unsigned type, int stride,
                                                const void* pointer)
{
    if (!CheckUnit(unit))
        return;
    STextureUnit& u = m_Units[unit];
    // The cache key is the pointer alone: the same pointer with a different size, type or stride
    // issues nothing.
    if (u.m_TexCoords == pointer)
        return;
    TextureUnit_SetActive(unit);
    if (!pointer)
        GL(DisableClientState)(GL_TEXTURE_COORD_ARRAY);
    else
    {
        // The array is enabled only on the change from null to a pointer; later pointer changes
        // just repoint it.
        if (!u.m_TexCoords)
            GL(EnableClientState)(GL_TEXTURE_COORD_ARRAY);
        GL(TexCoordPointer)(size, type, stride, pointer);
    }
    u.m_TexCoords = pointer;
}

void CGfxDriverGL::TextureUnit_SetColorsData(unsigned unit, int size, unsigned type, int stride, const void* pointer)
{
    if (!CheckUnit(unit))
        return;
    // GL has one colour array for all units, so the unit switch is skipped and only unit is
    // checked.
    const void* current = m_Units[unit].m_Colors;
    if (current == pointer)
        return;
    if (!pointer)
        GL(DisableClientState)(GL_COLOR_ARRAY);
    else
    {
        if (!current)
            GL(EnableClientState)(GL_COLOR_ARRAY);
        GL(ColorPointer)(size, type, stride, pointer);
    }
    // Both units record the pointer, so HasColorsData answers the same for either unit.
    m_Units[0].m_Colors = m_Units[1].m_Colors = pointer;
    // Drawing with a colour array leaves the current colour undefined.
    m_Color = Color(-1, -1, -1, -1);
}

bool CGfxDriverGL::TextureUnit_HasColorsData(unsigned unit) const
{
    // Out-of-range units report no colour data instead of failing a check.
    return unit < 2 && m_Units[unit].m_Colors != nullptr;
}

void CGfxDriverGL::SetVerticesData(int size, unsigned type, int stride, const void* pointer)
{
    // Cached by pointer only, like the texture-coordinate array.
    if (m_VertexPointer == pointer)
        return;
    if (!pointer)
        GL(DisableClientState)(GL_VERTEX_ARRAY);
    else
    {
        if (!m_VertexPointer)
            GL(EnableClientState)(GL_VERTEX_ARRAY);
        GL(VertexPointer)(size, type, stride, pointer);
    }
    m_VertexPointer = pointer;
}

void CGfxDriverGL::SetColor(const Color& color)
{
    // Always issued: the current colour is not compared against the cache, whose value End and the
    // colour array may have marked unknown.
    GL(Color4f)(color.r, color.g, color.b, color.a);
    m_Color = color;
}

void CGfxDriverGL::SetLineWidth(float width)
{
    // Cached so that repeating a width or size issues no call.
    if (m_LineWidth == width)
        return;
    GL(LineWidth)(width);
    m_LineWidth = width;
}

void CGfxDriverGL::SetPointSize(float size)
{
    if (m_PointSize == size)
        return;
    GL(PointSize)(size);
    m_PointSize = size;
}

void CGfxDriverGL::SetSmoothShading(bool smooth)
{
    if (m_SmoothShading == smooth)
        return;
    GL(ShadeModel)(smooth ? GL_SMOOTH : GL_FLAT);
    m_SmoothShading = smooth;
}

void CGfxDriverGL::EnableAlphaTest(bool enable)
{
    if (m_AlphaTest == enable)
        return;
    // Enabling keeps whatever alpha function is cached; BM_AlphaTest sets its own afterwards.
    if (enable)
        GL(Enable)(GL_ALPHA_TEST);
    else
    {
        GL(Disable)(GL_ALPHA_TEST);
        // Disabling also resets the function to GL_ALWAYS with reference 0, so a later plain
        // enable passes every fragment until SetAlphaFunc says otherwise.
        SetAlphaFunc(GL_ALWAYS, 0.0f);
    }
    m_AlphaTest = enable;
}

void CGfxDriverGL::EnableBlending(bool enable)
{
    if (m_Blending == enable)
        return;
    if (enable)
        GL(Enable)(GL_BLEND);
    else
        GL(Disable)(GL_BLEND);
    m_Blending = enable;
}

void CGfxDriverGL::SetBlendingFunc(unsigned src, unsigned dst)
{
    // A separate alpha function from thumbnail blending forces a reissue even when src and dst
    // match, since plain BlendFunc would also reset the alpha factors.
    if (m_BlendSrc == src && m_BlendDst == dst && !m_BlendAlphaSeparate)
        return;
    GL(BlendFunc)(src, dst);
    m_BlendSrc = src;
    m_BlendDst = dst;
    m_BlendAlphaSeparate = false;
}

void CGfxDriverGL::SetAlphaFunc(unsigned func, float ref)
{
    // Both function and reference must match to skip the call.
    if (m_AlphaFunc == func && m_AlphaRef == ref)
        return;
    GL(AlphaFunc)(func, ref);
    m_AlphaFunc = func;
    m_AlphaRef = ref;
}

void CGfxDriverGL::SetModelViewMatrix(const Matrix* matrix)
{
    // Null means identity; a repeated identity request issues nothing, while any non-null matrix
    // is loaded every time.
    if (!matrix)
    {
        if (m_ModelViewIdentity)
            return;
        GL(LoadIdentity)();
        m_ModelViewIdentity = true;
        return;
    }
    GL(LoadMatrixf)(matrix->Data());
    m_ModelViewIdentity = false;
}

void CGfxDriverGL::SetProjectionMatrix(const Matrix* matrix)
{
    // Not cached: three calls each time, ending back in GL_MODELVIEW.
    GL(MatrixMode)(GL_PROJECTION);
    if (matrix)
        GL(LoadMatrixf)(matrix->Data());
    else
        GL(LoadIdentity)();
    GL(MatrixMode)(GL_MODELVIEW);
}

// ---------------------------------------------------------------------------------------------------
// Blend modes and combiners
// ---------------------------------------------------------------------------------------------------

void CGfxDriverGL::EnableBlendingMode()
{
    // Blending modes all start here: alpha test off, blending on.
    EnableAlphaTest(false);
    EnableBlending(true);
}

// Combiner parameters only matter while the unit's mode is GL_COMBINE, which the caller sets.
void CGfxDriverGL::SetCombiner(unsigned unit, unsigned key)
{
    if (!CheckUnit(unit))
        return;
    // Sets GL_COMBINE even when the key is unchanged, so a unit left in another mode returns to
    // combining; GL keeps combine parameters across mode changes, so the cached key stays valid.
    TextureUnit_SetEnvMode(unit, GL_COMBINE);
    STextureUnit& u = m_Units[unit];
    if (u.m_Combiner == key)
        return;
    TextureUnit_SetActive(unit);
    // Every parameter write is counted through the GL macro.
    auto env = [this](GLenum name, GLint value) { GL(TexEnvi)(GL_TEXTURE_ENV, name, value); };
    switch (key)
    {
    // RGB is the env constant times the texture colour; alpha is texture alpha times primary
    // alpha.
    case CB_ConstantTimesTexture:
        env(GL_COMBINE_RGB, GL_MODULATE);
        env(GL_SOURCE0_RGB, GL_CONSTANT);
        env(GL_OPERAND0_RGB, GL_SRC_COLOR);
        env(GL_SOURCE1_RGB, GL_TEXTURE);
        env(GL_OPERAND1_RGB, GL_SRC_COLOR);
        env(GL_COMBINE_ALPHA, GL_MODULATE);
        env(GL_SOURCE0_ALPHA, GL_TEXTURE);
        env(GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        env(GL_SOURCE1_ALPHA, GL_PRIMARY_COLOR);
        env(GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
        break;
    case CB_SolidConstant:
    // RGB is replaced by the env constant or the primary colour, while alpha is still texture
    // alpha times primary alpha, so the texture's shape is kept.
    case CB_SolidPrimary:
        env(GL_COMBINE_RGB, GL_REPLACE);
        env(GL_SOURCE0_RGB, key == CB_SolidConstant ? GL_CONSTANT : GL_PRIMARY_COLOR);
        env(GL_OPERAND0_RGB, GL_SRC_COLOR);
        env(GL_COMBINE_ALPHA, GL_MODULATE);
        env(GL_SOURCE0_ALPHA, GL_TEXTURE);
        env(GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        env(GL_SOURCE1_ALPHA, GL_PRIMARY_COLOR);
        env(GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
        break;
    case CB_Tint:
        // colour x a + texture x (1 - a)
        env(GL_COMBINE_RGB, GL_INTERPOLATE);
        env(GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
        env(GL_OPERAND0_RGB, GL_SRC_COLOR);
        env(GL_SOURCE1_RGB, GL_TEXTURE);
        env(GL_OPERAND1_RGB, GL_SRC_COLOR);
        env(GL_SOURCE2_RGB, GL_PRIMARY_COLOR);
        env(GL_OPERAND2_RGB, GL_SRC_ALPHA);
        env(GL_COMBINE_ALPHA, GL_REPLACE);
        env(GL_SOURCE0_ALPHA, GL_TEXTURE);
        env(GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        break;
    // Scales the previous unit's RGB by the env constant and passes its alpha through.
    case CB_PreviousTimesConstant:
        env(GL_COMBINE_RGB, GL_MODULATE);
        env(GL_SOURCE0_RGB, GL_PREVIOUS);
        env(GL_OPERAND0_RGB, GL_SRC_COLOR);
        env(GL_SOURCE1_RGB, GL_CONSTANT);
        env(GL_OPERAND1_RGB, GL_SRC_COLOR);
        env(GL_COMBINE_ALPHA, GL_REPLACE);
        env(GL_SOURCE0_ALPHA, GL_PREVIOUS);
        env(GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        break;
    // Keeps the previous unit's RGB and multiplies its alpha by the constant's alpha.
    case CB_PreviousAlphaTimesConstant:
        env(GL_COMBINE_RGB, GL_REPLACE);
        env(GL_SOURCE0_RGB, GL_PREVIOUS);
        env(GL_OPERAND0_RGB, GL_SRC_COLOR);
        env(GL_COMBINE_ALPHA, GL_MODULATE);
        env(GL_SOURCE0_ALPHA, GL_PREVIOUS);
        env(GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        env(GL_SOURCE1_ALPHA, GL_CONSTANT);
        env(GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
        break;
    // RGB is the env constant and alpha is the texture's alpha.
    case CB_ConstantWithTextureAlpha:
        env(GL_COMBINE_RGB, GL_REPLACE);
        env(GL_SOURCE0_RGB, GL_CONSTANT);
        env(GL_OPERAND0_RGB, GL_SRC_COLOR);
        env(GL_COMBINE_ALPHA, GL_REPLACE);
        env(GL_SOURCE0_ALPHA, GL_TEXTURE);
        env(GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        break;
    default:
        break;
    }
    // An unknown key writes nothing but is still stored, so repeating it also issues nothing.
    u.m_Combiner = key;
}

void CGfxDriverGL::SetRGBScale(unsigned unit, float scale)
{
    // Cached per unit; the scale multiplies combiner RGB output, which GL clamps to 1.
    if (!CheckUnit(unit) || m_Units[unit].m_RGBScale == scale)
        return;
    TextureUnit_SetActive(unit);
    GL(TexEnvf)(GL_TEXTURE_ENV, GL_RGB_SCALE, scale);
    m_Units[unit].m_RGBScale = scale;
}

void CGfxDriverGL::SetBlendingMode(unsigned char mode)
{
    // Out-of-range modes are logged and drawn as BM_Alpha.
    if (mode >= BM_Count)
    {
        VeskLog(LOG_General, "CGfxDriverGL: unknown blend mode %u, drawing as alpha blended", unsigned(mode));
        mode = BM_Alpha;
    }
    auto rgbScale = [this](float scale) { SetRGBScale(0, scale); };
    auto alphaBlend = [this]() {
        // In thumbnail mode with separate blending available, colour blends normally while alpha
        // uses ONE, ONE_MINUS_SRC_ALPHA, so the framebuffer alpha accumulates coverage.
        if (m_ThumbnailMode && m_BlendFuncSeparate)
        {
            // Skips when the separate function is already in force.
            if (m_BlendAlphaSeparate && m_BlendSrc == GL_SRC_ALPHA && m_BlendDst == GL_ONE_MINUS_SRC_ALPHA)
                return;
            // Thumbnails keep a meaningful alpha channel for the saved picture.
            ++m_CallCount;
            m_BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            m_BlendSrc = GL_SRC_ALPHA;
            m_BlendDst = GL_ONE_MINUS_SRC_ALPHA;
            // Flagging the separate function makes the next SetBlendingFunc reissue even with the
            // same factors.
            m_BlendAlphaSeparate = true;
        }
        else
            SetBlendingFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    };
    switch (mode)
    {
    case BM_Disabled:
        EnableAlphaTest(false);
        EnableBlending(false);
        // GL_REPLACE takes colour and alpha from the texture alone, ignoring the vertex colour.
        TextureUnit_SetEnvMode(0, GL_REPLACE);
        break;
    case BM_Alpha:
        EnableBlendingMode();
        TextureUnit_SetEnvMode(0, GL_MODULATE);
        alphaBlend();
        break;
    case BM_Add:
        EnableBlendingMode();
        TextureUnit_SetEnvMode(0, GL_MODULATE);
        SetBlendingFunc(GL_ONE, GL_ONE);
        break;
    case BM_AddWithAlpha:
        EnableBlendingMode();
        TextureUnit_SetEnvMode(0, GL_MODULATE);
        SetBlendingFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case BM_Lighten:
        EnableBlendingMode();
        TextureUnit_SetEnvMode(0, GL_MODULATE);
        // DST_COLOR, ONE gives src x dst + dst, which never darkens.
        SetBlendingFunc(GL_DST_COLOR, GL_ONE);
        break;
    case BM_LightenX2:
    case BM_LightenX4:
        EnableBlendingMode();
        SetCombiner(0, CB_ConstantTimesTexture);
        // With constant 0.5 and texture 0.8 the combiner gives 0.4, doubled to 0.8 by LightenX2 or
        // quadrupled and clamped to 1 by LightenX4.
        rgbScale(mode == BM_LightenX2 ? 2.0f : 4.0f);
        SetBlendingFunc(GL_DST_COLOR, GL_ONE);
        break;
    case BM_AlphaTest:
        EnableBlending(false);
        EnableAlphaTest(true);
        // Fragments with alpha 0.01 or below are discarded; blending is off so survivors are
        // written opaque.
        SetAlphaFunc(GL_GREATER, 0.01f);
        TextureUnit_SetEnvMode(0, GL_REPLACE);
        break;
    case BM_SolidColor:
        EnableBlendingMode();
        // Render-target drawing takes its colour from the env constant, other drawing from the
        // vertex colour.
        SetCombiner(0, m_DrawingToRenderTarget ? CB_SolidConstant : CB_SolidPrimary);
        rgbScale(1.0f);
        alphaBlend();
        break;
    case BM_Tint:
        EnableBlendingMode();
        // The blend function is set before the combiner; order is free here since the two are
        // independent GL states.
        SetBlendingFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        SetCombiner(0, CB_Tint);
        rgbScale(1.0f);
        break;
    case BM_Water:
        EnableBlendingMode();
        TextureUnit_SetEnvMode(0, GL_MODULATE);
        // ONE_MINUS_DST_COLOR, ONE gives src x (1 - dst) + dst, e.g. src 0.5 over dst 0.5 gives
        // 0.75.
        SetBlendingFunc(GL_ONE_MINUS_DST_COLOR, GL_ONE);
        break;
    case BM_AlphaPremultiplied:
        EnableBlendingMode();
        TextureUnit_SetEnvMode(0, GL_MODULATE);
        // Source colours are taken as already multiplied by their alpha.
        SetBlendingFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BM_Shadow:
        EnableBlendingMode();
        TextureUnit_SetEnvMode(0, GL_MODULATE);
        // DST_COLOR, ZERO multiplies the framebuffer by the source, e.g. 0.5 over 0.8 gives 0.4.
        SetBlendingFunc(GL_DST_COLOR, GL_ZERO);
        break;
    case BM_Colored:
        // Sets no blend function, so the one left by the previous mode stays in force.
        EnableBlendingMode();
        SetCombiner(0, CB_ConstantTimesTexture);
        rgbScale(1.0f);
        break;
    default:
        break;
    }
}

void CGfxDriverGL::SetSpecialCombiners(unsigned mode, float value)
{
    switch (mode)
    {
    case 1:
        // Modes 1 and 2 need unit 1; without it the break reaches the log line below.
        if (!m_ActiveTexture)
            break;
        // Takes effect only while unit 1 has texturing enabled, since GL skips the environment of
        // a unit with texturing off.
        SetCombiner(1, CB_PreviousTimesConstant);
        // Scales brightness, e.g. value 0.5 halves the previous unit's RGB.
        TextureUnit_SetEnvColor(1, Color(value, value, value, 1.0f));
        return;
    case 2:
        if (!m_ActiveTexture)
            break;
        SetCombiner(1, CB_PreviousAlphaTimesConstant);
        // Scales only alpha, e.g. value 0.5 halves opacity.
        TextureUnit_SetEnvColor(1, Color(1.0f, 1.0f, 1.0f, value));
        return;
    case 3:
        // The constant colour comes from unit 0's env colour, set through TextureUnit_SetEnvColor.
        SetCombiner(0, CB_ConstantWithTextureAlpha);
        SetRGBScale(0, 1.0f);
        return;
    default:
        VeskLog(LOG_General, "CGfxDriverGL: unknown special combiner %u", mode);
        return;
    }
    // Reached only by modes 1 and 2 when multitexturing is missing.
    VeskLog(LOG_General, "CGfxDriverGL: special combiner %u needs a second texture unit", mode);
}

// ---------------------------------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------------------------------

void CGfxDriverGL::BindForUpdate(CTexture* texture)
{
    // Binds on unit 0 without enabling texturing and records the texture, so a later
    // TextureUnit_SetTexture(0, texture) skips the rebind while m_Enabled keeps its value.
    TextureUnit_SetActive(0);
    GL(BindTexture)(GL_TEXTURE_2D, texture->GetHandle());
    m_Units[0].m_Texture = texture;
}

bool CGfxDriverGL::Texture_GenerateFromImage(CTexture* texture, Image* image)
{
    // Empty images and zero sizes return false before any GL object is made.
    VESK_CHECK_V(texture && image && !image->IsEmpty() && image->GetWidth() != 0 && image->GetHeight() != 0, false,
                 "CGfxDriverGL: no texture or no pixels to upload");
    const unsigned format = image->GetFormat();
    GLenum glFormat = 0;
    GLenum glType = GL_UNSIGNED_BYTE;
    switch (format)
    {
    // Both one-channel formats are uploaded as alpha-only textures.
    case IF_Grayscale: glFormat = GL_ALPHA; break;
    case IF_SingleChannel: glFormat = GL_ALPHA; break;
    case IF_RGB: glFormat = GL_RGB; break;
    case IF_RGBA: glFormat = GL_RGBA; break;
    // The packed 16-bit formats keep their channel layout through the GL type.
    case IF_RGB565: glFormat = GL_RGB; glType = GL_UNSIGNED_SHORT_5_6_5; break;
    case IF_RGBA4444: glFormat = GL_RGBA; glType = GL_UNSIGNED_SHORT_4_4_4_4; break;
    default:
        VeskLog(LOG_General, "CGfxDriverGL: '%s' has format %u, which cannot be uploaded here",
                image->GetFileName().c_str(), format);
        return false;
    }

    GLuint name = 0;
    // The handle is stored on the texture before upload, so Texture_Release can delete it even if
    // an upload below fails.
    GL(GenTextures)(1, &name);
    texture->SetHandle(name);
    texture->SetFormat(format);
    BindForUpdate(texture);

    const unsigned levels = image->GetNumLevels();
    const bool wantMipMaps = texture->HasLoadFlag(CTexture::TLF_MipMaps);
    // GL builds the chain itself only for a single-level image outside a texture pack; an image
    // with its own chain uploads it instead.
    const bool generate = wantMipMaps && levels <= 1 && !Image::s_TexturePack;
    GL(TexParameteri)(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, generate ? GL_TRUE : GL_FALSE);
    GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Examples: one level with mipmaps wanted uses generation and the mip filter; five stored
    // levels use the mip filter without generation; mipmaps not wanted always use plain linear.
    const bool mipFilter = wantMipMaps && (levels > 1 || generate);
    GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipFilter ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    const GLint wrap = texture->HasLoadFlag(CTexture::TLF_Clamp) ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);

    unsigned first = 0;
    // On a device at most 512 wide, images with a chain skip level 0 except under a fonts path, so
    // stored level 1 becomes GL level 0.
    if (m_DeviceWidth != 0 && m_DeviceWidth <= 512 && levels > 1 &&
        texture->GetPath().find("/fonts/") == std::string::npos)
        first = 1;
    // Without a chain beyond level 0 the upload stops after one level.
    const unsigned last = levels > 1 ? levels - 1 : 0;
    GL(PixelStorei)(GL_UNPACK_ALIGNMENT, 1);
    // With 5 levels and first 1, stored levels 1 to 4 are uploaded as GL levels 0 to 3.
    for (unsigned level = first; level <= last; ++level)
    {
        const unsigned width = image->GetMipMapWidth(level);
        const unsigned height = image->GetMipMapHeight(level);
        const unsigned char* data = image->GetDataForMipMap(level);
        // A missing level ends the upload early.
        if (!data)
            break;
        // Internal and pixel formats are the same enum, so GL stores the data in its given layout.
        GL(TexImage2D)(GL_TEXTURE_2D, GLint(level - first), GLint(glFormat), GLsizei(width), GLsizei(height), 0,
                       glFormat, glType, data);
        // A 1x1 level ends the chain even if more levels are reported.
        if (width == 1 && height == 1)
            break;
    }
    // Mip levels the chain lacks would leave the texture incomplete.
    if (mipFilter && !generate)
        GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(last - first));
    return true;
}

CTexture* CGfxDriverGL::Texture_Create(unsigned width, unsigned height, unsigned format, const void* data,
                                       unsigned size)
{
    // Zero or oversize dimensions return null before any object is made.
    VESK_CHECK_V(width > 0 && height > 0 && width <= Image::MaxSize && height <= Image::MaxSize, nullptr,
                 "CGfxDriverGL: cannot create a %ux%u texture", width, height);
    GLenum internal = GL_RGBA;
    GLenum glFormat = GL_RGBA;
    GLenum type = GL_UNSIGNED_BYTE;
    unsigned bytesPerPixel = 4;
    // The texture keeps an image format like uploaded textures do (luminance has none of its own).
    unsigned imageFormat = IF_RGBA;
    // Unlisted formats fall through to 4-byte RGBA.
    switch (format)
    {
    case GTF_Alpha: internal = glFormat = GL_ALPHA; bytesPerPixel = 1; imageFormat = IF_Grayscale; break;
    case GTF_Luminance: internal = glFormat = GL_LUMINANCE; bytesPerPixel = 1; imageFormat = IF_SingleChannel; break;
    // Stored as RGB but read as 4-byte RGBA, so callers pass 4 bytes per pixel.
    case GTF_RGB: internal = GL_RGB; glFormat = GL_RGBA; imageFormat = IF_RGB; break;
    // Luminance-alpha keeps the IF_RGBA default as its image format.
    case GTF_LuminanceAlpha: internal = glFormat = GL_LUMINANCE_ALPHA; bytesPerPixel = 2; break;
    case GTF_RGB565:
        internal = glFormat = GL_RGB;
        type = GL_UNSIGNED_SHORT_5_6_5;
        bytesPerPixel = 2;
        imageFormat = IF_RGB565;
        break;
    default: break;
    }
    // A 64x64 RGBA texture needs 16384 bytes; fewer makes the texture empty instead of reading
    // past the buffer.
    if (data && size < width * height * bytesPerPixel)
    {
        VeskLog(LOG_General, "CGfxDriverGL: %u bytes are too few for a %ux%u texture; creating it empty", size,
                width, height);
        data = nullptr;
    }
    CTexture* texture = CObject::CreateObject<CTexture>();
    // If object creation fails no GL name is allocated.
    if (!texture)
        return nullptr;
    texture->SetSize(width, height);
    texture->SetTextureSize(width, height);
    // Created textures are always marked clamped to match the edge-clamp wrap set below.
    texture->SetLoadFlags(texture->GetLoadFlags() | CTexture::TLF_Constructed | CTexture::TLF_Clamp);
    texture->SetFormat(imageFormat);
    GLuint name = 0;
    GL(GenTextures)(1, &name);
    texture->SetHandle(name);
    BindForUpdate(texture);
    GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GL(PixelStorei)(GL_UNPACK_ALIGNMENT, 1);
    // A null data pointer allocates storage with undefined contents.
    GL(TexImage2D)(GL_TEXTURE_2D, 0, GLint(internal), GLsizei(width), GLsizei(height), 0, glFormat, type, data);
    return texture;
}

CTexture* CGfxDriverGL::Texture_CreateFromScreen(int x, int y, unsigned width, unsigned height,
                                                 const std::string& name)
{
    VESK_CHECK_V(GResourceManager && width > 0 && height > 0 && width <= Image::MaxSize && height <= Image::MaxSize,
                 nullptr, "CGfxDriverGL: cannot copy %ux%u of the screen into '%s'", width, height, name.c_str());
    const unsigned textureWidth = Image::NextPowerOfTwo(width);
    const unsigned textureHeight = Image::NextPowerOfTwo(height);
    const std::string key = CResource::MakeLoadKey(name);
    CTexture* texture = nullptr;
    // An existing resource is reused only if it is a texture with a GL handle and the same padded
    // size; otherwise it is released and a new one is made.
    if (CResource* existing = GResourceManager->FindResource(key))
    {
        CTexture* old = existing->IsA<CTexture>() ? static_cast<CTexture*>(existing) : nullptr;
        if (old && old->GetHandle() && old->GetTextureWidth() == textureWidth &&
            old->GetTextureHeight() == textureHeight)
            texture = old;
        else
            GResourceManager->ReleaseResource(key);
    }
    if (!texture)
    {
        // Created empty; the copy below fills it.
        texture = Texture_Create(textureWidth, textureHeight, GTF_RGB, nullptr, 0);
        if (!texture)
            return nullptr;
        texture->SetPath(name);
        texture->SetLoadKey(key);
        texture->SetLoaded(true);
        // Registering under the load key lets the next call with the same name find and reuse it.
        GResourceManager->Register(key, texture);
    }
    BindForUpdate(texture);
    // GL rows count from the bottom, so the copy lands at the texture's top rows, e.g. a 200-row
    // grab into a 256-row texture starts at row 56.
    GL(CopyTexSubImage2D)(GL_TEXTURE_2D, 0, 0, GLint(textureHeight - height), x, y, GLsizei(width),
                          GLsizei(height));
    // With the screen turned, width and height are swapped in the reported size.
    if (m_ScreenTurned)
        texture->SetSize(height, width);
    else
        texture->SetSize(width, height);
    texture->PrepareUVs(0, 0, false);
    return texture;
}

void CGfxDriverGL::Texture_SetClamping(CTexture* texture, bool clampS, bool clampT)
{
    // Textures without a GL handle are ignored.
    if (!texture || !texture->GetHandle())
        return;
    BindForUpdate(texture);
    GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, clampS ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, clampT ? GL_CLAMP_TO_EDGE : GL_REPEAT);
}

void CGfxDriverGL::Texture_Release(CTexture* texture)
{
    if (!texture)
        return;
    // A zero handle is not deleted, but the handle and cache are still cleared.
    GLuint name = texture->GetHandle();
    if (name)
        GL(DeleteTextures)(1, &name);
    texture->SetHandle(0);
    // GL unbinds a deleted texture; the cache must not keep pointing at it.
    for (STextureUnit& unit : m_Units)
        if (unit.m_Texture == texture)
            unit.m_Texture = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Render targets
// ---------------------------------------------------------------------------------------------------

RenderTarget* CGfxDriverGL::RenderTarget_Create(unsigned short size, unsigned format)
{
    if (!IsFrameBufferSupported())
        return nullptr;
    // The target texture is square with side size, in the requested format.
    CTexture* texture = Texture_Create(size, size, format, nullptr, 0);
    if (!texture)
        return nullptr;
    texture->SetFlag(0x4000);
    auto* target = new RenderTarget;
    target->m_Texture = texture;
    target->m_Width = target->m_Height = float(size);
    ++m_CallCount;
    // Generates the frame buffer, binds it, attaches the texture's level 0 as colour attachment 0,
    // then binds 0 so drawing still goes to the default frame buffer.
    m_GenFramebuffers(1, &target->m_FrameBuffer);
    ++m_CallCount;
    m_BindFramebuffer(GL_FRAMEBUFFER_EXT, target->m_FrameBuffer);
    ++m_CallCount;
    m_FramebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture->GetHandle(), 0);
    ++m_CallCount;
    m_BindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
    return target;
}

void CGfxDriverGL::RenderTarget_SetActive(RenderTarget* target)
{
    if (!IsFrameBufferSupported())
        return;
    ++m_CallCount;
    // A null target returns to the default frame buffer but leaves the viewport as the target set
    // it; the caller must set the screen viewport again.
    m_BindFramebuffer(GL_FRAMEBUFFER_EXT, target ? target->m_FrameBuffer : 0);
    if (target)
    {
        SetViewport(0, 0, int(target->m_Width), int(target->m_Height));
        // Activating a target clears its m_Dirty flag.
        target->m_Dirty = false;
    }
}

void CGfxDriverGL::RenderTarget_Release(RenderTarget* target)
{
    if (!target)
        return;
    // Deletes the frame buffer only when it exists and the delete call was found.
    if (target->m_FrameBuffer && m_DeleteFramebuffers)
    {
        ++m_CallCount;
        m_DeleteFramebuffers(1, &target->m_FrameBuffer);
    }
    // Frees the target but leaves m_Texture untouched; the texture is released separately.
    delete target;
}
