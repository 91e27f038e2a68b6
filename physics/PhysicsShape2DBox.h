#pragma once
#include "physics/PhysicsShape2D.h"

#include <box2d/b2_polygon_shape.h>

// A box of "Size" centred at "LocalPosition", turned by "Rotation" degrees (clockwise, as authored).
class CPhysicsShape2DBox : public CPhysicsShape2D
{
    VESK_DECLARE_CLASS(CPhysicsShape2DBox, CPhysicsShape2D)
public:
    void InitClass(CPropertyBuilder& builder);
    void BuildShape(b2FixtureDef& def, CPhysicsBody2DNode* body) override;
    void Resize(float factor) override;

    Vector2 m_Size = Vector2(2.0f, 2.0f);
    float m_Rotation = 0.0f;

private:
    b2PolygonShape m_Shape;
};
