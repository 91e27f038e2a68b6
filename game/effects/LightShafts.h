#pragma once
#include "core/Name.h"
#include "core/math/Ranges.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "render/GfxDriver.h"
#include "render/SpriteBatch.h"
#include "scene/Node.h"

#include <cstdint>
#include <vector>

class CTexture;
struct RenderObject;

// Soft rays of light falling from the node (straight down at angle 0), drawn additively: "NumRays"
// tapered quads, each with its own angle within "Cone" (degrees), widths, length and colour, that sway
// ("RotSpeed", degrees per second, back and forth) and fade in and out over "FadeLifeRatio" of their
// "LifeTime" before a new ray takes their place. A ray starts within +-"StartOffset" along x of the
// node, is "Falloff" dimmer at its far end, and has its colour scaled by "ColorNormalizer". The texture
// runs across the ray in u and along it in v, scaled by "UVScaler" and scrolled by "UVScroller" per
// second. Main thread only.
class CLightShafts : public CNode
{
    VESK_DECLARE_CLASS(CLightShafts, CNode)
public:
    static constexpr unsigned MaxRays = 256;

    CLightShafts();
    void InitClass(CPropertyBuilder& builder);
    void OnInitialize() override;
    void OnTick(float dt) override;
    void CreateRenderObjects() override;
    void OnRelease() override;

    unsigned GetNumRays() const { return unsigned(m_Rays.size()); }
    const std::vector<BatchVertex>& GetVertices() const { return m_Vertices; }

    // --- Reflected ---
    EBlendMode m_BlendMode = BM_AddWithAlpha;
    CName m_Texture = CName("fx_ray");
    unsigned short m_NumRays = 8;
    FloatRange m_Cone{-25.0f, 25.0f};
    FloatRange m_LifeTime{4.0f, 7.0f};
    FloatRange m_TopWidth{0.3f, 0.8f};
    FloatRange m_BottomWidth{1.5f, 3.0f};
    FloatRange m_Length{8.0f, 12.0f};
    FloatRange m_Falloff{0.6f, 0.9f};
    FloatRange m_RotSpeed{2.0f, 5.0f};
    float m_FadeLifeRatio = 0.3f;
    float m_StartOffset = 1.0f;
    float m_ColorNormalizer = 1.0f;
    ColorFRange m_Color{Color(1.0f, 0.95f, 0.75f, 0.25f), Color(1.0f, 0.85f, 0.55f, 0.4f)};
    Vector2 m_UVScroller = Vector2(0.0f, 0.05f);
    Vector2 m_UVScaler = Vector2(1.0f, 1.0f);

private:
    struct SRay
    {
        float m_Angle = 0.0f; // degrees, 0 straight down
        float m_Sway = 0.0f;  // degrees per second
        float m_Phase = 0.0f;
        float m_Offset = 0.0f;
        float m_TopWidth = 0.5f;
        float m_BottomWidth = 2.0f;
        float m_Length = 10.0f;
        float m_Falloff = 0.8f;
        float m_Age = 0.0f;
        float m_Life = 5.0f;
        Color m_Color;
    };

    void Respawn(SRay& ray, bool anyAge) const;
    float Envelope(const SRay& ray) const;
    void BuildGeometry();

    std::vector<SRay> m_Rays;
    std::vector<BatchVertex> m_Vertices;
    std::vector<uint16_t> m_Indices;
    RenderObject* m_RenderObject = nullptr;
    CTexture* m_TextureObject = nullptr;
    float m_Time = 0.0f;
};
