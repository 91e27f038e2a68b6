#pragma once
#include "core/math/Ranges.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "scene/Node.h"

#include <vector>

class CPhysicsBody2DNode;
class CPointsNode;

// Moves a node (through its body when its first child is one) along "Points" relative to where it
// started, or to random spots of an "Area". It can roll as it goes, or head and turn toward where it
// travels. Main thread only.
class CGOMover : public CNode
{
    VESK_DECLARE_CLASS(CGOMover, CNode)
public:
    CGOMover();
    void InitClass(CPropertyBuilder& builder);

    void OnPlay() override;
    void OnTick(float dt) override;

    CPhysicsBody2DNode* GetMoverBody() const { return m_Body; }
    // The point being travelled to (a point of "Points", or the area's random target).
    const Vector3& GetTarget() const { return m_Target; }
    unsigned GetPointIndex() const { return m_PointIndex; }
    Vector3 GetCurrentPosition() const;

    // --- Reflected ---
    bool m_State = true;
    float m_Speed = 1.0f;
    float m_RotSpeed = 0.0f;
    bool m_RestartOnFinish = false;
    bool m_FaceToDirection = false;
    bool m_HeadToDirection = false;
    std::vector<Vector3> m_Points;
    CPointsNode* m_Area = nullptr;
    FloatRange m_ChangePosInterval;

protected:
    CPhysicsBody2DNode* m_Body = nullptr;

private:
    void Stop();
    void ChooseAreaTarget();
    void NextPoint();
    void JumpTo(const Vector3& position);
    void MoveAlong(const Vector2& direction, float dt);

    Vector3 m_Start;
    Vector3 m_Target;
    Vector2 m_LastDirection;
    unsigned m_PointIndex = 0;
    bool m_HasTarget = false;
    float m_TargetChosenAt = 0.0f;
    float m_TargetLifetime = 0.0f;
};
