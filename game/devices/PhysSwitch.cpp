/*
 * Registers the switch's three editable settings and, on play, connects its handler to contacts of
 * its own body; the handler is empty, so contacts change nothing.
 */
#include "game/devices/PhysSwitch.h"

#include "game/devices/DeviceSupport_internal.h"
#include "physics/PhysicsBody2DNode.h"

VESK_IMPLEMENT_CLASS(CGOPhysSwitch, CClass::CF_Placeable)

void CGOPhysSwitch::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, OneWay, IProperty::PF_Editable);
    VESK_PROPERTY(builder, AutoSwitchOffTimeOut, IProperty::PF_Editable);
    VESK_PROPERTY(builder, TimerTextNode, IProperty::PF_Editable);
}

void CGOPhysSwitch::OnPlay()
{
    CNode::OnPlay();
    // Without an own body nothing is connected, and OnContact is never called.
    if (CPhysicsBody2DNode* body = Devices::OwnBody(this))
    {
        Devices::ReportAllContacts(body);
        body->GetCollisionListener()->Connect(this, &CGOPhysSwitch::OnContact);
    }
}
