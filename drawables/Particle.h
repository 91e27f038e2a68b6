#pragma once
#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

#include <cstdint>

// One live particle of a CParticleFXNode emitter: a pooled record in world space. Colours are 0..1
// floats; a key index of NoKey means the colour or alpha keys are used up.
struct Particle
{
    static constexpr uint8_t NoKey = 255;

    float m_Age = 0.0f;
    Color m_Color = Color(1, 1, 1, 1);
    Vector3 m_Position;
    Vector2 m_Size;
    Vector3 m_Velocity;
    Vector3 m_GravityVelocity;
    Vector3 m_Rotation; // degrees
    uint8_t m_AlphaKey = NoKey;
    float m_StartAlpha = 1.0f;
    float m_EndAlpha = 1.0f;
    uint8_t m_ColorKey = NoKey;
    Vector3 m_StartColor;
    Vector3 m_EndColor;
    Vector2 m_StartSize;
    Vector2 m_EndSize;
    Vector3 m_StartVelocity;
    Vector3 m_EndVelocity;
    Vector3 m_AngularVelocity; // degrees per second
    Vector3 m_Gravity;
    float m_LifeTime = 0.0f;
};
