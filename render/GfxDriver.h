#pragma once
#include "core/math/Color.h"
#include "core/math/Matrix.h"
#include "resources/TextureDevice.h"

#include <string>

class CTexture;
class Image;

// The engine's blend modes; every drawable stores one.
enum EBlendMode : unsigned
{
    BM_Disabled = 0,          // opaque: no blending, the texture replaces the colour
    BM_Alpha = 1,             // texture x colour, alpha blended
    BM_Add = 2,               // destination + source
    BM_AddWithAlpha = 3,      // destination + source x source alpha
    BM_Lighten = 4,           // destination + destination x source
    BM_LightenX2 = 5,         // as BM_Lighten with the source (constant colour x texture) doubled
    BM_LightenX4 = 6,         // ... quadrupled
    BM_AlphaTest = 7,         // opaque, alpha <= 0.01 discarded
    BM_SolidColor = 8,        // the texture's shape filled with one colour, alpha blended
    BM_Tint = 9,              // texture moved toward the vertex colour by its alpha; texture alpha kept
    BM_Water = 10,            // destination + source x (1 - destination)
    BM_AlphaPremultiplied = 11,
    BM_Shadow = 12,           // destination x source
    BM_Colored = 13,          // constant colour x texture, blend factors kept
    BM_Count = 14,
};

// Formats of Texture_Create and RenderTarget_Create.
enum EGfxTextureFormat : unsigned
{
    GTF_Alpha = 0,          // 8 bits
    GTF_Luminance = 1,      // 8 bits
    GTF_RGB = 2,            // stored as RGB, data given as 4 bytes per pixel
    GTF_LuminanceAlpha = 3, // 16 bits
    GTF_RGB565 = 4,         // 16-bit data
    GTF_RGBA = 5,           // anything else is RGBA too
};

// The GL numbers callers pass through the driver (only the driver includes GL headers).
namespace Gfx
{
constexpr unsigned Points = 0x0000, Lines = 0x0001, LineStrip = 0x0003, Triangles = 0x0004, TriangleStrip = 0x0005,
                   TriangleFan = 0x0006;
constexpr unsigned UnsignedByte = 0x1401, Short = 0x1402, UnsignedShort = 0x1403, Float = 0x1406;
constexpr unsigned RGB = 0x1907, RGBA = 0x1908;
constexpr unsigned ColorBufferBit = 0x4000, DepthBufferBit = 0x0100;
constexpr unsigned Zero = 0, One = 1, SrcColor = 0x0300, SrcAlpha = 0x0302, OneMinusSrcAlpha = 0x0303,
                   DstColor = 0x0306, OneMinusDstColor = 0x0307;
constexpr unsigned Modulate = 0x2100, Replace = 0x1E01, Combine = 0x8570;
constexpr unsigned Always = 0x0207, Greater = 0x0204;
}

// A texture the renderer draws into: created here, owned by the renderer.
struct RenderTarget
{
    CTexture* m_Texture = nullptr;
    unsigned m_FrameBuffer = 0;
    float m_Width = 0.0f;
    float m_Height = 0.0f;
    bool m_Clear = false;
    std::string m_Name;
    bool m_Dirty = false;  // cleared whenever the target is bound
};

// Looks up a GL entry point by name (the host's GetProcAddress); null when unknown.
using GfxProcLookup = void* (*)(const char* name, void* context);

// The only code that calls OpenGL (fixed-function 1.x, two texture units). It shadows the GL state and
// skips every call that would not change it. Main thread only, with the context current.
class CGfxDriverGL : public ITextureDevice
{
public:
    CGfxDriverGL();
    ~CGfxDriverGL() override;
    CGfxDriverGL(const CGfxDriverGL&) = delete;
    CGfxDriverGL& operator=(const CGfxDriverGL&) = delete;

    // Looks up the extension entry points through `lookup`, puts GL into the neutral state and installs
    // the driver as the texture device (removed again by the destructor). Without a current GL context
    // (headless runs that do not draw) it only logs that fact: HasContext() stays false, no GL call is
    // made and textures keep their pixels.
    void Initialize(GfxProcLookup lookup, void* context);
    // A GL context was current at Initialize: drawing and reading pixels mean something.
    bool HasContext() const { return m_HasContext; }
    // Back to the neutral state; called at the end of every frame.
    void ResetState();

