/*
 * Plays particle effects. OnInitialize finds the ".pfx" resource, or makes an empty one of its
 * own. InitializeData builds one state per emitter, each with a fixed vertex buffer and one render
 * object. Each OnTick spawns particles at the emitter's rate, then ages and moves every live one
 * and writes its four corners facing the default camera. Particle records come from a static pool
 * shared by all nodes and freed only by ReleaseCache. EmitForTime and Die only set flags, which
 * OnTick reads before it destroys the node.
 */
#include "drawables/ParticleFXNode.h"

#include "core/Check.h"
#include "core/RandomGenerator.h"
#include "core/math/Matrix.h"
#include "drawables/Particle.h"
#include "drawables/ParticleFXResource.h"
#include "reflection/Enum.h"
#include "reflection/PropertyBuilder.h"
#include "render/Camera.h"
#include "render/RenderObject.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"
#include "scene/World.h"
#include "scene/WorldServices.h"

#include <algorithm>
#include <cmath>

VESK_IMPLEMENT_CLASS(CParticleFXNode, 0)

std::vector<uint16_t> CParticleFXNode::s_Indices;
std::vector<Particle*> CParticleFXNode::s_Particles;
std::vector<Particle*> CParticleFXNode::s_NotUsedParticles;

namespace
{
constexpr unsigned short kDefaultMainPass = 4;

// Effects play without a system too (tools, tests): then a generator of their own stands in.
float Random01()
{
    // A fixed seed, so effects played without GRand repeat the same random sequence on each run.
    static RandomGenerator s_Fallback(20261213);
    return GRand ? GRand->RandomFloat() : s_Fallback.RandomFloat();
}

// Uniform between a and b; with a > b it still yields a value between the two.
float RandomIn(float a, float b) { return a + (b - a) * Random01(); }

float RandomIn(const FloatRange& r) { return RandomIn(r.Min, r.Max); }

Vector3 RandomIn(const Vector3& a, const Vector3& b)
{
    return Vector3(RandomIn(a.x, b.x), RandomIn(a.y, b.y), RandomIn(a.z, b.z));
}

Vector3 RandomIn(const VectorControlVal& v) { return RandomIn(v.Min, v.Max); }
Vector3 RandomIn(const VectorRange& v) { return RandomIn(v.Min, v.Max); }

// Square unless the key gives y a range of its own.
Vector2 RandomIn(const Vector2ControlVal& v)
{
    const float x = RandomIn(v.Min.x, v.Max.x);
    // Example: Min (2,0) and Max (4,0) give a square size such as (3,3); Min (2,1) and Max (4,1)
    // give x in 2..4 and y of 1.
    if (v.Min.y == 0.0f && v.Max.y == 0.0f)
        return Vector2(x, x);
    return Vector2(x, RandomIn(v.Min.y, v.Max.y));
}

// 0..1 per component.
Vector3 RandomIn(const ColorControlVal& v)
{
    // Colour keys hold 0..255 channels; example: Min r 0, Max r 255 and a random 0.5 give 127.5 /
    // 255 = 0.5.
    return Vector3(RandomIn(v.Min.r, v.Max.r), RandomIn(v.Min.g, v.Max.g), RandomIn(v.Min.b, v.Max.b)) / 255.0f;
}

float RandomAlpha(const FloatControlVal& v) { return RandomIn(v.Min, v.Max) / 255.0f; }

// Clamps to 0..1 and rounds to the nearest byte: 0.5 becomes 127.5 + 0.5, stored as 128.
uint8_t ToByte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Where t lies between the key before `index` and the key at it, 0..1 (1 when both share a moment).
template <class Key>
float KeyFraction(const std::vector<Key>& keys, unsigned index, float t, float& t1)
{
    // Key Time is a percentage of the particle's life. Example: keys at 20 and 60 with t = 0.4
    // give t0 0.2, t1 0.6 and a fraction of 0.5; before t0 the clamp holds 0, so the start value
    // shows.
    const float t0 = float(keys[index - 1].Time) * 0.01f;
    t1 = float(keys[index].Time) * 0.01f;
    return t1 > t0 ? std::clamp((t - t0) / (t1 - t0), 0.0f, 1.0f) : 1.0f;
}
} // namespace

CParticleFXNode::CParticleFXNode()
{
    int pass = kDefaultMainPass;
    // When "Main3D" is not among the render pass names, the default pass stands.
    if (!GetRenderPassesEnum()->FindValue(CName("Main3D"), pass))
        pass = kDefaultMainPass;
    m_RenderPasses = (unsigned short)pass;
    SetFlag(NF_Tickable);
}

