/*
 * The enemy builds on the mover. When play starts it turns on contact reporting for its body's
 * first shape, takes the body's first child as its sprite and, when that child is a motion sprite,
 * listens for finished animations. A beginning contact with the controller's flying copy makes the
 * controller forget the copy, removes the copy at the sprite's "Mouth" child or with a puff, and
 * starts "eat". Finished animations then chain "eat" to "lick" and every other animation except
 * "idle" back to "idle".
 */
#include "game/devices/Enemy.h"

#include "drawables/MotionSpriteNode.h"
#include "game/devices/DeviceSupport_internal.h"
#include "game/web/WebControllerGame.h"
#include "game/web/WebObject.h"
#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsWorld2D.h"

#include <box2d/box2d.h>

#include <string>

VESK_IMPLEMENT_CLASS(CGOEnemy, CClass::CF_Placeable)

void CGOEnemy::OnPlay()
{
    CGOMover::OnPlay();
    if (!m_Body)
        return;
    // Only shape 0 reports contacts.
    m_Body->EnableCollisionForShape(0, true);
    m_Body->GetCollisionListener()->Connect(this, &CGOEnemy::OnContact);
    m_Sprite = m_Body->GetChildren();
    m_Motion = Cast<CMotionSpriteNode>(m_Sprite);
    if (m_Motion)
        m_Motion->GetEventListener(NE_AnimationFinished)->Connect(this, &CGOEnemy::OnAnimationFinished);
}

void CGOEnemy::OnRelease()
{
    // The IsBelow check makes sure the sprite is still in this subtree before m_Motion is
    // dereferenced.
    if (Devices::IsBelow(this, m_Motion) && m_Motion->HasEventListener(NE_AnimationFinished))
        m_Motion->GetEventListener(NE_AnimationFinished)->Disconnect(this, &CGOEnemy::OnAnimationFinished);
    m_Motion = nullptr;
    m_Sprite = nullptr;
    CGOMover::OnRelease();
}

void CGOEnemy::OnContact(bool begin, b2Contact* contact)
{
    CGOWebControllerGame* controller = Devices::Controller();
    CGOWebObject* copy = controller ? controller->GetFlying() : nullptr;
    // Only a beginning contact counts, and only while a live flying copy with a body exists.
    if (!begin || !contact || !copy || copy->IsMarkedToDestroy() || !m_Body || !copy->GetBody())
        return;
    const b2Body* copyBody = copy->GetBody()->GetBody();
    if (contact->GetFixtureA()->GetBody() != copyBody && contact->GetFixtureB()->GetBody() != copyBody)
        return;
    // The controller drops the copy before the copy is removed.
    controller->ForgetFlying();
    CNode* mouth = m_Sprite ? m_Sprite->FindChildByName("Mouth") : nullptr;
    if (mouth)
    {
        const Vector3 at = Devices::WorldPosition(mouth);
        copy->Remove(CGOWebObject::RE_EatenCrumbs, &at);
    }
    else
        copy->Remove(CGOWebObject::RE_Puff, nullptr);
    // A catch during "eat" does not restart the animation.
    if (m_Motion && m_Motion->m_Animation != "eat")
        m_Motion->SetAnimation("eat", 0);
}

void CGOEnemy::OnAnimationFinished(CNode*, unsigned char, void* payload)
{
    if (!m_Motion)
        return;
    // A payload, when present, is read as the name of the finished animation; otherwise the
    // current animation is used.
    const std::string finished = payload ? *static_cast<const std::string*>(payload) : m_Motion->m_Animation;
    if (finished == "idle")
    {
        // int(3r + 0.5) is 1 only for r in [1/6, 1/2), so about a third of finished idles lead to
        // a blink; otherwise no new animation is set.
        if (int(3.0f * Devices::Random01() + 0.5f) == 1)
            m_Motion->SetAnimation("blink", 0);
    }
    else if (finished == "eat")
        m_Motion->SetAnimation("lick", 0);
    else
        m_Motion->SetAnimation("idle", 0);
}