    void Clear(unsigned mask, const Color& color);
    void Flush();
    // Waits until GL has carried out every command (benchmarks and captures).
    void Finish();
    void ReadPixels(int x, int y, int width, int height, unsigned format, unsigned type, void* data);
    void SetViewport(int x, int y, int width, int height);
    // Limits drawing to a window rectangle (GL pixels, origin bottom-left); null draws everywhere again.
    void SetScissor(const int* rect);
    void GetViewport(float viewport[4]);

    void DrawElements(unsigned mode, int count, unsigned type, const void* indices);
    void DrawArrays(unsigned mode, int first, int count);
    // Off: draw calls set up all their state but are not handed to GL (profiling the engine's side
    // without the GL implementation's vertex and fill work). On at start.
    void SetDrawSubmission(bool on) { m_SubmitDraws = on; }

    // Immediate mode: editor and debug drawing only.
    void Begin(unsigned mode);
    void Vertex3f(float x, float y, float z);
    void Vertex2f(float x, float y);
    void Color4f(float r, float g, float b, float a);
    void Color3f(float r, float g, float b);
    void Normal3f(float x, float y, float z);
    void End();

    // Cached state: a call that changes nothing issues no GL call.
    void TextureUnit_SetActive(unsigned unit);
    void TextureUnit_SetEnvMode(unsigned unit, unsigned mode);
    void TextureUnit_SetEnvColor(unsigned unit, const Color& color); // always issued
    void TextureUnit_SetTexture(unsigned unit, CTexture* texture);
    // Null loads the identity if a matrix was loaded; g_TextureMatrix16 is not reloaded.
    void TextureUnit_SetTextureMatrix(unsigned unit, const Matrix* matrix);
    void TextureUnit_SetTexCoordsData(unsigned unit, int size, unsigned type, int stride, const void* pointer);
    // GL has one colour array: the record of every unit follows it.
    void TextureUnit_SetColorsData(unsigned unit, int size, unsigned type, int stride, const void* pointer);
    bool TextureUnit_HasColorsData(unsigned unit) const;

    void SetVerticesData(int size, unsigned type, int stride, const void* pointer);
    void SetColor(const Color& color); // always issued
    void SetLineWidth(float width);
    void SetPointSize(float size);
    void SetSmoothShading(bool smooth);
    void EnableAlphaTest(bool enable);
    void EnableBlending(bool enable);
    void SetBlendingFunc(unsigned src, unsigned dst);
    void SetAlphaFunc(unsigned func, float ref);
    unsigned GetAlphaFunc() const { return m_AlphaFunc; }
    void SetModelViewMatrix(const Matrix* matrix);
    void SetProjectionMatrix(const Matrix* matrix); // not cached

    // An EBlendMode; unknown values are logged and draw as BM_Alpha.
    void SetBlendingMode(unsigned char mode);
    // 1: unit 1 RGB = previous x (value, value, value); 2: unit 1 alpha = previous alpha x value;
    // 3: unit 0 RGB = constant colour, alpha from the texture.
    void SetSpecialCombiners(unsigned mode, float value);

    // Textures.
    bool Texture_GenerateFromImage(CTexture* texture, Image* image);
    CTexture* Texture_Create(unsigned width, unsigned height, unsigned format, const void* data, unsigned size);
    CTexture* Texture_CreateFromScreen(int x, int y, unsigned width, unsigned height, const std::string& name);
    void Texture_SetClamping(CTexture* texture, bool clampS, bool clampT);
    void Texture_Release(CTexture* texture);

    // Render targets (frame-buffer objects); none without the extension.
    bool IsFrameBufferSupported() const { return m_GenFramebuffers != nullptr; }
    RenderTarget* RenderTarget_Create(unsigned short size, unsigned format);
    void RenderTarget_SetActive(RenderTarget* target);
    // Deletes the frame buffer and the record; the texture goes with the resources.
    void RenderTarget_Release(RenderTarget* target);

    // ITextureDevice.
    bool HasDriver() const override { return true; }
    bool Upload(CTexture* texture, Image* image) override { return Texture_GenerateFromImage(texture, image); }
    void Release(CTexture* texture) override { Texture_Release(texture); }
    void SetClamping(CTexture* texture, bool clampS, bool clampT) override
    {
        Texture_SetClamping(texture, clampS, clampT);
    }