void CParticleFXNode::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, ParticleFX, IProperty::PF_Editable);
}

const uint16_t* CParticleFXNode::GetIndices()
{
    // Built once for the largest emitter and shared by every render object; only ReleaseCache
    // empties it.
    if (s_Indices.empty())
    {
        s_Indices.resize(size_t(ParticleEmitter::MaxParticlesLimit) * 6);
        for (unsigned quad = 0; quad < ParticleEmitter::MaxParticlesLimit; ++quad)
        {
            // The highest index is 1023 * 4 + 3 = 4095, so uint16_t holds it.
            const uint16_t first = uint16_t(quad * 4);
            // Two triangles per quad over corners 0..3, in the order UpdateParticles writes them:
            // upper-left, upper-right, lower-left, lower-right.
            const uint16_t pattern[6] = {0, 2, 1, 1, 2, 3};
            for (unsigned i = 0; i < 6; ++i)
                s_Indices[quad * 6 + i] = uint16_t(first + pattern[i]);
        }
    }
    return s_Indices.data();
}

void CParticleFXNode::ReleaseCache()
{
    s_Indices.clear();
    s_Indices.shrink_to_fit();
    // Deletes every particle record ever allocated, live ones included, which is why this may run
    // only when no effect plays.
    for (Particle* particle : s_Particles)
        delete particle;
    s_Particles.clear();
    s_Particles.shrink_to_fit();
    s_NotUsedParticles.clear();
    s_NotUsedParticles.shrink_to_fit();
}

void CParticleFXNode::EmitForTime(float time, bool destroyWhenDone)
{
    // Only arms the countdown: OnTick subtracts each tick's dt and sets m_Stopping when it runs
    // out. A non-finite time counts as 0, so stopping starts on the next tick.
    m_StopRequested = true;
    m_EmitTime = std::isfinite(time) ? time : 0.0f;
    m_DestroyWhenDone = destroyWhenDone;
}

void CParticleFXNode::Die()
{
    // Marking every state finished stops spawning, and OnTick destroys the node once each state's
    // live list is empty; m_DieRequested matters only when no emitter is usable.
    m_DieRequested = true;
    for (SEmitterState& state : m_States)
        state.m_Finished = true;
}

unsigned CParticleFXNode::GetNumLiveParticles(unsigned emitter) const
{
    // An index past the end gives 0 rather than failing; GetVertices below gives null the same
    // way.
    return emitter < m_States.size() ? unsigned(m_States[emitter].m_Live.size()) : 0u;
}

unsigned CParticleFXNode::GetNumLiveParticles() const
{
    unsigned total = 0;
    for (const SEmitterState& state : m_States)
        total += unsigned(state.m_Live.size());
    return total;
}

