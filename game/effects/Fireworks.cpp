/*
 * Simulates and draws a fireworks display as a list of sparks, in which rockets are sparks flagged
 * m_Rocket. OnTick clamps the frame time, launches rockets on a random timer, calls Step and then
 * BuildGeometry. Step climbs rockets until they burst, moves sparks under drag and gravity, and
 * removes expired ones. BuildGeometry writes a streak quad and a head quad per spark into two
 * vertex arrays that share one index array. CreateRenderObjects makes one render object per array
 * and holds references to their textures in m_Textures. OnRelease and the next CreateRenderObjects
 * drop those references again.
 */
#include "game/effects/Fireworks.h"

#include "core/RandomGenerator.h"
#include "core/math/MathUtils.h"
#include "drawables/DrawableNode.h"
#include "render/RenderObject.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"

#include <algorithm>
#include <cmath>

VESK_IMPLEMENT_CLASS(CFireworks, CClass::CF_Placeable)

namespace
{
constexpr unsigned TextureFlags = 0x24;
// Rockets start climbing at 8 to 9.5 units/s and lose 5 units/s each second. They reach the burst
// speed of 1 after about 1.4 to 1.7 s.
constexpr float RocketGravity = 5.0f;

float Rand(float a, float b)
{
    // Without a random generator each range gives its midpoint, for example 1.35 for 0.9..1.8.
    return GRand ? GRand->RandomRangeFloat(a, b) : (a + b) * 0.5f;
}

uint8_t ToByte(float v)
{
    // Rounds to nearest: 0.5 becomes 127.5 + 0.5, which is 128, and values outside 0..1 are
    // clamped first.
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Bright, saturated burst colours that read on a night sky and on a day sky alike.
Color BurstColor()
{
    static const Color palette[] = {
        Color(1.0f, 0.45f, 0.3f, 1.0f), Color(1.0f, 0.85f, 0.3f, 1.0f), Color(0.45f, 1.0f, 0.5f, 1.0f),
        Color(0.4f, 0.75f, 1.0f, 1.0f), Color(1.0f, 0.5f, 0.9f, 1.0f),  Color(0.8f, 0.6f, 1.0f, 1.0f),
    };
    const int count = int(sizeof(palette) / sizeof(palette[0]));
    // Without a random generator the first palette colour is always used.
    const int pick = GRand ? int(GRand->RandomInt() % unsigned(count)) : 0;
    return palette[pick];
}
}

CFireworks::CFireworks()
{
    SetFlag(NF_Tickable);
}

void CFireworks::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, BlendMode, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Texture, IProperty::PF_Editable);
    VESK_PROPERTY(builder, TextureTrail, IProperty::PF_Editable);
    VESK_PROPERTY(builder, NumParticles, IProperty::PF_Editable);
}

void CFireworks::OnInitialize()
{
    CNode::OnInitialize();
    // The first rocket goes up after 0.1 to 0.6 s, or after 0.35 s without a random generator.
    m_NextLaunch = Rand(0.1f, 0.6f);
    // Every index of the cap is written once; spark quads reuse the pattern.
    m_Indices.resize(size_t(MaxSparks) * 6);
    // Each quad uses triangles (0,1,2) and (2,1,3), matching WriteQuad's corner order: two head
    // corners, then two tail corners. The highest index is 2047 x 4 + 3 = 8191, which fits 16
    // bits.
    for (unsigned quad = 0; quad < MaxSparks; ++quad)
    {
        const auto first = uint16_t(quad * 4);
        uint16_t* out = &m_Indices[size_t(quad) * 6];
        out[0] = first;
        out[1] = uint16_t(first + 1);
        out[2] = uint16_t(first + 2);
        out[3] = uint16_t(first + 2);
        out[4] = uint16_t(first + 1);
        out[5] = uint16_t(first + 3);
    }
    // Both vertex arrays are sized once for the cap, so BuildGeometry only writes into them and
    // never resizes.
    m_HeadVertices.resize(size_t(MaxSparks) * 4);
    m_StreakVertices.resize(size_t(MaxSparks) * 4);
}