    // Set by the renderer.
    void SetThumbnailMode(bool on) { m_ThumbnailMode = on; }
    void SetDrawingToRenderTarget(bool on) { m_DrawingToRenderTarget = on; }
    // The landscape width of the device; at most 512 skips the first mip level of uploads. 0: unknown.
    void SetDeviceWidth(unsigned width) { m_DeviceWidth = width; }
    // The main viewport is turned by +-90 degrees: screen copies exchange their sizes.
    void SetScreenTurned(bool turned) { m_ScreenTurned = turned; }

    // GL calls issued so far (tests check the cache with it).
    unsigned long GetCallCount() const { return m_CallCount; }
    bool HasMultitexture() const { return m_ActiveTexture != nullptr; }
    unsigned GetBlendSrc() const { return m_BlendSrc; }
    unsigned GetBlendDst() const { return m_BlendDst; }
    bool IsBlending() const { return m_Blending; }
    bool IsAlphaTest() const { return m_AlphaTest; }
    unsigned GetEnvMode(unsigned unit) const { return unit < 2 ? m_Units[unit].m_EnvMode : 0; }

private:
    struct STextureUnit
    {
        bool m_Enabled = false;
        unsigned m_EnvMode = 0; // 0: not set yet
        CTexture* m_Texture = nullptr;
        const void* m_TexCoords = nullptr;
        const void* m_Colors = nullptr;
        bool m_MatrixLoaded = false;
        const Matrix* m_Matrix = nullptr;
        unsigned m_Combiner = 0; // which combiner set-up the unit holds (0: unknown)
        float m_RGBScale = 1.0f;
    };

    void EnableBlendingMode();
    void SetCombiner(unsigned unit, unsigned key);
    void SetRGBScale(unsigned unit, float scale);
    bool CheckUnit(unsigned unit) const;
    // Binds on unit 0 for uploads and parameter changes, keeping the cache true.
    void BindForUpdate(CTexture* texture);

    unsigned char m_ActiveUnit = 255;
    STextureUnit m_Units[2];
    bool m_AlphaTest = false;
    bool m_Blending = false;
    unsigned m_BlendSrc = 0;
    unsigned m_BlendDst = 0;
    bool m_SmoothShading = false;
    float m_LineWidth = 1.0f;
    float m_PointSize = 1.0f;
    Color m_Color = Color(1, 1, 1, 1);
    const void* m_VertexPointer = nullptr;
    bool m_ModelViewIdentity = true;
    bool m_BlendAlphaSeparate = false; // the alpha factors differ from the colour ones (thumbnails)
    unsigned m_AlphaFunc = Gfx::Always;
    float m_AlphaRef = 0.0f;

    bool m_HasContext = false;
    bool m_SubmitDraws = true;
    bool m_ThumbnailMode = false;
    bool m_DrawingToRenderTarget = false;
    bool m_ScreenTurned = false;
    unsigned m_DeviceWidth = 0;
    unsigned long m_CallCount = 0;

    // Extension entry points; each may be missing.
    void(* m_ActiveTexture)(unsigned) = nullptr;
    void(* m_ClientActiveTexture)(unsigned) = nullptr;
    void* m_BindBuffer = nullptr; // the buffer-object entry points are looked up but not used
    void* m_DeleteBuffers = nullptr;
    void* m_GenBuffers = nullptr;
    void* m_BufferData = nullptr;
    void* m_BufferSubData = nullptr;
    void* m_MapBuffer = nullptr;
    void* m_UnmapBuffer = nullptr;
    void(* m_GenFramebuffers)(int, unsigned*) = nullptr;
    void(* m_DeleteFramebuffers)(int, const unsigned*) = nullptr;
    void(* m_BindFramebuffer)(unsigned, unsigned) = nullptr;
    void(* m_FramebufferTexture2D)(unsigned, unsigned, unsigned, unsigned, int) = nullptr;
    void(* m_BlendFuncSeparate)(unsigned, unsigned, unsigned, unsigned) = nullptr;
};

// The one driver, made by the renderer; null until then.
extern CGfxDriverGL* GfxDriver;