const BatchVertex* CParticleFXNode::GetVertices(unsigned emitter) const
{
    return emitter < m_States.size() ? m_States[emitter].m_Vertices.data() : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Life cycle

void CParticleFXNode::OnInitialize()
{
    CNode::OnInitialize();
    // A resource set before initialization is kept as it is.
    if (!m_Resource)
    {
        if (!m_ParticleFX.empty() && GResourceManager)
        {
            // Example: m_ParticleFX "sparks" gives "$data/particles/sparks.pfx".
            const std::string path = "$data/particles/" + m_ParticleFX + ".pfx";
            m_Resource = GResourceManager->GetResource<CParticleFXResource>(path);
            if (!m_Resource)
                VeskLog(LOG_General, "Particles: effect '%s' cannot be loaded (node '%s'); it draws nothing",
                        path.c_str(), m_Name.c_str());
        }
        if (!m_Resource)
        {
            // Not the manager's: the node releases it.
            m_Resource = CObject::CreateObject<CParticleFXResource>();
            m_OwnsResource = true;
        }
        // Registered with the node in both cases; OnRelease takes an owned one back out.
        AddResource(m_Resource);
    }
    InitializeData();
}

void CParticleFXNode::ReleaseTextures()
{
    for (CTexture* texture : m_Textures)
        texture->DecRef();
    m_Textures.clear();
}

void CParticleFXNode::FreeEmitterStates()
{
    // Live particles go back to the shared free list instead of being deleted, so the pool keeps
    // its size.
    for (SEmitterState& state : m_States)
        for (Particle* particle : state.m_Live)
            s_NotUsedParticles.push_back(particle);
    m_States.clear();
    ReleaseTextures();
}

void CParticleFXNode::InitializeData()
{
    // The old render objects go first, because each rebuild creates new ones.
    ReleaseRenderObjects();
    // Without a transform nothing is rebuilt here.
    if (!GetNearestTransform())
        return;
    FreeEmitterStates();
    // A resource that is not ready leaves the node with no emitter states.
    if (!m_Resource || !m_Resource->IsReady())
        return;
    if (!m_Resource->IsInitialized())
        m_Resource->InitializeData();
    // Emitters beyond MaxEmitters are ignored.
    const size_t count = std::min<size_t>(m_Resource->m_Emitters.size(), CParticleFXResource::MaxEmitters);
    if (count == 0)
        return;
    const uint16_t* indices = GetIndices();
    m_States.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        SEmitterState& state = m_States[i];
        const ParticleEmitter& emitter = m_Resource->m_Emitters[i];
        state.m_Emitter = &emitter;
        if (!m_Resource->IsUsable(unsigned(i)))
        {
            // Kept as a state so that indices match the file; it never spawns.
            state.m_Finished = true;
            continue;
        }
        // A usable emitter has a positive finite rate after Validate, so the interval is positive;
        // the first spawn comes one interval after the start, not at once.
        state.m_Interval = 1.0f / emitter.m_SpawnRate;
        state.m_NextSpawn = state.m_Interval;
        // The buffer gets its full size here and is never resized while the state lives, so the
        // render object's vertex pointer stays valid.
        const unsigned slots = emitter.m_MaxParticles;
        state.m_Vertices.resize(size_t(slots) * 4);
        // Each slot shows one random cell of the texture grid for as long as the effect lives.
        const unsigned n = emitter.m_TextureGrid;
        const float cell = 1.0f / float(n);
        for (unsigned slot = 0; slot < slots; ++slot)
        {
            // Rounds a random value in 0..n-1 to a column. Example n = 4: cell 0.25, a random 0.5
            // gives floor(1.5 + 0.5) = 2 and a left edge of 0.5. With n = 1 every slot shows the
            // whole texture.
            const float column = std::floor(Random01() * float(n - 1) + 0.5f);
            const float row = std::floor(Random01() * float(n - 1) + 0.5f);
            const float left = cell * column, top = cell * row;
            const float uv[4][2] = {{left, top + cell}, {left + cell, top + cell}, {left, top}, {left + cell, top}};
            for (unsigned k = 0; k < 4; ++k)
            {
                BatchVertex& v = state.m_Vertices[slot * 4 + k];
                v = BatchVertex{0, 0, 0, uv[k][0], uv[k][1], {255, 255, 255, 255}};
            }
        }
        // Spawn never pushes past MaxParticles, so this reserve keeps the live list from
        // reallocating.
        state.m_Live.reserve(slots);
        CTexture* texture = m_Resource->FindTexture(unsigned(i));
        if (texture)
        {
            // The reference is dropped again in ReleaseTextures.
            texture->IncRef();
            m_Textures.push_back(texture);
        }
        RenderObject* object = NewRenderObject(false);
        state.m_RenderObject = object;
        if (!object)
            continue;
        object->m_Flags |= RenderObject::RF_WorldSpace | RenderObject::RF_NoRenderTarget;
        object->m_Primitive = RenderObject::RP_Triangles;
        object->m_Indices = indices;
        // Always the full table; m_Count limits what is drawn and starts at 0, so nothing shows
        // before the first update.
        object->m_IndexCount = int(ParticleEmitter::MaxParticlesLimit) * 6;
        object->m_VertexFormat = 10;
        object->m_Vertices = state.m_Vertices.data();
        object->m_MaterialKind = RenderObject::RM_Texture;
        object->m_Texture = texture;
        object->m_BlendMode = int(emitter.m_BlendMode);
        object->m_Count = 0;
    }
}

void CParticleFXNode::OnRelease()
{
    FreeEmitterStates();
    // Read before the members are cleared.
    CParticleFXResource* owned = m_OwnsResource ? m_Resource : nullptr;
    m_Resource = nullptr;
    m_OwnsResource = false;
    if (owned)
        m_Resources.erase(std::remove(m_Resources.begin(), m_Resources.end(), owned), m_Resources.end());
    CNode::OnRelease();
    if (owned)
        owned->Release();
}

void CParticleFXNode::OnPropertyPostChange(IProperty* property)
{
    // A new effect name takes effect at the next initialization; the node has no other look to rebuild.
    CNode::OnPropertyPostChange(property);
}

