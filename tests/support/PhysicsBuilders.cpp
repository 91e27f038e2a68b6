/*
 * Builds shapes with a size or radius at a local offset. Body nodes are made through MakeNode and
 * get a transform of their own.
 */
#include "PhysicsBuilders.h"

#include "SceneBuilders.h"

CPhysicsShape2DBox* BoxShape(Vector2 size, Vector2 at)
{
    auto* shape = CObject::CreateObject<CPhysicsShape2DBox>();
    shape->m_Size = size;
    shape->m_LocalPosition = at;
    return shape;
}

CPhysicsShape2DCircle* CircleShape(float radius, Vector2 at)
{
    auto* shape = CObject::CreateObject<CPhysicsShape2DCircle>();
    shape->m_Radius = radius;
    shape->m_LocalPosition = at;
    return shape;
}

CPhysicsBody2DNode* MakeBody(const char* name, Vector2 position, EPhysBodyType type,
                             std::initializer_list<CPhysicsShape2D*> shapes, CNode* parent)
{
    auto* body = MakeNode<CPhysicsBody2DNode>(name);
    // The 2D position becomes a 3D one with z set to 0.
    body->CreateTransform()->SetPosition(Vector3(position.x, position.y, 0.0f));
    body->m_BodyType = type;
    // The body takes the shape pointers as given, so a shape passed to two bodies is held by both.
    body->m_Shapes.assign(shapes.begin(), shapes.end());
    // With no parent the body is left detached, and AddToWorld can add it to the root later.
    if (parent)
        parent->AddChild(body);
    return body;
}
