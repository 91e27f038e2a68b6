/*
 * A cannon whose barrel turns during play until it holds a copy. OnHitByThrown catches the flying
 * copy and queues actions that pull it in, then send State 1 and State 2 back to this cannon, and
 * OnChangeState handles them. Fire launches the copy from the muzzle and queues State 3, which
 * makes the cannon idle again. Without an action manager, the states run at once. m_Loaded is
 * dropped whenever it is no longer the controller's flying copy.
 */
#include "game/devices/WebObjectCannon.h"

#include "drawables/MotionSpriteNode.h"
#include "drawables/SpriteNode.h"
#include "game/devices/DeviceSupport_internal.h"
#include "game/web/WebControllerGame.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "physics/PhysicsBody2DNode.h"

#include <cmath>
#include <cstdio>

VESK_IMPLEMENT_CLASS(CGOWebObjectCannon, CClass::CF_Placeable)

namespace
{
// The number of radians in one degree.
constexpr float DegToRad = 0.017453292519943295f;
// Raised while firing so the cannon draws above the launched copy; RestingLayer puts it back.
constexpr short FiringLayer = 200;
constexpr short RestingLayer = 2;

// snprintf cuts anything longer than 159 characters, and the extra float arguments are ignored
// when the format uses fewer.
std::string Line(const char* format, unsigned handle, float a = 0.0f, float b = 0.0f, float c = 0.0f)
{
    char line[160];
    std::snprintf(line, sizeof(line), format, handle, a, b, c);
    return line;
}

bool IsFullTurn(const FloatRange& range)
{
    // Only exactly 0 to 360 counts as a full turn: 0 to 359 makes the barrel swing back and forth.
    return range.Min == 0.0f && range.Max == 360.0f;
}
}

CGOWebObjectCannon::CGOWebObjectCannon()
{
    // Without this flag, OnTick would not run, and the barrel would never move.
    SetFlag(NF_Tickable);
}

void CGOWebObjectCannon::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, AngleRange, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Speed, IProperty::PF_Editable);
}

float CGOWebObjectCannon::BarrelAngle() const
{
    return GetTransform() ? GetTransform()->GetRotation().z : 0.0f;
}

void CGOWebObjectCannon::SetBarrelAngle(float degrees)
{
    // If the node has no transform yet, one is created, so there is always a rotation to set.
    CTransform* transform = GetTransform() ? GetTransform() : CreateTransform();
    Vector3 rotation = transform->GetRotation();
    rotation.z = degrees;
    transform->SetRotation(rotation);
    // The picture hangs under the body, and transforms ignore their parent's rotation: it turns itself.
    if (CMotionSpriteNode* motion = Devices::FindMotionSprite(this))
    {
        CTransform* own = motion->GetTransform() ? motion->GetTransform() : motion->CreateTransform();
        Vector3 turned = own->GetRotation();
        turned.z = degrees;
        own->SetRotation(turned);
    }
}

Vector2 CGOWebObjectCannon::LaunchDirection() const
{
    const float angle = BarrelAngle() * DegToRad;
    // At 0 degrees, this gives (0, 1); at 90 degrees, sin is 1, so it gives (-1, 0).
    return Vector2(-std::sin(angle), std::cos(angle));
}

void CGOWebObjectCannon::OnTick(float dt)
{
    CGOWebObject::OnTick(dt);
    if (!Devices::IsPlaying())
        return;
    CGOWebControllerGame* controller = Devices::Controller();
    // The barrel stays still only while m_Loaded is set and some copy is flying; once nothing
    // flies, it is unloaded and swings again.
    if (!controller || !controller->GetFlying())
        m_Loaded = nullptr;
    if (m_Loaded)
        return;
    float angle = BarrelAngle();
    if (IsFullTurn(m_AngleRange))
    {
        // The angle wraps past 360: from 359 with Speed 45 and dt 0.1, it goes to 363.5 and then
        // to 3.5.
        angle = std::fmod(angle + dt * m_Speed, 360.0f);
        SetBarrelAngle(angle);
        return;
    }
    // Sorting the ends lets a range written high-to-low work too.
    const float low = std::min(m_AngleRange.Min, m_AngleRange.Max);
    const float high = std::max(m_AngleRange.Min, m_AngleRange.Max);
    angle += (m_SwingUp ? 1.0f : -1.0f) * dt * m_Speed;
    // The limit is passed by one step before the turn: high 90, at 88 with a 4.5 step, the barrel
    // goes to 92.5 and then swings down.
    if ((m_SwingUp && angle > high) || (!m_SwingUp && angle < low))
        m_SwingUp = !m_SwingUp;
    SetBarrelAngle(angle);
}

