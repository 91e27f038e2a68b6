/*
 * Builds and animates a batch of light rays as coloured, textured quads. OnInitialize fixes the
 * ray count and draws each ray's random shape, and it also writes the index list once. OnTick ages
 * the rays, respawns each one whose life has ended and then calls BuildGeometry. BuildGeometry
 * rewrites the four vertices of every ray in place and sends the counts to the render object that
 * CreateRenderObjects made. The ray count is read only in OnInitialize, so a changed "NumRays"
 * takes effect on the next initialisation.
 */
#include "game/effects/LightShafts.h"

#include "core/RandomGenerator.h"
#include "core/math/MathUtils.h"
#include "drawables/DrawableNode.h"
#include "render/RenderObject.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"

#include <algorithm>
#include <cmath>

VESK_IMPLEMENT_CLASS(CLightShafts, CClass::CF_Placeable)

namespace
{
constexpr unsigned TextureFlags = 0x24;

// Orders the bounds first, so a range entered backwards still works; without a random generator it
// returns the midpoint, e.g. {2, 5} gives 3.5.
float Rand(const FloatRange& range)
{
    return GRand ? GRand->RandomRangeFloat(std::min(range.Min, range.Max), std::max(range.Min, range.Max))
                 : (range.Min + range.Max) * 0.5f;
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// A non-finite value becomes 0, and the value is clamped to [0, 1] and rounded to the nearest
// byte: 0.5 gives 127.5 + 0.5 = 128.
uint8_t ToByte(float v)
{
    return uint8_t(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}

CLightShafts::CLightShafts()
{
    SetFlag(NF_Tickable);
}

void CLightShafts::InitClass(CPropertyBuilder& builder)
{
    const unsigned char flags = IProperty::PF_Editable;
    VESK_PROPERTY(builder, BlendMode, flags);
    VESK_PROPERTY(builder, Texture, flags);
    VESK_PROPERTY(builder, NumRays, flags);
    VESK_PROPERTY(builder, Cone, flags);
    VESK_PROPERTY(builder, LifeTime, flags);
    VESK_PROPERTY(builder, TopWidth, flags);
    VESK_PROPERTY(builder, BottomWidth, flags);
    VESK_PROPERTY(builder, Length, flags);
    VESK_PROPERTY(builder, Falloff, flags);
    VESK_PROPERTY(builder, RotSpeed, flags);
    VESK_PROPERTY(builder, FadeLifeRatio, flags);
    VESK_PROPERTY(builder, StartOffset, flags);
    VESK_PROPERTY(builder, ColorNormalizer, flags);
    VESK_PROPERTY(builder, Color, flags);
    VESK_PROPERTY(builder, UVScroller, flags);
    VESK_PROPERTY(builder, UVScaler, flags);
}

void CLightShafts::Respawn(SRay& ray, bool anyAge) const
{
    ray.m_Angle = Rand(m_Cone);
    // The sway direction is chosen at random; without a generator it is always positive.
    ray.m_Sway = Rand(m_RotSpeed) * (GRand && GRand->RandomBool() ? -1.0f : 1.0f);
    ray.m_Phase = Rand(FloatRange{0.0f, 2.0f * MathUtils::Pi});
    ray.m_Offset = Rand(FloatRange{-m_StartOffset, m_StartOffset});
    ray.m_TopWidth = Rand(m_TopWidth);
    ray.m_BottomWidth = Rand(m_BottomWidth);
    ray.m_Length = Rand(m_Length);
    // Falloff is clamped to [0, 1] so the far end's alpha, top x (1 - falloff), stays between 0
    // and the top alpha.
    ray.m_Falloff = std::clamp(Rand(m_Falloff), 0.0f, 1.0f);
    // A floor of 0.1 s keeps Envelope's age / life division finite and stops a ray from respawning
    // on every tick.
    ray.m_Life = std::max(Rand(m_LifeTime), 0.1f);
    // At the start the rays are spread over their lives, so they do not all breathe together.
    ray.m_Age = anyAge ? Rand(FloatRange{0.0f, ray.m_Life}) : 0.0f;
    // One t for all four channels keeps the colour on the straight line from Min to Max instead of
    // mixing channels independently.
    const float t = GRand ? GRand->RandomFloat() : 0.5f;
    ray.m_Color = Color(Lerp(m_Color.Min.r, m_Color.Max.r, t), Lerp(m_Color.Min.g, m_Color.Max.g, t),
                        Lerp(m_Color.Min.b, m_Color.Max.b, t), Lerp(m_Color.Min.a, m_Color.Max.a, t));
}

float CLightShafts::Envelope(const SRay& ray) const
{
    // The ratio is capped at 0.5 so the fade-in and fade-out never overlap. A non-finite ratio, or
    // one of 0 or less, means no fade at all.
    const float ratio = std::clamp(std::isfinite(m_FadeLifeRatio) ? m_FadeLifeRatio : 0.0f, 0.0f, 0.5f);
    if (ratio <= 0.0f)
        return 1.0f;
    const float t = std::clamp(ray.m_Age / ray.m_Life, 0.0f, 1.0f);
    // Example with ratio 0.3: at t = 0.15, in = 0.5 and out is about 2.83, so e = 0.5 and the
    // smoothstep gives 0.5; at t = 0.5 both exceed 1 and the ray is at full strength.
    const float in = t / ratio;
    const float out = (1.0f - t) / ratio;
    const float e = std::clamp(std::min(in, out), 0.0f, 1.0f);
    return e * e * (3.0f - 2.0f * e); // smooth both ends
}

void CLightShafts::OnInitialize()
{
    CNode::OnInitialize();
    // The cap of 256 rays gives at most 1024 vertices, so every index fits in uint16_t.
    m_Rays.assign(std::min<unsigned>(m_NumRays, MaxRays), SRay());
    for (SRay& ray : m_Rays)
        Respawn(ray, true);
    // The vertices are sized once here, and BuildGeometry only overwrites them.
    m_Vertices.assign(m_Rays.size() * 4, BatchVertex{});
    m_Indices.clear();
    for (size_t quad = 0; quad < m_Rays.size(); ++quad)
    {
        const auto first = uint16_t(quad * 4);
        // Corners 0 and 1 are the top left and right, and 2 and 3 the bottom. Each quad is split
        // into the triangles (0, 1, 2) and (2, 1, 3).
        m_Indices.insert(m_Indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 2),
                                           uint16_t(first + 1), uint16_t(first + 3)});
    }
}

void CLightShafts::OnTick(float dt)
{
    // A zero, negative or non-finite step changes nothing, and a long hitch is cut to 0.25 s so
    // the rays do not jump far ahead.
    if (!std::isfinite(dt) || dt <= 0.0f)
        return;
    dt = std::min(dt, 0.25f);
    m_Time += dt;
    for (SRay& ray : m_Rays)
    {
        ray.m_Age += dt;
        // A respawned ray starts at age 0; the time past its life is dropped.
        if (ray.m_Age >= ray.m_Life)
            Respawn(ray, false);
    }
    BuildGeometry();
}

void CLightShafts::BuildGeometry()
{
    // Skips the build when the vertices are not sized for the rays yet, for example before
    // OnInitialize has run.
    if (m_Vertices.size() < m_Rays.size() * 4)
        return;
    const CTransform* transform = GetNearestTransform();
    const Vector3 origin = transform ? transform->GetWorldPosition() : Vector3();
    // A non-finite normalizer falls back to 1, and a negative one becomes 0, which makes the rays
    // black.
    const float normalizer = std::isfinite(m_ColorNormalizer) ? std::max(m_ColorNormalizer, 0.0f) : 1.0f;
    const float vScroll = m_UVScroller.y * m_Time;
    const float uScroll = m_UVScroller.x * m_Time;
    for (size_t i = 0; i < m_Rays.size(); ++i)
    {
        const SRay& ray = m_Rays[i];
        // Sways back and forth around its own angle: RotSpeed is the peak angular speed.
        const float angle = MathUtils::DegToRad(ray.m_Angle + ray.m_Sway * std::sin(ray.m_Phase + m_Time * 0.5f) * 2.0f);
        // At angle 0, down is (0, -1, 0) and across is (1, 0, 0). Positive angles tilt the far end
        // towards +x.
        const Vector3 down(std::sin(angle), -std::cos(angle), 0.0f);
        const Vector3 across(std::cos(angle), std::sin(angle), 0.0f);
        // The start offset always runs along world x, whatever the ray's angle.
        const Vector3 top = origin + Vector3(ray.m_Offset, 0.0f, 0.0f);
        const Vector3 bottom = top + down * ray.m_Length;
        const float light = Envelope(ray);
        const Color c = ray.m_Color;
        const float topAlpha = light * c.a;
        // Example: a falloff of 0.8 leaves the bottom corners with 0.2 of the top alpha.
        const float bottomAlpha = topAlpha * (1.0f - ray.m_Falloff);
        // Plain additive blending ignores alpha: the fade goes into the colour instead.
        const bool premultiply = m_BlendMode == BM_Add;
        const Vector3 corners[4] = {top - across * (ray.m_TopWidth * 0.5f), top + across * (ray.m_TopWidth * 0.5f),
                                    bottom - across * (ray.m_BottomWidth * 0.5f), bottom + across * (ray.m_BottomWidth * 0.5f)};
        const float us[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        const float vs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        BatchVertex* v = &m_Vertices[i * 4];
        for (int k = 0; k < 4; ++k)
        {
            const float alpha = k < 2 ? topAlpha : bottomAlpha;
            // For BM_Add the colour is multiplied by alpha as well as by the normalizer. Other
            // modes keep the full colour and rely on the alpha byte.
            const float scale = normalizer * (premultiply ? alpha : 1.0f);
            v[k].x = corners[k].x;
            v[k].y = corners[k].y;
            v[k].z = corners[k].z;
            // u runs across the ray and v along it, each multiplied by UVScaler and shifted by
            // UVScroller x the elapsed time.
            v[k].u = us[k] * m_UVScaler.x + uScroll;
            v[k].v = vs[k] * m_UVScaler.y + vScroll;
            v[k].rgba[0] = ToByte(c.r * scale);
            v[k].rgba[1] = ToByte(c.g * scale);
            v[k].rgba[2] = ToByte(c.b * scale);
            v[k].rgba[3] = ToByte(alpha);
        }
    }
    if (m_RenderObject)
    {
        // The pointers are set again on every build because OnInitialize may reallocate the
        // buffers. m_Count holds triangles (2 per ray) and m_IndexCount holds indices (6 per ray).
        m_RenderObject->m_Vertices = m_Vertices.data();
        m_RenderObject->m_Indices = m_Indices.data();
        m_RenderObject->m_Count = uint16_t(m_Rays.size() * 2);
        m_RenderObject->m_IndexCount = int(m_Rays.size() * 6);
    }
}

void CLightShafts::CreateRenderObjects()
{
    ReleaseRenderObjects();
    m_RenderObject = nullptr;
    HoldTexture(m_TextureObject, m_Texture.c_str(), TextureFlags);
    RenderObject* object = NewRenderObject(false);
    // Without a render object, m_RenderObject stays null, and BuildGeometry still fills the
    // vertices but uploads nothing.
    if (!object)
        return;
    m_RenderObject = object;
    // Rays fade along their length across each triangle: they need Gouraud shading.
    object->m_Flags |= RenderObject::RF_WorldSpace | RenderObject::RF_NoRenderTarget | RenderObject::RF_Smooth;
    object->m_Primitive = RenderObject::RP_Triangles;
    object->m_VertexFormat = 10;
    object->m_Vertices = m_Vertices.data();
    object->m_Indices = m_Indices.data();
    // Without a loaded texture the rays are drawn with vertex colour only.
    object->m_MaterialKind = m_TextureObject ? RenderObject::RM_Texture : RenderObject::RM_Color;
    object->m_Texture = m_TextureObject;
    object->m_BlendMode = int(m_BlendMode);
    // The counts start at zero, and the BuildGeometry call below fills them from the current rays.
    object->m_Count = 0;
    object->m_IndexCount = 0;
    BuildGeometry();
}

void CLightShafts::OnRelease()
{
    // With no rays, a later BuildGeometry writes no vertices.
    m_Rays.clear();
    m_RenderObject = nullptr;
    HoldTexture(m_TextureObject, std::string(), 0);
    CNode::OnRelease();
}
