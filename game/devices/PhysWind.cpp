/*
 * Keeps a list of the bodies touching the wind's own body, filled and emptied by its contact
 * callbacks. Each tick it pushes every dynamic body in the list by Force. OnRelease empties the
 * list and drops the body.
 */
#include "game/devices/PhysWind.h"

#include "game/devices/DeviceSupport_internal.h"
#include "physics/PhysicsBody2DNode.h"

#include <box2d/box2d.h>

#include <algorithm>

VESK_IMPLEMENT_CLASS(CGOPhysWind, CClass::CF_Placeable)

CGOPhysWind::CGOPhysWind()
{
    SetFlag(NF_Tickable);
}

void CGOPhysWind::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Force, IProperty::PF_Editable);
}

void CGOPhysWind::OnPlay()
{
    CNode::OnPlay();
    m_Body = Devices::OwnBody(this);
    if (m_Body)
    {
        Devices::ReportAllContacts(m_Body);
        m_Body->GetCollisionListener()->Connect(this, &CGOPhysWind::OnContact);
    }
}

void CGOPhysWind::OnRelease()
{
    m_Bodies.clear();
    m_Body = nullptr;
    CNode::OnRelease();
}

void CGOPhysWind::OnContact(bool begin, b2Contact* contact)
{
    if (!contact || !m_Body || !m_Body->GetBody())
        return;
    // A contact's fixtures come in either order, so the other side is taken. A contact between two
    // of the wind's own fixtures is ignored.
    b2Body* other = contact->GetFixtureA()->GetBody();
    if (other == m_Body->GetBody())
        other = contact->GetFixtureB()->GetBody();
    if (other == m_Body->GetBody())
        return;
    if (begin)
        m_Bodies.push_back(other);
    else if (auto it = std::find(m_Bodies.begin(), m_Bodies.end(), other); it != m_Bodies.end())
        m_Bodies.erase(it);
}

void CGOPhysWind::OnTick(float dt)
{
    CNode::OnTick(dt);
    b2Body* last = nullptr;
    // Sorting a copy puts repeated entries of one body next to each other, so `last` lets each
    // body get the force only once per tick, even with several touching fixture pairs.
    std::vector<b2Body*> bodies = m_Bodies;
    std::sort(bodies.begin(), bodies.end());
    for (b2Body* body : bodies)
    {
        if (body == last || body->GetType() != b2_dynamicBody)
            continue;
        last = body;
        body->SetAwake(true);
        body->ApplyForceToCenter(b2Vec2(m_Force.x, m_Force.y), true);
    }
}
