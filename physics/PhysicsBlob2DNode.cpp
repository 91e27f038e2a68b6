/*
 * Builds a soft round blob in Box2D: a ring of triangular dynamic bodies that all sit at the
 * blob's centre, each hinged to its neighbours by a motorised revolute joint. OnInitialize makes
 * the ring once, and OnTick then bends every hinge back towards straight and moves the node to the
 * middle of the ring. Moving, retyping, pushing and attaching bodies act on the Box2D bodies
 * directly. Any call that would change the world is refused with a log line while Box2D is
 * stepping. OnRelease and OnBox2DWorldLost leave both lists empty, and OnTick does nothing until a
 * ring has been built again.
 */
#include "physics/PhysicsBlob2DNode.h"

#include "core/Check.h"
#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsWorld2D.h"
#include "physics/PolygonBuilder.h"
#include "scene/World.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

VESK_IMPLEMENT_CLASS(CPhysicsBlob2DNode, CClass::CF_Placeable)

namespace
{
// The ring's angles have always been taken over 6.283, not 2 pi.
constexpr float RingTurn = 6.283f;

// Hinges a to b at a world-space anchor, allowing up to 0.5 radians of bend either way; the motor
// starts at speed 0 and torque 5, and OnTick retunes both every tick.
b2RevoluteJoint* Hinge(b2World* world, b2Body* a, b2Body* b, const b2Vec2& anchor)
{
    b2RevoluteJointDef def;
    def.Initialize(a, b, anchor);
    def.enableLimit = true;
    def.lowerAngle = -0.5f;
    def.upperAngle = 0.5f;
    def.enableMotor = true;
    def.motorSpeed = 0.0f;
    def.maxMotorTorque = 5.0f;
    def.collideConnected = false;
    return static_cast<b2RevoluteJoint*>(world->CreateJoint(&def));
}
} // namespace

CPhysicsBlob2DNode::CPhysicsBlob2DNode()
{
    SetFlag(NF_Tickable);
}

void CPhysicsBlob2DNode::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Radius, IProperty::PF_Editable);
    VESK_PROPERTY(builder, NumBodies, IProperty::PF_Editable);
    VESK_PROPERTY(builder, BodyRadius, IProperty::PF_Editable);
    VESK_PROPERTY(builder, FrequencyHz, IProperty::PF_Editable);
    VESK_PROPERTY(builder, DampingRatio, IProperty::PF_Editable);
}

void CPhysicsBlob2DNode::OnInitialize()
{
    CNode::OnInitialize();
    // A ring that already exists is kept, so a second initialization makes no duplicate bodies.
    if (!m_Bodies.empty())
        return;
    CWorld* world = GetWorld();
    CPhysicsWorld2D* physics = world ? Cast<CPhysicsWorld2D>(world->CreatePhysicsWorld2D()) : nullptr;
    if (!physics || !physics->GetWorld() || Locked("be made"))
        return;
    b2World* b2 = physics->GetWorld();

    CTransform* transform = GetTransform();
    const b2Vec2 c = transform ? b2Vec2(transform->GetPosition().x, transform->GetPosition().y) : b2Vec2(0, 0);
    const float radius = m_Radius;
    unsigned n = m_NumBodies;
    // Fewer than three wedges have no area (two are a line through the centre); one would hinge to itself.
    if (n < 3)
    {
        VeskLog(LOG_General, "Blob '%s': %u bodies cannot make a ring, 3 are used", GetName().c_str(), n);
        n = 3;
    }
    // Angle 0 points along +y and angles grow clockwise; with n = 8 and radius 0.3, ringPoint(0)
    // is (0, 0.3) and ringPoint(2), at 1.571 radians, is about (0.3, 0).
    auto ringPoint = [&](unsigned i) {
        float a = RingTurn * float(i) / float(n);
        return Vector2(radius * std::sin(a), radius * std::cos(a));
    };
    b2PolygonShape wedge;
    // Only wedge 0 is tested; every wedge has the same shape turned about the centre, so if that
    // one is degenerate the others are too.
    if (!Physics::IsFinite(c.x) || !Physics::IsFinite(c.y) ||
        Physics::BuildPolygon({Vector2(), ringPoint(1), ringPoint(0)}, wedge) == Physics::PR_Degenerate)
    {
        VeskLog(LOG_General, "Blob '%s': radius %g gives wedges without area, no ring is made", GetName().c_str(),
                double(radius));
        return;
    }

    for (unsigned i = 0; i < n; ++i)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        // Every body's origin is the blob centre and only its fixture is offset, so the wedges
        // overlap at the centre; the shared negative group index keeps them from colliding.
        def.position = c;
        def.angle = 0.0f;
        def.allowSleep = true;
        def.awake = true;
        def.linearDamping = 1.0f;
        def.angularDamping = 0.0f;
        def.gravityScale = 1.0f;
        def.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<CObject*>(this));
        b2Body* body = b2->CreateBody(&def);
        m_Bodies.push_back(body);

        Physics::BuildPolygon({Vector2(), ringPoint(i + 1), ringPoint(i)}, wedge);
        b2FixtureDef fixture;
        fixture.shape = &wedge;
        fixture.friction = 0.5f;
        fixture.restitution = 0.9f;
        fixture.density = 1.0f;
        fixture.filter.categoryBits = 0x0002;
        fixture.filter.maskBits = 0xFFFF;
        fixture.filter.groupIndex = WedgeGroup;
        body->CreateFixture(&fixture);
        // Mass and centre of mass come from the wedge's area and density 1.
        body->ResetMassData();

        // Body i is hinged to body i - 1 at the rim point between them.
        if (i > 0)
            m_Joints.push_back(Hinge(b2, m_Bodies[i - 1], body, c + Physics::ToB2(ringPoint(i))));
        // The closing hinge, from the last body to body 0, goes to the front of the list so that
        // joint k always sits between bodies k - 1 and k.
        if (i == n - 1)
            m_Joints.insert(m_Joints.begin(), Hinge(b2, body, m_Bodies[0], c + Physics::ToB2(ringPoint(n))));
    }
    m_Center = Vector3(c.x, c.y, 0.0f);
}