void CParticleFXNode::OnResourceHasChanged(CResource* resource)
{
    if (resource && resource == m_Resource)
    {
        // The resource is reinitialized first so the states are rebuilt from its new emitters;
        // live particles return to the pool.
        m_Resource->InitializeData();
        InitializeData();
    }
}

// ---------------------------------------------------------------------------------------------------
// Spawning and moving

void CParticleFXNode::Spawn(SEmitterState& state, unsigned count, const Vector3& origin, float k)
{
    const ParticleEmitter& e = *state.m_Emitter;
    for (unsigned i = 0; i < count; ++i)
    {
        Particle* p;
        // Reuses a free record if there is one, otherwise allocates one and keeps it in
        // s_Particles for ReleaseCache.
        if (!s_NotUsedParticles.empty())
        {
            p = s_NotUsedParticles.back();
            s_NotUsedParticles.pop_back();
        }
        else
        {
            p = new Particle();
            s_Particles.push_back(p);
        }
        *p = Particle();
        // The start offset is scaled by the node scale k and stays relative until the origin is
        // added at the end, so the radial velocity below uses the offset alone.
        const Vector3 offset = RandomIn(e.m_StartPosition) * k;
        p->m_Position = offset;

        // Without size keys a particle is k by k.
        if (e.m_Size.empty())
            p->m_Size = Vector2(k, k);
        else
        {
            // With one key the size stays fixed; with two or more, UpdateParticles lerps towards
            // the second key over the whole life, and later keys are not read. Velocity keys below
            // work the same way.
            p->m_Size = RandomIn(e.m_Size[0]) * k;
            p->m_StartSize = p->m_EndSize = p->m_Size;
            if (e.m_Size.size() >= 2)
                p->m_EndSize = RandomIn(e.m_Size[1]) * k;
        }

        if (!e.m_LinearVelocity.empty())
        {
            // Radial mode: only Min.x..Max.x of the single key is used, as a speed along the
            // direction from the emitter's centre to the start offset.
            if (e.m_LinearVelocity.size() == 1 && e.m_VelocityDirFromPosition)
            {
                const float speed = RandomIn(e.m_LinearVelocity[0].Min.x, e.m_LinearVelocity[0].Max.x);
                p->m_Velocity = offset.GetNormalized() * speed * k;
            }
            else
                p->m_Velocity = RandomIn(e.m_LinearVelocity[0]) * k;
            p->m_StartVelocity = p->m_EndVelocity = p->m_Velocity;
            if (e.m_LinearVelocity.size() >= 2)
                p->m_EndVelocity = RandomIn(e.m_LinearVelocity[1]) * k;
        }

        p->m_Rotation = RandomIn(e.m_StartRotation);
        p->m_AngularVelocity = RandomIn(e.m_Rotation);

        // Key 0 sets the start value. With two or more keys, UpdateParticles walks the keys by
        // index and draws each next key's value at random once the previous key is reached; alpha
        // works the same way.
        if (!e.m_Color.empty())
        {
            const Vector3 c = RandomIn(e.m_Color[0]);
            p->m_Color = Color(c.x, c.y, c.z, 1.0f);
            if (e.m_Color.size() >= 2)
            {
                p->m_StartColor = c;
                p->m_EndColor = RandomIn(e.m_Color[1]);
                p->m_ColorKey = 1;
            }
        }
        if (!e.m_Alpha.empty())
        {
            p->m_Color.a = RandomAlpha(e.m_Alpha[0]);
            if (e.m_Alpha.size() >= 2)
            {
                p->m_StartAlpha = p->m_Color.a;
                p->m_EndAlpha = RandomAlpha(e.m_Alpha[1]);
                p->m_AlphaKey = 1;
            }
        }
        p->m_Gravity = RandomIn(e.m_Gravity);
        p->m_LifeTime = RandomIn(e.m_LifeTime);
        // The origin is added last, so the particle lives in world space and later node moves do
        // not carry it.
        p->m_Position += origin;
        state.m_Live.push_back(p);
        ++state.m_Spawned;
    }
}

