#pragma once
#include "core/math/Ranges.h"
#include "game/web/WebObject.h"

// A cannon whose barrel swings through "AngleRange" (or turns round) at "Speed" degrees a second. It
// swallows the flying copy that touches it and, a moment later, fires it along the barrel; one copy at
// a time. The barrel is the node's own rotation. Its steps are driven by its own "State" actions:
// 1 the copy stops, 2 it is fired, 3 the cannon is ready again. Main thread only.
class CGOWebObjectCannon : public CGOWebObject
{
    VESK_DECLARE_CLASS(CGOWebObjectCannon, CGOWebObject)
public:
    enum ECannonState : unsigned char
    {
        CS_Idle = 0,
        CS_Caught = 1,
        CS_Firing = 2,
        CS_Fired = 3,
    };
    static constexpr float MuzzleDistance = 1.0f;
    static constexpr float MuzzleSpeed = 5.0f;

    CGOWebObjectCannon();
    void InitClass(CPropertyBuilder& builder);

    void OnTick(float dt) override;
    void OnChangeState(char state) override;
    bool OnHitByThrown(CGOWebObject* thrown) override;

    CGOWebObject* GetLoaded() const { return m_Loaded; }
    unsigned char GetCannonState() const { return m_CannonState; }
    // Unit launch direction: the local y axis turned by the barrel's rotation.
    Vector2 LaunchDirection() const;

    // --- Reflected ---
    FloatRange m_AngleRange = FloatRange{0.0f, 360.0f};
    float m_Speed = 45.0f;

private:
    void Fire();
    float BarrelAngle() const;
    void SetBarrelAngle(float degrees);

    CGOWebObject* m_Loaded = nullptr;
    unsigned char m_CannonState = CS_Idle;
    bool m_SwingUp = true;
};
