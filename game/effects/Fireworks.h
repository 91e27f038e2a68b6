#pragma once
#include "core/Name.h"
#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "render/GfxDriver.h"
#include "render/SpriteBatch.h"
#include "scene/Node.h"

#include <cstdint>
#include <vector>

class CTexture;
struct RenderObject;

// A fireworks display rising from the node: every second or two a rocket climbs with a short streak
// behind it and bursts at the top of its climb into "NumParticles" sparks of one colour, which fly
// outwards, slow down, sag and fade, each drawn as a glowing head ("Texture") with a streak
// ("TextureTrail") behind it. Runs while the node is in the world (a scene shows it in the editor too);
// sparks live in world units on z = 0. Live sparks are capped (MaxSparks). Main thread only.
class CFireworks : public CNode
{
    VESK_DECLARE_CLASS(CFireworks, CNode)
public:
    static constexpr unsigned MaxSparks = 2048;
    static constexpr float Gravity = 2.2f;    // units/s^2 on sparks; rockets feel more
    static constexpr float Drag = 1.2f;       // per second
    static constexpr float StreakTime = 0.3f; // seconds of flight a streak shows

    CFireworks();
    void InitClass(CPropertyBuilder& builder);
    void OnInitialize() override;
    void OnTick(float dt) override;
    void CreateRenderObjects() override;
    void OnRelease() override;

    // Launches one rocket now (the display launches its own at random intervals).
    void Launch();
    unsigned GetNumRockets() const;
    unsigned GetNumSparks() const { return unsigned(m_Sparks.size()) - GetNumRockets(); }

    // --- Reflected ---
    EBlendMode m_BlendMode = BM_AddWithAlpha;
    CName m_Texture = CName("fx_glow");
    CName m_TextureTrail = CName("fx_trail");
    unsigned short m_NumParticles = 60;

private:
    struct SSpark
    {
        Vector3 m_Position;
        Vector3 m_Velocity;
        Color m_Color;
        float m_Age = 0.0f;
        float m_Life = 1.0f;
        float m_Size = 0.2f;
        float m_Twinkle = 0.0f; // phase
        bool m_Rocket = false;
    };

    void Burst(const SSpark& rocket);
    void Step(float dt);
    void BuildGeometry();
    static void WriteQuad(BatchVertex* v, const Vector3& head, const Vector3& tail, float halfWidth,
                          const uint8_t rgbaHead[4], const uint8_t rgbaTail[4], bool streak);
    CTexture* LoadTexture(const CName& name);

    std::vector<SSpark> m_Sparks;
    std::vector<BatchVertex> m_HeadVertices;
    std::vector<BatchVertex> m_StreakVertices;
    std::vector<uint16_t> m_Indices;
    RenderObject* m_HeadObject = nullptr;
    RenderObject* m_StreakObject = nullptr;
    std::vector<CTexture*> m_Textures;
    float m_NextLaunch = 0.3f;
};