void CPhysicsBlob2DNode::OnTick(float dt)
{
    // Nothing happens until the ring is complete, with one joint per body.
    if (m_Bodies.empty() || m_Joints.size() != m_Bodies.size())
        return;
    b2Vec2 lower(b2_maxFloat, b2_maxFloat), upper(-b2_maxFloat, -b2_maxFloat);
    for (size_t k = 0; k < m_Bodies.size(); ++k)
    {
        const b2Vec2& p = m_Bodies[k]->GetPosition();
        // lower and upper bound the body origins, and their midpoint becomes the blob's centre.
        lower = b2Min(lower, p);
        upper = b2Max(upper, p);
        // The further a hinge is bent, the harder its motor pushes it back.
        b2RevoluteJoint* joint = m_Joints[k];
        float angle = joint->GetJointAngle();
        // The torque comes from the current bend and the speed set last tick; with an angle of 0.2
        // and a previous speed of -2 it is |2 - 0.3| = 1.7.
        joint->SetMaxMotorTorque(std::fabs(10.0f * angle + 0.15f * joint->GetMotorSpeed()));
        // The motor always turns towards angle 0; an angle of exactly 0 gets speed +2.
        joint->SetMotorSpeed(angle > 0.0f ? -2.0f : 2.0f);
    }
    b2Vec2 centre = 0.5f * (lower + upper);
    m_Center = Vector3(centre.x, centre.y, 0.0f);
    if (CTransform* transform = GetTransform())
        transform->SetPosition(m_Center);
}

void CPhysicsBlob2DNode::OnRelease()
{
    if (CPhysicsWorld2D* physics = GetPhysicsWorld())
        for (b2Body* body : m_Bodies)
            physics->DestroyBody(body);
    m_Bodies.clear();
    // Only the pointers are dropped here; the joints are not destroyed one by one.
    m_Joints.clear();
    CNode::OnRelease();
}

void CPhysicsBlob2DNode::SetPosition(const Vector3& position)
{
    if (!Physics::IsFinite(position.x) || !Physics::IsFinite(position.y) || Locked("move"))
        return;
    // The offset is measured from m_Center, the midpoint taken on the last tick, or the build
    // centre before any tick has run.
    const b2Vec2 d(position.x - m_Center.x, position.y - m_Center.y);
    for (b2Body* body : m_Bodies)
    {
        body->SetTransform(body->GetPosition() + d, body->GetAngle());
        // Only bodies that can move have their velocity cleared, so the ring lands at rest.
        if (body->GetType() != b2_staticBody)
        {
            body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
            body->SetAngularVelocity(0.0f);
        }
    }
}

