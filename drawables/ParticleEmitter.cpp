/*
 * Checks one emitter read from a particle file before it is used. Each rule either logs and
 * rejects the emitter, or logs and repairs the field in place so later code can rely on it. The
 * checks run in a fixed order, so a rate above the cap is lowered before a later check can reject
 * the emitter, and a rejected emitter may already carry repaired fields. The node later divides by
 * the spawn rate and sizes its vertex buffers from MaxParticles, which is why those values are
 * settled first.
 */
#include "drawables/ParticleEmitter.h"

#include "core/Check.h"
#include "drawables/DrawableNode.h"

#include <cmath>

VESK_IMPLEMENT_STRUCT(ParticleEmitter)

void ParticleEmitter::InitStruct(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Name, IProperty::PF_Editable);
    VESK_PROPERTY(builder, LifeTime, IProperty::PF_Editable);
    VESK_PROPERTY(builder, SpawnRate, IProperty::PF_Editable);
    VESK_PROPERTY(builder, MaxParticles, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Delay, IProperty::PF_Editable);
    VESK_PROPERTY(builder, StartPosition, IProperty::PF_Editable);
    VESK_PROPERTY(builder, StartRotation, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Gravity, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Texture, IProperty::PF_Editable);
    VESK_PROPERTY(builder, TextureGrid, IProperty::PF_Editable);
    VESK_PROPERTY(builder, BlendMode, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Size, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Color, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Alpha, IProperty::PF_Editable);
    VESK_PROPERTY(builder, LinearVelocity, IProperty::PF_Editable);
    VESK_PROPERTY(builder, VelocityDirFromPosition, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Rotation, IProperty::PF_Editable);
}

namespace
{
// Faster than one particle a frame per slot is never visible; the cap keeps the spawn arithmetic in range.
constexpr float kMaxSpawnRate = 10000.0f;

// std::isfinite is false for NaN and both infinities; the vector forms need every component
// finite.
bool Finite(float v) { return std::isfinite(v); }
bool Finite(const Vector3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const Vector2& v) { return Finite(v.x) && Finite(v.y); }
} // namespace

bool ParticleEmitter::Validate(const std::string& source)
{
    const char* file = source.c_str();
    const char* name = m_Name.c_str();
    // The Finite test has to come first: NaN compares false with everything, so `m_SpawnRate <=
    // 0.0f` alone would let a NaN rate through.
    if (!Finite(m_SpawnRate) || m_SpawnRate <= 0.0f)
    {
        VeskLog(LOG_General, "Particles %s: emitter '%s' has spawn rate %g; it draws nothing", file, name,
                double(m_SpawnRate));
        return false;
    }
    // Example: a rate of 50000 is logged and stored as 10000, an interval of 0.1 ms between
    // spawns.
    if (m_SpawnRate > kMaxSpawnRate)
    {
        VeskLog(LOG_General, "Particles %s: emitter '%s' spawn rate %g lowered to %g", file, name, double(m_SpawnRate),
                double(kMaxSpawnRate));
        m_SpawnRate = kMaxSpawnRate;
    }
    // A minimum of 0 is accepted; only the maximum must be positive, so some particles get a
    // nonzero life.
    if (!Finite(m_LifeTime.Min) || !Finite(m_LifeTime.Max) || m_LifeTime.Max <= 0.0f || m_LifeTime.Min < 0.0f)
    {
        VeskLog(LOG_General, "Particles %s: emitter '%s' has life time %g..%g; it draws nothing", file, name,
                double(m_LifeTime.Min), double(m_LifeTime.Max));
        return false;
    }
    // Zero is repaired silently, without a log line, unlike the cap below.
    if (m_MaxParticles == 0)
        m_MaxParticles = DefaultMaxParticles;
    if (m_MaxParticles > MaxParticlesLimit)
    {
        VeskLog(LOG_General, "Particles %s: emitter '%s' asks for %u particles; capped at %u", file, name,
                unsigned(m_MaxParticles), unsigned(MaxParticlesLimit));
        m_MaxParticles = MaxParticlesLimit;
    }
    // A grid of 1 makes the whole texture a single cell.
    if (m_TextureGrid == 0 || m_TextureGrid > MaxTextureGrid)
    {
        VeskLog(LOG_General, "Particles %s: emitter '%s' texture grid %u taken as 1", file, name,
                unsigned(m_TextureGrid));
        m_TextureGrid = 1;
    }
    // Sizes are the only values checked for sign: each key needs both its minimum and maximum
    // non-negative on both axes.
    for (const Vector2ControlVal& key : m_Size)
        if (!Finite(key.Min) || !Finite(key.Max) || key.Min.x < 0.0f || key.Min.y < 0.0f || key.Max.x < 0.0f ||
            key.Max.y < 0.0f)
        {
            VeskLog(LOG_General, "Particles %s: emitter '%s' has a negative or broken size; it draws nothing", file,
                    name);
            return false;
        }
    // These ranges may be negative; only finiteness matters for them.
    bool finite = Finite(m_StartPosition.Min) && Finite(m_StartPosition.Max) && Finite(m_Gravity.Min) &&
                  Finite(m_Gravity.Max) && Finite(m_StartRotation.Min) && Finite(m_StartRotation.Max) &&
                  Finite(m_Rotation.Min) && Finite(m_Rotation.Max);
    for (const VectorControlVal& key : m_LinearVelocity)
        finite = finite && Finite(key.Min) && Finite(key.Max);
    for (const FloatControlVal& key : m_Alpha)
        finite = finite && Finite(key.Min) && Finite(key.Max);
    if (!finite)
    {
        VeskLog(LOG_General, "Particles %s: emitter '%s' holds a number that is not finite; it draws nothing", file,
                name);
        return false;
    }
    return true;
}