bool CGOWebObjectCannon::OnHitByThrown(CGOWebObject* thrown)
{
    // One copy at a time: while loaded, or if the copy is already being destroyed, the hit is
    // ignored.
    if (!thrown || m_Loaded || thrown->IsMarkedToDestroy())
        return false;
    ActionAudio().PlaySound("catch", -1.0f);
    m_Loaded = thrown;
    if (!GActionManager)
    {
        // Without the action language the copy is caught and fired at once.
        OnChangeState(CS_Caught);
        // Handling Firing at once launches the copy right away.
        OnChangeState(CS_Firing);
        return false;
    }
    GActionManager->FX_DetachAllEffects(thrown, 0.0f);
    const Vector3 at = GetBodyPosition();
    // When there is no sprite or body, the copy itself takes the scale or the move.
    CNode* sprite = thrown->GetSprite() ? static_cast<CNode*>(thrown->GetSprite()) : thrown;
    CNode* body = thrown->GetBody() ? static_cast<CNode*>(thrown->GetBody()) : thrown;
    const unsigned self = GActionManager->GetNodeHandle(this);
    // The copy shrinks and moves to the cannon, then fades after a short wait. Once those actions
    // finish, State 1 stops it, and 0.25 s later State 2 fires it.
    GActionManager->AddQueue({Line("Scale:%u,1,0.5,0.2", GActionManager->GetNodeHandle(sprite)),
                              Line("MoveTo:%u,%f,%f,%f,0.2", GActionManager->GetNodeHandle(body), at.x, at.y, at.z),
                              "Wait:0.15", Line("Fade:%u,1,0,0.1", GActionManager->GetNodeHandle(thrown)),
                              "WaitForActions", Line("State:%u,1", self), "Wait:0.25", Line("State:%u,2", self)},
                             thrown, Devices::ContentParent());
    // The copy is held, not destroyed, and it returns false just like the path without actions.
    return false;
}

void CGOWebObjectCannon::OnChangeState(char state)
{
    CGOWebObject::OnChangeState(state);
    // Only the copy in flight is ours: one that was undone or eaten meanwhile is gone.
    CGOWebControllerGame* controller = Devices::Controller();
    // This check runs before every state, so a late queued State cannot fire or stop a copy that
    // was undone or eaten.
    if (m_Loaded && (!controller || controller->GetFlying() != m_Loaded))
        m_Loaded = nullptr;
    // The cast makes the char compare as the enum's unsigned values.
    switch (static_cast<unsigned char>(state))
    {
    case CS_Caught:
        m_CannonState = CS_Caught;
        // Stopping its velocity keeps the caught copy where the move left it.
        if (m_Loaded && m_Loaded->GetBody())
            m_Loaded->GetBody()->SetLinearVelocity(Vector2());
        break;
    case CS_Firing:
        Fire();
        break;
    case CS_Fired:
        m_CannonState = CS_Idle;
        SetLayer(RestingLayer);
        // Ready again: the barrel resumes turning on the next tick.
        m_Loaded = nullptr;
        break;
    default:
        break;
    }
}

void CGOWebObjectCannon::Fire()
{
    m_CannonState = CS_Firing;
    // The cannon counts as firing even with nothing loaded, until State 3 arrives.
    if (!m_Loaded || m_Loaded->IsMarkedToDestroy())
        return;
    // The catch faded it out, which also hid it; hidden, it would neither show nor follow its body.
    m_Loaded->SetTransparency(1.0f);
    m_Loaded->Show(true);
    if (CNode* sprite = m_Loaded->GetSprite(); sprite && sprite->GetTransform())
        sprite->GetTransform()->SetScale(1.0f);
    SetLayer(FiringLayer);
    const Vector2 direction = LaunchDirection();
    // Barrel at 90 degrees with the body at (4, 2): the muzzle is at (3, 2), and the copy leaves
    // at (-5, 0).
    const Vector3 at = GetBodyPosition() + Vector3(direction.x, direction.y, 0.0f) * MuzzleDistance;
    if (CPhysicsBody2DNode* body = m_Loaded->GetBody())
    {
        body->SetBodyType(PBT_Dynamic);
        // Only x and y move; the body keeps its own z where it has a transform.
        body->SetPosition(Vector3(at.x, at.y, body->GetTransform() ? body->GetTransform()->GetPosition().z : at.z));
        body->SetLinearVelocity(direction * MuzzleSpeed);
    }
    if (CMotionSpriteNode* motion = Devices::FindMotionSprite(this))
        motion->SetAnimation("shot", 1);
    ActionAudio().PlaySound("puff", -1.0f);
    if (GActionManager)
        GActionManager->AddQueue({"Wait:0.5", Line("State:%u,3", GActionManager->GetNodeHandle(this))}, this, nullptr);
    else
        OnChangeState(CS_Fired);
}
