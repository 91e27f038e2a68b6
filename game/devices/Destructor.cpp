/*
 * Registers the placeable destructor with its editable Resistance property; when play starts it
 * turns on contact reporting for its body's shapes and routes contacts to OnContact, which does
 * nothing with them.
 */
#include "game/devices/Destructor.h"

#include "game/devices/DeviceSupport_internal.h"
#include "physics/PhysicsBody2DNode.h"

VESK_IMPLEMENT_CLASS(CGODestructor, CClass::CF_Placeable)

void CGODestructor::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Resistance, IProperty::PF_Editable);
}

void CGODestructor::OnPlay()
{
    CNode::OnPlay();
    if (CPhysicsBody2DNode* body = Devices::OwnBody(this))
    {
        Devices::ReportAllContacts(body);
        body->GetCollisionListener()->Connect(this, &CGODestructor::OnContact);
    }
}
