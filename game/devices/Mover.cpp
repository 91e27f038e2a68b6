/*
 * Moves a node, or the physics body under it, toward a target on each tick. The target is either
 * the next offset of a path from the start position or a random point inside the bounding box of
 * an area's control points. OnPlay records the start and the first target. OnTick detects arrival
 * or overshoot, then moves to the next path point or waits for a new area target. MoveAlong sets
 * the body's velocity or moves the transform, and can steer, roll or mirror. Stop zeroes the
 * body's velocities while State is off.
 */
#include "game/devices/Mover.h"

#include "core/math/MathUtils.h"
#include "drawables/PointsNode.h"
#include "game/devices/DeviceSupport_internal.h"
#include "physics/PhysicsBody2DNode.h"

#include <algorithm>
#include <cmath>

VESK_IMPLEMENT_CLASS(CGOMover, CClass::CF_Placeable)

namespace
{
constexpr float RadToDeg = 57.29577951308232f;
constexpr float DegToRad = 0.017453292519943295f;
constexpr float ArrivalDistance = 1e-6f;
}

CGOMover::CGOMover()
{
    // Without this flag OnTick would not run.
    SetFlag(NF_Tickable);
}

void CGOMover::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, State, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Speed, IProperty::PF_Editable);
    VESK_PROPERTY(builder, RotSpeed, IProperty::PF_Editable);
    VESK_PROPERTY(builder, RestartOnFinish, IProperty::PF_Editable);
    VESK_PROPERTY(builder, FaceToDirection, IProperty::PF_Editable);
    VESK_PROPERTY(builder, HeadToDirection, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Points, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Area, IProperty::PF_Editable);
    VESK_PROPERTY(builder, ChangePosInterval, IProperty::PF_Editable);
}

Vector3 CGOMover::GetCurrentPosition() const
{
    // The body's position is used first; a transform that ignores its parent's translation is read
    // as a world position.
    if (m_Body && m_Body->GetTransform())
        return m_Body->GetTransform()->GetPosition();
    if (CTransform* transform = GetTransform())
        return (transform->GetFlags() & TF_IgnoreParentTranslation) ? transform->GetWorldPosition() : transform->GetPosition();
    return Vector3();
}

void CGOMover::OnPlay()
{
    CNode::OnPlay();
    // The body is resolved at play; without one, a transform is made so the node itself can move.
    m_Body = Devices::OwnBody(this);
    if (!m_Body && !GetTransform())
        CreateTransform();
    m_Start = GetCurrentPosition();
    m_PointIndex = 0;
    m_LastDirection = Vector2();
    m_HasTarget = false;
    if (!m_Points.empty())
    {
        // Path points are offsets from the start: start (2, 1) and point (3, 0) give target (5,
        // 1).
        m_Target = m_Start + m_Points[0];
        m_HasTarget = true;
    }
    else if (m_Area)
        ChooseAreaTarget();
}

void CGOMover::Stop()
{
    if (m_Body)
    {
        m_Body->SetAngularVelocity(0.0f);
        m_Body->SetLinearVelocity(Vector2());
    }
}

void CGOMover::ChooseAreaTarget()
{
    const unsigned count = m_Area ? m_Area->GetNumPoints() : 0;
    // An area with no points leaves the mover without a target.
    if (count == 0)
        return;
    Vector3 low = m_Area->GetWorldControlPoint(0);
    Vector3 high = low;
    for (unsigned i = 1; i < count; ++i)
    {
        const Vector3 p = m_Area->GetWorldControlPoint(i);
        low = Vector3(std::min(low.x, p.x), std::min(low.y, p.y), 0.0f);
        high = Vector3(std::max(high.x, p.x), std::max(high.y, p.y), 0.0f);
    }
    // The target is uniform within the box, keeping the current z: x from 0 to 4 with r = 0.25
    // gives x 1.
    m_Target = Vector3(low.x + (high.x - low.x) * Devices::Random01(), low.y + (high.y - low.y) * Devices::Random01(),
                       GetCurrentPosition().z);
    m_HasTarget = true;
    m_LastDirection = Vector2();
    m_TargetChosenAt = Devices::GameTime();
    // The time the target is kept is drawn from ChangePosInterval.
    m_TargetLifetime = Devices::RandomIn(m_ChangePosInterval);
}

void CGOMover::JumpTo(const Vector3& position)
{
    if (m_Body)
    {
        // With a body, the body is moved rather than the node's transform.
        m_Body->SetPosition(position);
        return;
    }
    if (CTransform* transform = GetTransform())
        transform->SetPosition(position);
}

