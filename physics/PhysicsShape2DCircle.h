/*
 * Declares the circle shape. Its b2CircleShape member is what def.shape points at after
 * BuildShape, so it lives as long as the shape object.
 */
#pragma once
#include "physics/PhysicsShape2D.h"

#include <box2d/b2_circle_shape.h>

// A circle of "Radius" centred at "LocalPosition".
class CPhysicsShape2DCircle : public CPhysicsShape2D
{
    VESK_DECLARE_CLASS(CPhysicsShape2DCircle, CPhysicsShape2D)
public:
    void InitClass(CPropertyBuilder& builder);
    void BuildShape(b2FixtureDef& def, CPhysicsBody2DNode* body) override;
    void Resize(float factor) override;

    float m_Radius = 1.0f;

private:
    b2CircleShape m_Shape;
};