void CPhysicsBlob2DNode::SetBodyType(EPhysBodyType type)
{
    if (Locked("change its body type"))
        return;
    for (b2Body* body : m_Bodies)
    {
        body->SetType(Physics::ToB2BodyType(type));
        // Static wedges are also disabled, so they leave the simulation and do not collide.
        body->SetEnabled(type != PBT_Static);
    }
}

void CPhysicsBlob2DNode::ApplyImpulse(const Vector2& impulse, Vector2* point, unsigned step)
{
    // A non-finite impulse or point drops the whole call.
    if (!Physics::IsFinite(impulse) || (point && !Physics::IsFinite(*point)))
        return;
    if (step < 1)
    {
        VeskLog(LOG_General, "Blob '%s': impulse step 0 is taken as 1", GetName().c_str());
        step = 1;
    }
    // With 8 bodies and a step of 3 the impulse reaches bodies 0, 3 and 6; a null point means each
    // body's own centre of mass.
    for (size_t k = 0; k < m_Bodies.size(); k += step)
    {
        b2Body* body = m_Bodies[k];
        if (body->GetType() != b2_dynamicBody)
            continue;
        body->ApplyLinearImpulse(Physics::ToB2(impulse), point ? Physics::ToB2(*point) : body->GetWorldCenter(), true);
    }
}

b2RevoluteJoint* CPhysicsBlob2DNode::ConnectBody(unsigned short index, CPhysicsBody2DNode* body, float lowerAngle,
                                                 float upperAngle)
{
    CPhysicsWorld2D* physics = GetPhysicsWorld();
    // The index is checked before anything else, so a bad index fails even when body is null.
    VESK_CHECK_V(index < m_Bodies.size(), nullptr, "Blob '%s' has no ring body %u to connect to", GetName().c_str(),
                 unsigned(index));
    if (!body || !physics || Locked("connect a body"))
        return nullptr;
    Vector3 own = GetTransform() ? GetTransform()->GetPosition() : Vector3();
    Vector3 bodyOwn = body->GetTransform() ? body->GetTransform()->GetPosition() : Vector3();
    // body's own position is taken as an offset from the blob; this moves body before its Box2D
    // body is checked.
    body->SetPosition(own + bodyOwn);
    VESK_CHECK_V(body->GetBody() && body->GetBody()->GetWorld() == physics->GetWorld(), nullptr,
                 "Blob '%s': body '%s' has no Box2D body in this world to connect", GetName().c_str(),
                 body->GetName().c_str());
    float lower = lowerAngle * Physics::DegToRad, upper = upperAngle * Physics::DegToRad;
    // Reversed limits are swapped; -30 and 30 given as 30 and -30 become about -0.52 and 0.52
    // radians.
    if (lower > upper)
        std::swap(lower, upper);
    b2RevoluteJointDef def;
    // The hinge point is the attached body's origin, in world coordinates.
    def.Initialize(body->GetBody(), m_Bodies[index], body->GetBody()->GetPosition());
    def.enableLimit = true;
    def.lowerAngle = lower;
    def.upperAngle = upper;
    def.enableMotor = false;
    def.collideConnected = false;
    return static_cast<b2RevoluteJoint*>(physics->GetWorld()->CreateJoint(&def));
}

void CPhysicsBlob2DNode::OnBox2DWorldLost()
{
    // Box2D has already freed these bodies, so only the pointers are forgotten.
    m_Bodies.clear();
    m_Joints.clear();
}

CPhysicsWorld2D* CPhysicsBlob2DNode::GetPhysicsWorld() const
{
    // While a ring exists, the physics world is found through its Box2D world and not through the
    // scene.
    if (!m_Bodies.empty())
        return CPhysicsWorld2D::FromB2World(m_Bodies.front()->GetWorld());
    CWorld* world = GetWorld();
    return world ? Cast<CPhysicsWorld2D>(world->GetPhysicsWorld()) : nullptr;
}

bool CPhysicsBlob2DNode::Locked(const char* what) const
{
    CPhysicsWorld2D* physics = GetPhysicsWorld();
    // Without a physics world nothing is locked; a refusal is logged with what was attempted.
    if (!physics || !physics->IsLocked())
        return false;
    VeskLog(LOG_General, "Blob '%s' cannot %s during the physics step", GetName().c_str(), what);
    return true;
}