void CGOMover::NextPoint()
{
    JumpTo(m_Target);
    m_LastDirection = Vector2();
    // After the last of 3 points the index wraps to 0; with RestartOnFinish the mover jumps to
    // point 0 and heads for point 1, otherwise it travels back to point 0.
    ++m_PointIndex;
    if (m_PointIndex >= m_Points.size())
    {
        m_PointIndex = 0;
        if (m_RestartOnFinish)
        {
            JumpTo(m_Start + m_Points[0]);
            if (m_Points.size() > 1)
                m_PointIndex = 1;
        }
    }
    m_Target = m_Start + m_Points[m_PointIndex];
}

void CGOMover::OnTick(float dt)
{
    CNode::OnTick(dt);
    if (!Devices::IsPlaying())
        return;
    if (!m_State)
    {
        Stop();
        return;
    }
    // Area targets are re-chosen over time only without a path and with a nonzero interval; with
    // [0, 0] a new target is never chosen after the first one is reached.
    if (m_Area && m_Points.empty() && (m_ChangePosInterval.Min != 0.0f || m_ChangePosInterval.Max != 0.0f) &&
        Devices::GameTime() - m_TargetChosenAt > m_TargetLifetime)
        ChooseAreaTarget();
    if (!m_HasTarget)
        return;

    Vector3 offset = m_Target - GetCurrentPosition();
    Vector2 direction(offset.x, offset.y);
    // A negative dot product with the previous direction means the target was passed between
    // ticks, so large steps still count as arrival.
    const bool passed = m_LastDirection != Vector2() && direction.x * m_LastDirection.x + direction.y * m_LastDirection.y < 0.0f;
    if (direction.Length() < ArrivalDistance || passed)
    {
        if (m_Points.empty())
        {
            // An area target is reached: wait there for the next one.
            JumpTo(m_Target);
            m_HasTarget = false;
            Stop();
            return;
        }
        NextPoint();
        offset = m_Target - GetCurrentPosition();
        direction = Vector2(offset.x, offset.y);
    }
    // Normalize returns the length, and a zero length leaves nothing to do.
    if (direction.Normalize() == 0.0f)
        return;
    m_LastDirection = direction;
    MoveAlong(direction, dt);
}

void CGOMover::MoveAlong(const Vector2& direction, float dt)
{
    CNode* turned = m_Body ? static_cast<CNode*>(m_Body) : this;
    CTransform* transform = turned->GetTransform();
    Vector2 travel = direction;
    if (m_HeadToDirection && transform)
    {
        Vector3 rotation = transform->GetRotation();
        // A rotation of 0 heads along +y; travel follows the current heading, so the mover turns
        // gradually instead of snapping.
        const float heading = (rotation.z + 90.0f) * DegToRad;
        travel = Vector2(std::cos(heading), std::sin(heading));
        // Direction (1, 0) gives a wanted angle of 0 - 90 = -90 degrees.
        const float wanted = std::atan2(direction.y, direction.x) * RadToDeg - 90.0f;
        // Each second the rotation closes the angular gap in proportion to RotSpeed.
        rotation.z += dt * MathUtils::DistanceBetweenAngles(rotation.z, wanted) * m_RotSpeed;
        if (m_Body)
            m_Body->SetAngularVelocity(0.0f);
        if (m_Body && m_Body->GetBody())
            m_Body->SetRotation(rotation);
        else
            transform->SetRotation(rotation);
    }
    else if (m_RotSpeed != 0.0f)
    {
        // Rolling: the dominant axis of travel turns it, left and down one way, right and up the other.
        const float component = std::fabs(direction.x) >= std::fabs(direction.y) ? -direction.x : direction.y;
        if (m_Body)
            m_Body->SetAngularVelocity(m_RotSpeed * component);
        else if (transform)
        {
            Vector3 rotation = transform->GetRotation();
            // Without a body the roll also scales with Speed; the body's angular velocity does
            // not.
            rotation.z -= dt * m_Speed * m_RotSpeed * component;
            transform->SetRotation(rotation);
        }
    }
    if (m_FaceToDirection && transform && direction.x != 0.0f)
    {
        // Faces left or right by mirroring, keeping its size.
        Vector3 scale = transform->GetScale();
        scale.x = std::fabs(scale.x) * (direction.x < 0.0f ? -1.0f : 1.0f);
        transform->SetScale(scale);
    }
    // A body gets a velocity, while a transform moves Speed·dt per tick: Speed 2 with dt 0.5 moves
    // 1 unit.
    if (m_Body)
        m_Body->SetLinearVelocity(travel * m_Speed);
    else if (CTransform* own = GetTransform())
        own->Move(Vector3(travel.x, travel.y, 0.0f) * (m_Speed * dt));
}