unsigned CFireworks::GetNumRockets() const
{
    return unsigned(std::count_if(m_Sparks.begin(), m_Sparks.end(), [](const SSpark& s) { return s.m_Rocket; }));
}

void CFireworks::Launch()
{
    // No rocket is launched at the cap.
    if (m_Sparks.size() >= MaxSparks)
        return;
    const CTransform* transform = GetNearestTransform();
    // Rockets start within 2 units either side of the nearest transform's position, or of the
    // world origin without one.
    const Vector3 origin = transform ? transform->GetWorldPosition() : Vector3();
    SSpark rocket;
    rocket.m_Rocket = true;
    rocket.m_Position = Vector3(origin.x + Rand(-2.0f, 2.0f), origin.y, 0.0f);
    rocket.m_Velocity = Vector3(Rand(-0.8f, 0.8f), Rand(8.0f, 9.5f), 0.0f);
    rocket.m_Color = Color(1.0f, 0.9f, 0.7f, 1.0f);
    // Its life is long enough that Step bursts it before age could remove it.
    rocket.m_Life = 10.0f; // bursts at the top of its climb
    rocket.m_Size = 0.16f;
    m_Sparks.push_back(rocket);
}

void CFireworks::Burst(const SSpark& rocket)
{
    const Color color = BurstColor();
    const Color flash = Color(1.0f, 1.0f, 0.9f, 1.0f);
    // Bursts are cut to fit the cap. For example, with 2000 live sparks and NumParticles 60, only
    // 48 are made.
    const unsigned count = std::min<unsigned>(m_NumParticles, MaxSparks - unsigned(std::min<size_t>(m_Sparks.size(), MaxSparks)));
    const float speed = Rand(3.2f, 4.0f);
    for (unsigned i = 0; i < count; ++i)
    {
        // Evenly around the circle with a little jitter; most sparks fly at full speed and some slower,
        // so the burst reads as a sphere of sparks seen from the front rather than a ring.
        const float angle = (float(i) + Rand(-0.3f, 0.3f)) * (2.0f * MathUtils::Pi / float(std::max(count, 1u)));
        // Every third spark (20 of 60) flies at 35 to 80 percent of the burst speed.
        const float s = speed * (i % 3 == 0 ? Rand(0.35f, 0.8f) : Rand(0.85f, 1.05f));
        SSpark spark;
        spark.m_Position = rocket.m_Position;
        // Sparks carry 30 percent of the rocket's velocity, and the rocket's upward part is under
        // 1 at that point.
        spark.m_Velocity = Vector3(std::cos(angle) * s, std::sin(angle) * s, 0.0f) + rocket.m_Velocity * 0.3f;
        // One in six sparks burns white-hot: the burst glitters.
        spark.m_Color = (i % 6 == 0) ? flash : color;
        spark.m_Life = Rand(1.3f, 1.9f);
        spark.m_Size = Rand(0.16f, 0.24f);
        spark.m_Twinkle = Rand(0.0f, 6.28f);
        m_Sparks.push_back(spark);
    }
}

void CFireworks::Step(float dt)
{
    // Sparks added by Burst lie past `before` and are not stepped until the next frame. The rocket
    // is copied before Burst appends, and the loop indexes m_Sparks afresh each pass, because
    // appending can reallocate.
    const size_t before = m_Sparks.size();
    for (size_t i = 0; i < before; ++i)
    {
        SSpark& spark = m_Sparks[i];
        spark.m_Age += dt;
        if (spark.m_Rocket)
        {
            // Rockets feel only RocketGravity, with no drag.
            spark.m_Velocity.y -= RocketGravity * dt;
            spark.m_Position += spark.m_Velocity * dt;
            // Bursts once the upward speed drops below 1.
            if (spark.m_Velocity.y < 1.0f)
            {
                const SSpark rocket = spark;
                // A life of 0 makes the age test in erase_if remove the rocket.
                spark.m_Life = 0.0f; // removed below
                Burst(rocket);
            }
            continue;
        }
        // The drag factor is 1 - 1.2 x dt, so 0.88 at dt 0.1. It is held at 0 so a large dt cannot
        // reverse a spark.
        spark.m_Velocity *= std::max(0.0f, 1.0f - Drag * dt);
        spark.m_Velocity.y -= Gravity * dt;
        spark.m_Position += spark.m_Velocity * dt;
    }
    // Removes burst rockets and expired sparks, keeping the order of the rest.
    std::erase_if(m_Sparks, [](const SSpark& s) { return s.m_Age >= s.m_Life; });
}

