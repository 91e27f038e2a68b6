/*
 * Registers the body-type enum's names for reflection and maps engine body types to Box2D's.
 */
#include "physics/PhysicsTypes.h"

VESK_IMPLEMENT_ENUM(EPhysBodyType)
{
    builder.Add("PBT_Dynamic", PBT_Dynamic).Add("PBT_Static", PBT_Static).Add("PBT_Kinematic", PBT_Kinematic);
}

namespace Physics
{
b2BodyType ToB2BodyType(EPhysBodyType type)
{
    switch (type)
    {
    case PBT_Static:
        return b2_staticBody;
    case PBT_Kinematic:
        return b2_kinematicBody;
    // PBT_Dynamic and any unknown value both land here.
    default:
        return b2_dynamicBody;
    }
}
} // namespace Physics
