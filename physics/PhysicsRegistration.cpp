/*
 * Registers the logic classes first, then puts the base physics world in the "Physics" category
 * and each 2D world, shape, body and joint class listed here in "Physics 2D".
 */
#include "physics/PhysicsRegistration.h"

#include "physics/PhysicsBlob2DNode.h"
#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsDistanceJoint2DNode.h"
#include "physics/PhysicsMouseJoint2DNode.h"
#include "physics/PhysicsPrismaticJoint2DNode.h"
#include "physics/PhysicsRevoluteJoint2DNode.h"
#include "physics/PhysicsRopeJoint2DNode.h"
#include "physics/PhysicsShape2DBox.h"
#include "physics/PhysicsShape2DCircle.h"
#include "physics/PhysicsShape2DConvex.h"
#include "physics/PhysicsWorld2D.h"
#include "logic/LogicRegistration.h"

void RegisterPhysicsClasses()
{
    // The logic classes are registered before the physics categories are set.
    RegisterLogicClasses();
    CPhysicsWorld::GetStaticClass()->SetCategory(CName("Physics"));
    CClass* classes[] = {
        CPhysicsWorld2D::GetStaticClass(),
        CPhysicsShape2D::GetStaticClass(),
        CPhysicsShape2DBox::GetStaticClass(),
        CPhysicsShape2DConvex::GetStaticClass(),
        CPhysicsShape2DCircle::GetStaticClass(),
        CPhysicsBody2DNode::GetStaticClass(),
        CPhysicsBlob2DNode::GetStaticClass(),
        CPhysicsJoint2DNode::GetStaticClass(),
        CPhysicsDistanceJoint2DNode::GetStaticClass(),
        CPhysicsRevoluteJoint2DNode::GetStaticClass(),
        CPhysicsPrismaticJoint2DNode::GetStaticClass(),
        CPhysicsMouseJoint2DNode::GetStaticClass(),
        CPhysicsRopeJoint2DNode::GetStaticClass(),
    };
    // Each class in the list, including the abstract joint base, gets the same category.
    for (CClass* cls : classes)
        cls->SetCategory(CName("Physics 2D"));
}