void CParticleFXNode::UpdateParticles(SEmitterState& state, float dt, const Vector3& right, const Vector3& up,
                                      const Vector3& forward)
{
    const ParticleEmitter& e = *state.m_Emitter;
    const bool velocityKeys = e.m_LinearVelocity.size() >= 2;
    const bool sizeKeys = e.m_Size.size() >= 2;
    const Vector3 forwardCrossRight = forward.Cross(right), forwardCrossUp = forward.Cross(up);
    size_t i = 0;
    while (i < state.m_Live.size())
    {
        Particle* p = state.m_Live[i];
        p->m_Age += dt;
        if (p->m_Age > p->m_LifeTime)
        {
            // The last particle takes the slot, so the live vertices stay one run.
            state.m_Live[i] = state.m_Live.back();
            state.m_Live.pop_back();
            s_NotUsedParticles.push_back(p);
            // There is no ++i here: the particle moved into slot i is aged and drawn in this same
            // pass.
            continue;
        }
        // t is the fraction of life used, 0..1; a life of 0 counts as over (t = 1).
        const float t = p->m_LifeTime > 0.0f ? p->m_Age / p->m_LifeTime : 1.0f;
        if (velocityKeys)
            p->m_Velocity = Vector3::Lerp(p->m_StartVelocity, p->m_EndVelocity, t);
        // Gravity builds up in a velocity of its own. With velocity keys, the lerp above
        // overwrites the velocity each tick and the gravity velocity is added on top.
        p->m_GravityVelocity += p->m_Gravity * dt;
        p->m_Velocity += p->m_GravityVelocity * dt;
        p->m_Position += p->m_Velocity * dt;
        if (sizeKeys)
            p->m_Size = Vector2::Lerp(p->m_StartSize, p->m_EndSize, t);

        Vector3 r = right, u = up;
        const Vector3& w = p->m_AngularVelocity;
        // Any x or y spin needs the full rotation matrix from m_Rotation. A particle with no
        // angular velocity keeps the camera's axes, whatever its start rotation.
        if (w.x != 0.0f || w.y != 0.0f)
        {
            p->m_Rotation += w * dt;
            const Matrix turn = Matrix::MakeRotation(p->m_Rotation);
            r = turn.TransformVector(right);
            u = turn.TransformVector(up);
        }
        else if (w.z != 0.0f)
        {
            // A turn about the view axis: the camera's axes are orthonormal, so no matrix is needed.
            p->m_Rotation.z += w.z * dt;
            // Degrees to radians (pi / 180).
            const float radians = p->m_Rotation.z * 0.017453292f;
            const float c = std::cos(radians), s = std::sin(radians);
            // Rotates right and up within the camera plane by the z angle.
            r = right * c + forwardCrossRight * s;
            u = up * c + forwardCrossUp * s;
        }

        if (p->m_ColorKey != Particle::NoKey)
        {
            float t1 = 0.0f;
            const float f = KeyFraction(e.m_Color, p->m_ColorKey, t, t1);
            const Vector3 c = Vector3::Lerp(p->m_StartColor, p->m_EndColor, f);
            p->m_Color.r = c.x;
            p->m_Color.g = c.y;
            p->m_Color.b = c.z;
            // Once t passes this key's moment, the colour snaps to the end value and moves on to
            // the next key, or keys are marked used up. Example with key times 0, 50 and 100: at t
            // 0.55 key 1 is passed, and key 2 becomes the target with a fresh random colour.
            if (t1 < t)
            {
                p->m_Color.r = p->m_EndColor.x;
                p->m_Color.g = p->m_EndColor.y;
                p->m_Color.b = p->m_EndColor.z;
                if (unsigned(p->m_ColorKey) + 1 >= e.m_Color.size())
                    p->m_ColorKey = Particle::NoKey;
                else
                {
                    ++p->m_ColorKey;
                    p->m_StartColor = p->m_EndColor;
                    p->m_EndColor = RandomIn(e.m_Color[p->m_ColorKey]);
                }
            }
        }
        if (p->m_AlphaKey != Particle::NoKey)
        {
            float t1 = 0.0f;
            const float f = KeyFraction(e.m_Alpha, p->m_AlphaKey, t, t1);
            p->m_Color.a = p->m_StartAlpha + (p->m_EndAlpha - p->m_StartAlpha) * f;
            // The same stepping as the colour keys above, on the alpha keys.
            if (t1 < t)
            {
                p->m_Color.a = p->m_EndAlpha;
                if (unsigned(p->m_AlphaKey) + 1 >= e.m_Alpha.size())
                    p->m_AlphaKey = Particle::NoKey;
                else
                {
                    ++p->m_AlphaKey;
                    p->m_StartAlpha = p->m_EndAlpha;
                    p->m_EndAlpha = RandomAlpha(e.m_Alpha[p->m_AlphaKey]);
                }
            }
        }

        const uint8_t rgba[4] = {ToByte(p->m_Color.r), ToByte(p->m_Color.g), ToByte(p->m_Color.b), ToByte(p->m_Color.a)};
        // Size is a half-extent from the centre, so a size of 1 gives a quad 2 units across.
        const Vector3 rw = r * p->m_Size.x, uh = u * p->m_Size.y;
        const Vector3 corners[4] = {p->m_Position - rw + uh, p->m_Position + rw + uh, p->m_Position - rw - uh,
                                    p->m_Position + rw - uh};
        // The vertex slot follows the live index, so the first live-count quads are the ones
        // drawn.
        BatchVertex* v = &state.m_Vertices[i * 4];
        for (unsigned k = 0; k < 4; ++k)
        {
            v[k].x = corners[k].x;
            v[k].y = corners[k].y;
            v[k].z = corners[k].z;
            v[k].rgba[0] = rgba[0];
            v[k].rgba[1] = rgba[1];
            v[k].rgba[2] = rgba[2];
            v[k].rgba[3] = rgba[3];
        }
        ++i;
    }
    if (state.m_RenderObject)
        state.m_RenderObject->m_Count = uint16_t(state.m_Live.size() * 2);
}