void CFireworks::OnTick(float dt)
{
    // Zero, negative or non-finite frame times skip the whole tick, geometry included.
    if (!std::isfinite(dt) || dt <= 0.0f)
        return;
    dt = std::min(dt, 0.1f); // a long hitch must not fling sparks across the screen
    m_NextLaunch -= dt;
    if (m_NextLaunch <= 0.0f)
    {
        Launch();
        // Later rockets follow every 0.9 to 1.8 s.
        m_NextLaunch = Rand(0.9f, 1.8f);
    }
    Step(dt);
    BuildGeometry();
}

void CFireworks::WriteQuad(BatchVertex* v, const Vector3& head, const Vector3& tail, float halfWidth,
                           const uint8_t rgbaHead[4], const uint8_t rgbaTail[4], bool streak)
{
    // For head (0,1), tail (0,0) and halfWidth 0.1, along is (0,1) and across is (-0.1,0). A
    // zero-length quad falls back to a horizontal width.
    Vector3 along = head - tail;
    float length = along.Length();
    Vector3 across;
    if (length > 1e-5f)
    {
        along *= 1.0f / length;
        across = Vector3(-along.y, along.x, 0.0f) * halfWidth;
    }
    else
        across = Vector3(0.0f, halfWidth, 0.0f);
    // Strip order: two corners at the head, then two at the tail. A streak's u runs along it (head 0,
    // tail 1) as trail textures expect; a head is an ordinary sprite.
    const Vector3 corners[4] = {head + across, head - across, tail + across, tail - across};
    const float us[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float vs[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float spriteU[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float spriteV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int k = 0; k < 4; ++k)
    {
        v[k].x = corners[k].x;
        v[k].y = corners[k].y;
        v[k].z = corners[k].z;
        v[k].u = streak ? us[k] : spriteU[k];
        v[k].v = streak ? vs[k] : spriteV[k];
        // The two head corners take the head colour and the two tail corners take the tail colour.
        const uint8_t* c = k < 2 ? rgbaHead : rgbaTail;
        std::copy(c, c + 4, v[k].rgba);
    }
}

void CFireworks::BuildGeometry()
{
    // Sparks past the cap are not drawn, and nothing is written if the arrays were never sized.
    const size_t count = std::min<size_t>(m_Sparks.size(), MaxSparks);
    if (m_HeadVertices.size() < count * 4)
        return;
    for (size_t i = 0; i < count; ++i)
    {
        const SSpark& spark = m_Sparks[i];
        // t runs from 0 at birth to 1 at death. Rockets stay at t = 0, so they keep full size and
        // alpha.
        const float t = spark.m_Rocket ? 0.0f : spark.m_Age / spark.m_Life;
        // Full brightness at first, then a fade with a late twinkle.
        float alpha = spark.m_Rocket ? 1.0f : std::clamp(1.4f * (1.0f - t), 0.0f, 1.0f);
        if (t > 0.55f)
            alpha *= 0.6f + 0.4f * std::sin(spark.m_Twinkle + spark.m_Age * 30.0f);
        const uint8_t head[4] = {ToByte(spark.m_Color.r), ToByte(spark.m_Color.g), ToByte(spark.m_Color.b), ToByte(alpha)};
        // A tail alpha of 0 makes the streak fade towards its end.
        const uint8_t tail[4] = {head[0], head[1], head[2], 0};
        // Sparks shrink to half size by the end of their life.
        const float size = spark.m_Size * (spark.m_Rocket ? 1.0f : (1.0f - 0.5f * t));
        // The streak reaches back to where the spark would have been 0.3 s earlier at its current
        // velocity.
        const Vector3 streakTail = spark.m_Position - spark.m_Velocity * StreakTime;
        WriteQuad(&m_StreakVertices[i * 4], spark.m_Position, streakTail, size * 0.45f, head, tail, true);
        // The head is a vertical quad of length 2 x size and half-width size, so a 2 x size square
        // sprite.
        WriteQuad(&m_HeadVertices[i * 4], spark.m_Position + Vector3(0.0f, size, 0.0f),
                  spark.m_Position - Vector3(0.0f, size, 0.0f), size, head, head, false);
    }
    // Both objects share the index array. The counts are set from the drawn sparks: two per spark
    // in m_Count and six indices per spark.
    for (RenderObject* object : {m_HeadObject, m_StreakObject})
        if (object)
        {
            object->m_Vertices = (object == m_HeadObject ? m_HeadVertices : m_StreakVertices).data();
            object->m_Indices = m_Indices.data();
            object->m_Count = uint16_t(count * 2);
            object->m_IndexCount = int(count * 6);
        }
}

CTexture* CFireworks::LoadTexture(const CName& name)
{
    // An empty name or a missing resource manager gives no texture.
    if (!name || !GResourceManager)
        return nullptr;
    CTexture* texture = GResourceManager->GetResource<CTexture>(name.c_str(), TextureFlags);
    if (texture)
    {
        // Each loaded texture's reference is recorded in m_Textures so it can be dropped later.
        texture->IncRef();
        m_Textures.push_back(texture);
    }
    return texture;
}

void CFireworks::CreateRenderObjects()
{
    // Old render objects and texture references are dropped first, so repeated calls do not pile
    // up references.
    ReleaseRenderObjects();
    m_HeadObject = m_StreakObject = nullptr;
    for (CTexture* texture : m_Textures)
        texture->DecRef();
    m_Textures.clear();
    CTexture* trail = LoadTexture(m_TextureTrail);
    CTexture* head = LoadTexture(m_Texture);
    // Streaks first, heads drawn over them.
    const struct
    {
        RenderObject** slot;
        std::vector<BatchVertex>* vertices;
        CTexture* texture;
        int depth;
    } batches[] = {{&m_StreakObject, &m_StreakVertices, trail, 0}, {&m_HeadObject, &m_HeadVertices, head, 1}};
    for (const auto& batch : batches)
    {
        RenderObject* object = NewRenderObject(false);
        *batch.slot = object;
        // A failed object leaves its slot null, and BuildGeometry skips it.
        if (!object)
            continue;
        // Streaks fade from head to tail across each triangle: they need Gouraud shading.
        object->m_Flags |= RenderObject::RF_WorldSpace | RenderObject::RF_NoRenderTarget | RenderObject::RF_Smooth;
        object->m_Primitive = RenderObject::RP_Triangles;
        object->m_VertexFormat = 10;
        object->m_Vertices = batch.vertices->data();
        object->m_Indices = m_Indices.data();
        // Without a texture the batch draws with plain vertex colour.
        object->m_MaterialKind = batch.texture ? RenderObject::RM_Texture : RenderObject::RM_Color;
        object->m_Texture = batch.texture;
        object->m_BlendMode = int(m_BlendMode);
        object->m_Depth = int16_t(batch.depth); // on top of the node's own layer
        // Counts start at zero until BuildGeometry fills them in.
        object->m_Count = 0;
        object->m_IndexCount = 0;
    }
    BuildGeometry();
}

void CFireworks::OnRelease()
{
    // Sparks go, the render object pointers are dropped and every held texture reference is given
    // back.
    m_Sparks.clear();
    m_HeadObject = m_StreakObject = nullptr;
    for (CTexture* texture : m_Textures)
        texture->DecRef();
    m_Textures.clear();
    CNode::OnRelease();
}
