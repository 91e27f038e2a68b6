/*
 * Registers the physics world class as abstract and makes UseAccelerometer editable.
 */
#include "scene/PhysicsWorld.h"

VESK_IMPLEMENT_CLASS(CPhysicsWorld, CClass::CF_Abstract)

void CPhysicsWorld::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, UseAccelerometer, IProperty::PF_Editable);
}