void CParticleFXNode::OnTick(float dt)
{
    if (!m_Resource || !IsVisible())
        return;
    // A bad dt is taken as 0: particles neither age nor move this tick.
    if (!std::isfinite(dt) || dt < 0.0f)
        dt = 0.0f;
    if (m_StopRequested && !m_Stopping)
    {
        if (m_EmitTime > 0.0f)
            m_EmitTime -= dt;
        // Example: EmitForTime(0.3) with 0.2 s ticks leaves 0.1 after the first tick and sets
        // m_Stopping on the second, and that tick already spawns nothing.
        if (m_EmitTime <= 0.0f)
            m_Stopping = true;
    }

    // A node moved away from the transform it inherited (an effect left behind by a dying object) spawns
    // no more, but its particles live on in world space and must still run out.
    CTransform* transform = GetNearestTransform();
    // Origin and scale are read every tick, so moving the node moves only where new particles
    // start.
    const Vector3 origin = transform ? transform->GetWorldPosition() : Vector3();
    const float k = transform ? transform->GetScale().x : 1.0f;
    // Used when there is no world or camera: looking down -z, with x to the right and y up.
    Vector3 forward(0.0f, 0.0f, -1.0f), right(1.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    if (CWorld* world = GetWorld())
        if (CCamera* camera = Cast<CCamera>(world->GetDefaultCamera()))
            camera->GetCameraVectors(forward, right, up);

    bool allDone = true;
    bool anyUsable = false;
    for (SEmitterState& state : m_States)
    {
        if (!state.m_Emitter || state.m_Vertices.empty())
            continue; // an emitter that failed its check: never spawns, never draws
        anyUsable = true;
        if (!state.m_Finished && !m_Stopping && transform)
        {
            state.m_Clock += dt;
            if (state.m_Clock >= state.m_NextSpawn)
            {
                // Catch-up after a long tick, where e is the time past the due spawn. Example:
                // interval 0.1, due at 0.1, clock 0.35: e 0.25, wanted floor(2.5) + 1 = 3, next
                // due 0.35 + 0.1 - 0.05 = 0.4.
                const float e = state.m_Clock - state.m_NextSpawn;
                const double wanted = std::floor(double(e) / double(state.m_Interval)) + 1.0;
                state.m_NextSpawn = state.m_Clock + state.m_Interval - std::fmod(e, state.m_Interval);
                // Spawns that do not fit are dropped, not deferred; room cannot go negative
                // because Spawn never exceeds MaxParticles.
                const size_t room = state.m_Emitter->m_MaxParticles - state.m_Live.size();
                const unsigned n = unsigned(std::min(wanted, double(room)));
                Spawn(state, n, origin, k);
            }
        }
        // Particles keep updating after spawning stops, so they run out.
        UpdateParticles(state, dt, right, up, forward);
        // A state is done only once it is empty and either finished or stopping with
        // destroyWhenDone. After EmitForTime(t, false) no state becomes done, so the node stays.
        const bool done = (state.m_Finished || (m_Stopping && m_DestroyWhenDone)) && state.m_Live.empty();
        allDone = allDone && done;
    }
    // An effect whose every emitter failed its check stays (drawing nothing) unless it was told to go.
    if (!anyUsable)
        allDone = m_DieRequested || (m_Stopping && m_DestroyWhenDone);
    if (allDone)
        Destroy();
}
