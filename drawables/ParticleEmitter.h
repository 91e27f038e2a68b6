#pragma once
#include "core/math/Ranges.h"
#include "reflection/PropertyBuilder.h"
#include "render/GfxDriver.h"

#include <string>
#include <vector>

class CTexture;

// One emitter of a particle effect: how fast it spawns, how many particles it keeps alive and the
// random ranges and keys each particle is born with. Reflected as "ParticleEmitter"; the effect file
// holds a vector of these. Keys of "Color" and "Alpha" carry their moment in percent of a life in Time.
struct ParticleEmitter
{
    VESK_DECLARE_STRUCT(ParticleEmitter)
    void InitStruct(CPropertyBuilder& builder);

    // Live particles per emitter at most: bounds the vertex buffer and the shared index table.
    static constexpr unsigned short MaxParticlesLimit = 1024;
    // What a MaxParticles of 0 stands for.
    static constexpr unsigned short DefaultMaxParticles = 256;
    // Cells per side of a texture grid; more would give cells below a texel on our sheets.
    static constexpr unsigned char MaxTextureGrid = 16;

    // Checks the values a damaged or mistyped file can carry and repairs what has a safe meaning
    // (MaxParticles 0 -> 256, above the limit -> the limit, TextureGrid 0 -> 1). False, with a log line
    // naming `source`, when the emitter cannot draw anything sensible (no positive rate or life, a
    // negative size, non-finite numbers); such an emitter is skipped.
    bool Validate(const std::string& source);

    // --- Reflected ---
    std::string m_Name;
    FloatRange m_LifeTime = {1.0f, 2.0f};
    float m_SpawnRate = 2.0f;
    unsigned short m_MaxParticles = 64;
    FloatRange m_Delay;
    VectorControlVal m_StartPosition;
    VectorRange m_StartRotation;
    VectorControlVal m_Gravity;
    std::string m_Texture;
    unsigned char m_TextureGrid = 1;
    EBlendMode m_BlendMode = BM_AddWithAlpha;
    std::vector<Vector2ControlVal> m_Size;
    std::vector<ColorControlVal> m_Color;
    std::vector<FloatControlVal> m_Alpha;
    std::vector<VectorControlVal> m_LinearVelocity;
    bool m_VelocityDirFromPosition = false;
    VectorRange m_Rotation;

    // Resolved by the resource's InitializeData; not counted (the resource keeps it loaded).
    CTexture* m_TextureObject = nullptr;
};
