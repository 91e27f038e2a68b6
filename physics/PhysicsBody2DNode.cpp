/*
 * Keeps one Box2D body in step with a scene node: the body is built from the node's shape list,
 * damping and velocity settings, and each tick the body's position and angle are copied back to
 * the node's transform. Changes that Box2D forbids while it steps (rebuilding, retyping, moving)
 * are held in the pending flags m_RebuildPending, m_TypeDirty and m_TransformDirty and carried out
 * on the next tick once the world is unlocked. Joint nodes register with the body; their Box2D
 * joints are dropped before the body is destroyed and are made again after load. m_ShapeFixtures
 * maps each shape index to its fixture, so sensor and contact queries can address shapes by index.
 * An awake body with autodestroy set is destroyed, with its group where it has one, once it falls
 * below the world's kill height.
 */
#include "physics/PhysicsBody2DNode.h"

#include "core/Check.h"
#include "physics/PhysicsJoint2DNode.h"
#include "physics/PhysicsShape2D.h"
#include "physics/PhysicsWorld2D.h"
#include "scene/Game.h"
#include "scene/World.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

VESK_IMPLEMENT_CLASS(CPhysicsBody2DNode, CClass::CF_Placeable)

CPhysicsBody2DNode::CPhysicsBody2DNode()
{
    // NF_WantsPostLoad makes OnPostLoad run, and that is where joints are rebuilt after loading.
    SetFlag(NF_Tickable | NF_WantsPostLoad);
}

CPhysicsBody2DNode::~CPhysicsBody2DNode()
{
    // Normally gone in OnRelease; default objects never get it.
    delete m_CollisionListener;
}

void CPhysicsBody2DNode::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, BodyType, IProperty::PF_Editable);
    VESK_PROPERTY(builder, AllowSleeping, IProperty::PF_Editable);
    VESK_PROPERTY(builder, LinearDamping, IProperty::PF_Editable);
    VESK_PROPERTY(builder, AngularDamping, IProperty::PF_Editable);
    VESK_PROPERTY(builder, FixedRotation, IProperty::PF_Editable);
    VESK_PROPERTY(builder, GravityScaler, IProperty::PF_Editable);
    VESK_PROPERTY(builder, OneSideCollision, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Autodestroy, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Shapes, IProperty::PF_Editable | IProperty::PF_Inlined);
}

// ---------------------------------------------------------------------------------------------------
// Node

void CPhysicsBody2DNode::OnRelease()
{
    // The body and its Box2D joints go first, while the shapes that described them still exist.
    DestroyBody();
    delete m_CollisionListener;
    m_CollisionListener = nullptr;
    for (CPhysicsShape2D* shape : m_Shapes)
        if (shape && !shape->IsMarkedToDestroy())
            shape->Release();
    m_Shapes.clear();
    CNode::OnRelease();
    std::vector<CPhysicsJoint2DNode*> joints;
    // The list is swapped out before the joints are told, so a joint that calls UnregisterJoint
    // while being notified finds an empty list instead of changing the one being walked.
    joints.swap(m_Joints);
    for (CPhysicsJoint2DNode* joint : joints)
        joint->OnBodyReleased(this);
}

void CPhysicsBody2DNode::OnPropertyPostChange(IProperty* property)
{
    CNode::OnPropertyPostChange(property);
    if (!GetWorld())
        return;
    // Box2D cannot make bodies during its step: a change from a contact handler rebuilds on the next tick.
    if (WorldLocked())
    {
        m_RebuildPending = true;
        return;
    }
    // Any edited property rebuilds the whole body; the cached velocities are reapplied in
    // CreateBody, so a moving body keeps moving.
    DestroyBody();
    CreateBody();
}

void CPhysicsBody2DNode::OnInitialize()
{
    CNode::OnInitialize();
    // A node with no shapes gets no Box2D body.
    if (!m_Shapes.empty())
        CreateBody();
}

void CPhysicsBody2DNode::OnPostLoad()
{
    CNode::OnPostLoad();
    // A copy is walked, since CreateJoint may register or unregister joints on this body.
    std::vector<CPhysicsJoint2DNode*> joints = m_Joints;
    for (CPhysicsJoint2DNode* joint : joints)
        joint->CreateJoint();
}

void CPhysicsBody2DNode::OnEditorSelect()
{
    CNode::OnEditorSelect();
    for (CPhysicsShape2D* shape : m_Shapes)
        if (shape)
            shape->OnEditorSelect();
}

void CPhysicsBody2DNode::OnTick(float dt)
{
    // A rebuild held over from a locked step is done here, before the body is read.
    if (m_RebuildPending && !WorldLocked())
    {
        m_RebuildPending = false;
        DestroyBody();
        CreateBody();
    }
    if (!m_Body)
        return;
    if (m_TypeDirty && !WorldLocked())
    {
        m_TypeDirty = false;
        m_Body->SetType(Physics::ToB2BodyType(m_BodyType));
    }
    CTransform* transform = GetTransform();
    // Static and sleeping bodies skip the sync, so a transform held over from a locked step waits
    // until the body wakes.
    if (m_BodyType == PBT_Static || !m_Body->IsAwake() || !transform)
        return;
    if (m_TransformDirty)
    {
        m_TransformDirty = false;
        const Vector3& position = transform->GetPosition();
        // Placement requested during the last step is pushed to Box2D before the body's position
        // is read back.
        m_Body->SetTransform(b2Vec2(position.x, position.y), TransformAngle());
    }
    m_LinearVelocity = Physics::ToVector2(m_Body->GetLinearVelocity());
    m_AngularVelocity = m_Body->GetAngularVelocity();
    const b2Vec2& position = m_Body->GetPosition();
    // Box2D angles are in radians; dividing by DegToRad gives the transform's degrees.
    transform->Set2DTransform(position.x, position.y, m_Body->GetAngle() / Physics::DegToRad);

    if (!m_Autodestroy || IsMarkedToDestroy())
        return;
    CPhysicsWorld2D* physics = GetPhysicsWorld();
    // Written as !(kill > y), so a NaN height or position never triggers; with a kill height of
    // -10 a body at y = -11 is destroyed.
    if (!physics || !(physics->m_KillHeight > position.y))
        return;
    if (GGame)
        GGame->OnAutoDestroyPhysicsBody(this);
    CWorld* world = GetWorld();
    CNode* parent = GetParent();
    // A body under an ordinary parent takes the parent with it; under the root or the content
    // parent only the body goes.
    if (parent && world && parent != world->GetRootNode() && parent != world->GetContentParent())
        parent->Destroy();
    else
        Destroy();
}

// ---------------------------------------------------------------------------------------------------
// Lifecycle

CPhysicsWorld2D* CPhysicsBody2DNode::GetPhysicsWorld() const
{
    if (m_Body)
        return CPhysicsWorld2D::FromB2World(m_Body->GetWorld());
    CWorld* world = GetWorld();
    return world ? Cast<CPhysicsWorld2D>(world->GetPhysicsWorld()) : nullptr;
}

void CPhysicsBody2DNode::CreateBody()
{
    // The nearest transform may belong to an ancestor when the node has none of its own.
    CTransform* transform = GetNearestTransform();
    CWorld* world = GetWorld();
    if (m_Body || !transform || !world)
        return;
    CPhysicsWorld2D* physics = Cast<CPhysicsWorld2D>(world->CreatePhysicsWorld2D());
    VESK_CHECK(physics && physics->GetWorld(), "Body '%s': the world has no 2D physics world, no body is made",
               GetName().c_str());
    VESK_CHECK(!physics->IsLocked(), "Body '%s' cannot be made during the physics step", GetName().c_str());

    // The parent chain is brought up to date root first, so the world position below is current.
    RefreshWorldMatrix(transform);
    Vector3 worldPosition = transform->GetWorldPosition();
    Vector2 p(worldPosition.x, worldPosition.y);
    if (!Physics::IsFinite(p))
    {
        VeskLog(LOG_General, "Body '%s' has no usable position, (0, 0) is used", GetName().c_str());
        p = Vector2();
    }
    // Only the node's own placement is rewritten; an ancestor's is not ours to move.
    if (transform == GetTransform())
        transform->SetPosition(Vector3(p.x, p.y, 0.0f));
    // The node's z rotation is in degrees; a non-finite rotation gives angle 0.
    float angle = Physics::IsFinite(transform->GetRotation().z) ? transform->GetRotation().z * Physics::DegToRad : 0.0f;

    b2BodyDef def;
    def.type = Physics::ToB2BodyType(m_BodyType);
    def.position = Physics::ToB2(p);
    def.angle = angle;
    def.allowSleep = true;
    def.awake = true;
    def.enabled = true;
    def.fixedRotation = m_FixedRotation;
    def.gravityScale = 1.0f;
    m_Body = physics->GetWorld()->CreateBody(&def);

    // Fixtures are made before damping and mass are set, so ResetMassData sees every shape.
    RebuildBody();

    // Negative damping makes the solver gain energy without bound.
    m_Body->SetLinearDamping(Physics::IsFinite(m_LinearDamping) ? std::max(m_LinearDamping, 0.0f) : 0.0f);
    m_Body->SetAngularDamping(Physics::IsFinite(m_AngularDamping) ? std::max(m_AngularDamping, 0.0f) : 0.0f);
    // Only negative values are logged; a non-finite damping becomes 0 without a message.
    if (m_LinearDamping < 0.0f || m_AngularDamping < 0.0f)
        VeskLog(LOG_General, "Body '%s': negative damping is taken as 0", GetName().c_str());
    m_Body->ResetMassData();
    m_Body->GetUserData().pointer = reinterpret_cast<uintptr_t>(static_cast<CObject*>(this));
    m_Body->SetTransform(Physics::ToB2(p), angle);

    m_Body->SetSleepingAllowed(m_AllowSleeping);
    if (!m_AllowSleeping)
        m_Body->SetAwake(true);
    // Velocities cached on the last tick or set while no body existed are restored, so a rebuild
    // does not stop the body; static bodies get no angular velocity.
    if (Physics::IsFinite(m_LinearVelocity))
        m_Body->SetLinearVelocity(Physics::ToB2(m_LinearVelocity));
    if (m_Body->GetType() != b2_staticBody && Physics::IsFinite(m_AngularVelocity))
        m_Body->SetAngularVelocity(m_AngularVelocity);
    // A non-finite gravity scale falls back to 1.
    m_Body->SetGravityScale(Physics::IsFinite(m_GravityScaler) ? m_GravityScaler : 1.0f);
}

void CPhysicsBody2DNode::RebuildBody()
{
    if (!m_Body)
        return;
    VESK_CHECK(!WorldLocked(), "Body '%s' cannot change its fixtures during the physics step", GetName().c_str());
    m_CollidedFixture = nullptr;
    // All old fixtures go before new ones are made, so repeated rebuilds never stack fixtures.
    while (b2Fixture* fixture = m_Body->GetFixtureList())
        m_Body->DestroyFixture(fixture);
    // Entries stay aligned with m_Shapes: a null shape, or one whose BuildShape leaves def.shape
    // null, keeps a null fixture at its index.
    m_ShapeFixtures.assign(m_Shapes.size(), nullptr);
    for (size_t i = 0; i < m_Shapes.size(); ++i)
    {
        CPhysicsShape2D* shape = m_Shapes[i];
        if (!shape)
            continue;
        b2FixtureDef def;
        shape->BuildShape(def, this);
        if (def.shape)
            m_ShapeFixtures[i] = m_Body->CreateFixture(&def);
    }
}

void CPhysicsBody2DNode::DestroyBody()
{
    if (!m_Body)
        return;
    std::vector<CPhysicsJoint2DNode*> joints = m_Joints;
    // Joint nodes drop their Box2D joints while the body still exists.
    for (CPhysicsJoint2DNode* joint : joints)
        joint->DestroyJoint();
    b2Body* body = m_Body;
    // m_Body is cleared before the Box2D body is destroyed, so an OnBox2DBodyLost call for it
    // returns early.
    m_Body = nullptr;
    m_ShapeFixtures.clear();
    m_CollidedFixture = nullptr;
    // Held-over requests are dropped; a later CreateBody starts again from the node's stored
    // settings.
    m_TransformDirty = false;
    m_TypeDirty = false;
    m_RebuildPending = false;
    if (CPhysicsWorld2D* physics = CPhysicsWorld2D::FromB2World(body->GetWorld()))
        physics->DestroyBody(body);
}

void CPhysicsBody2DNode::AdoptBody(b2Body* body)
{
    // Replacing a body would leave the old one in the world, still pointing at this node.
    VESK_ASSERT(!m_Body || m_Body == body, "body '%s' adopts a second Box2D body", GetName().c_str());
    m_Body = body;
    if (body)
        body->GetUserData().pointer = reinterpret_cast<uintptr_t>(static_cast<CObject*>(this));
}

// Only forgets the body Box2D is freeing; a different body pointer is ignored.
void CPhysicsBody2DNode::OnBox2DBodyLost(b2Body* body)
{
    if (m_Body != body)
        return;
    m_Body = nullptr;
    m_ShapeFixtures.clear();
    m_CollidedFixture = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Placement

void CPhysicsBody2DNode::SetPosition(const Vector3& position)
{
    VESK_CHECK(Physics::IsFinite(position.x) && Physics::IsFinite(position.y) && Physics::IsFinite(position.z),
               "Body '%s': a position that is not a number is ignored", GetName().c_str());
    // A node placed only by an ancestor gets its own transform here.
    CTransform* transform = PlacementTransform();
    transform->SetPosition(position);
    transform->Update();
    if (!m_Body)
        return;
    // Velocities are cleared and the body woken even when the move itself has to wait for the next
    // tick.
    if (WorldLocked())
        m_TransformDirty = true; // placed on the next tick
    else
        m_Body->SetTransform(b2Vec2(position.x, position.y), TransformAngle());
    m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    if (m_Body->GetType() != b2_staticBody)
        m_Body->SetAngularVelocity(0.0f);
    m_Body->SetAwake(true);
}

void CPhysicsBody2DNode::SetRotation(const Vector3& rotation)
{
    VESK_CHECK(Physics::IsFinite(rotation.z), "Body '%s': a rotation that is not a number is ignored",
               GetName().c_str());
    CTransform* transform = PlacementTransform();
    transform->SetRotation(rotation);
    if (!m_Body)
        return;
    if (WorldLocked())
        m_TransformDirty = true;
    else
    {
        Vector3 at = transform->GetWorldPosition();
        m_Body->SetTransform(b2Vec2(at.x, at.y), rotation.z * Physics::DegToRad);
    }
    m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    if (m_Body->GetType() != b2_staticBody)
        m_Body->SetAngularVelocity(0.0f);
    m_Body->SetAwake(true);
}

// Shapes are scaled first and the body is then rebuilt from them.
void CPhysicsBody2DNode::Resize(float factor)
{
    for (CPhysicsShape2D* shape : m_Shapes)
        if (shape)
            shape->Resize(factor);
    DestroyBody();
    CreateBody();
}

// ---------------------------------------------------------------------------------------------------
// Settings

void CPhysicsBody2DNode::SetBodyType(EPhysBodyType type)
{
    // Any value outside the three known types is stored as dynamic.
    if (type != PBT_Dynamic && type != PBT_Static && type != PBT_Kinematic)
    {
        VeskLog(LOG_General, "Body '%s': body type %d is unknown, dynamic is used", GetName().c_str(), int(type));
        type = PBT_Dynamic;
    }
    m_BodyType = type;
    if (!m_Body)
        return;
    if (WorldLocked())
        m_TypeDirty = true; // Box2D cannot change a body's type during its step
    else
        m_Body->SetType(Physics::ToB2BodyType(type));
}

void CPhysicsBody2DNode::SetFixedRotation(bool fixed)
{
    m_FixedRotation = fixed;
    if (m_Body)
        m_Body->SetFixedRotation(fixed);
}

void CPhysicsBody2DNode::SetGravityScaler(float scale)
{
    // Non-finite scales are ignored without a message, keeping the old value.
    if (!Physics::IsFinite(scale))
        return;
    m_GravityScaler = scale;
    if (m_Body)
        m_Body->SetGravityScale(scale);
}

void CPhysicsBody2DNode::SetAngularVelocity(float velocity)
{
    if (!Physics::IsFinite(velocity))
        return;
    m_AngularVelocity = velocity;
    if (m_Body)
        m_Body->SetAngularVelocity(velocity);
}

void CPhysicsBody2DNode::SetLinearVelocity(const Vector2& velocity)
{
    if (!Physics::IsFinite(velocity))
        return;
    m_LinearVelocity = velocity;
    if (m_Body)
        m_Body->SetLinearVelocity(Physics::ToB2(velocity));
}

// ---------------------------------------------------------------------------------------------------
// Reads

float CPhysicsBody2DNode::GetAngularVelocity()
{
    // Refreshes the cached value from a live body, so the cache also holds the last value after
    // the body is gone.
    if (m_Body)
        m_AngularVelocity = m_Body->GetAngularVelocity();
    return m_AngularVelocity;
}

const Vector2& CPhysicsBody2DNode::GetLinearVelocity()
{
    if (m_Body)
        m_LinearVelocity = Physics::ToVector2(m_Body->GetLinearVelocity());
    return m_LinearVelocity;
}

Vector2 CPhysicsBody2DNode::GetWorldCenter() const
{
    if (m_Body)
        return Physics::ToVector2(m_Body->GetWorldCenter());
    // Without a body this is the node's placement origin.
    return GetWorldPoint(Vector2());
}

float CPhysicsBody2DNode::GetMass() const
{
    // No body means mass 0.
    return m_Body ? m_Body->GetMass() : 0.0f;
}

Vector2 CPhysicsBody2DNode::GetWorldPoint(const Vector2& local) const
{
    if (m_Body)
        return Physics::ToVector2(m_Body->GetWorldPoint(Physics::ToB2(local)));
    // Without a body the node's own placement stands in for it.
    CTransform* transform = GetNearestTransform();
    if (!transform)
        return local;
    // The node's placement position and z rotation stand in for the body's transform.
    b2Transform xf(b2Vec2(transform->GetPosition().x, transform->GetPosition().y), b2Rot(TransformAngle()));
    return Physics::ToVector2(b2Mul(xf, Physics::ToB2(local)));
}

Vector2 CPhysicsBody2DNode::GetLocalPoint(const Vector2& world) const
{
    if (m_Body)
        return Physics::ToVector2(m_Body->GetLocalPoint(Physics::ToB2(world)));
    CTransform* transform = GetNearestTransform();
    if (!transform)
        return world;
    b2Transform xf(b2Vec2(transform->GetPosition().x, transform->GetPosition().y), b2Rot(TransformAngle()));
    return Physics::ToVector2(b2MulT(xf, Physics::ToB2(world)));
}

bool CPhysicsBody2DNode::IsStatic() const
{
    // A live body's own type wins over the stored setting, which may still be waiting in
    // m_TypeDirty.
    return m_Body ? m_Body->GetType() == b2_staticBody : m_BodyType == PBT_Static;
}

bool CPhysicsBody2DNode::IsDynamic() const
{
    return m_Body ? m_Body->GetType() == b2_dynamicBody : m_BodyType == PBT_Dynamic;
}

// ---------------------------------------------------------------------------------------------------
// Forces

void CPhysicsBody2DNode::ApplyTorque(float torque)
{
    if (m_Body && Physics::IsFinite(torque))
        m_Body->ApplyTorque(torque, true);
}

void CPhysicsBody2DNode::ApplyForce(const Vector2& force, const Vector2& point)
{
    if (m_Body && Physics::IsFinite(force) && Physics::IsFinite(point))
        m_Body->ApplyForce(Physics::ToB2(force), Physics::ToB2(point), true);
}

void CPhysicsBody2DNode::ApplyForceToCenter(const Vector2& force)
{
    if (m_Body && Physics::IsFinite(force))
        m_Body->ApplyForceToCenter(Physics::ToB2(force), true);
}

void CPhysicsBody2DNode::ApplyImpulse(const Vector2& impulse, const Vector2& point)
{
    if (m_Body && Physics::IsFinite(impulse) && Physics::IsFinite(point))
        m_Body->ApplyLinearImpulse(Physics::ToB2(impulse), Physics::ToB2(point), true);
}

void CPhysicsBody2DNode::ApplyImpulseToCenter(const Vector2& impulse)
{
    if (m_Body && Physics::IsFinite(impulse))
        m_Body->ApplyLinearImpulseToCenter(Physics::ToB2(impulse), true);
}

// ---------------------------------------------------------------------------------------------------
// Shapes and contacts

b2Fixture* CPhysicsBody2DNode::GetShapeFixture(unsigned index) const
{
    // Null when there is no body, the index is past the list, or that shape made no fixture.
    return m_Body && index < m_ShapeFixtures.size() ? m_ShapeFixtures[index] : nullptr;
}

void CPhysicsBody2DNode::SetSensorForShape(unsigned index, bool on)
{
    b2Fixture* fixture = GetShapeFixture(index);
    VESK_CHECK(fixture, "Body '%s' has no fixture for shape %u", GetName().c_str(), index);
    fixture->SetSensor(on);
}

void CPhysicsBody2DNode::EnableCollisionForShape(unsigned index, bool on)
{
    VESK_CHECK(index < m_Shapes.size() && m_Shapes[index], "Body '%s' has no shape %u", GetName().c_str(), index);
    // A fixture's user data holds this node while collision is on and 0 while it is off.
    m_Shapes[index]->SetCollisionNode(this);
    if (b2Fixture* fixture = GetShapeFixture(index))
        fixture->GetUserData().pointer = on ? reinterpret_cast<uintptr_t>(this) : 0;
}

// Only touching contacts count; the first fixture found whose group index differs from groupIndex
// is kept in m_CollidedFixture and true is returned; with groupIndex 0, fixtures in group 0 are
// passed over.
bool CPhysicsBody2DNode::IsShapeCollided(unsigned index, short groupIndex)
{
    m_CollidedFixture = nullptr;
    b2Fixture* fixture = GetShapeFixture(index);
    if (!fixture)
        return false;
    for (b2ContactEdge* edge = m_Body->GetContactList(); edge; edge = edge->next)
    {
        b2Contact* contact = edge->contact;
        if (!contact->IsTouching())
            continue;
        // The body's contact list also holds contacts of its other fixtures; other stays null for
        // those.
        b2Fixture* other = contact->GetFixtureA() == fixture   ? contact->GetFixtureB()
                           : contact->GetFixtureB() == fixture ? contact->GetFixtureA()
                                                               : nullptr;
        if (other && other->GetFilterData().groupIndex != groupIndex)
        {
            m_CollidedFixture = other;
            return true;
        }
    }
    return false;
}

CPhysicsBody2DNode::CollisionSignal* CPhysicsBody2DNode::GetCollisionListener()
{
    // The listener is made on first request; until then begin and end contacts emit nothing.
    if (!m_CollisionListener)
        m_CollisionListener = new CollisionSignal;
    return m_CollisionListener;
}

void CPhysicsBody2DNode::OnBeginContact(b2Contact* contact)
{
    if (m_CollisionListener)
        m_CollisionListener->Emit(true, contact);
}

void CPhysicsBody2DNode::OnEndContact(b2Contact* contact)
{
    if (m_CollisionListener)
        m_CollisionListener->Emit(false, contact);
}

// ---------------------------------------------------------------------------------------------------
// Joints

void CPhysicsBody2DNode::RegisterJoint(CPhysicsJoint2DNode* joint)
{
    // Duplicates are not checked; UnregisterJoint removes only the first match.
    if (joint)
        m_Joints.push_back(joint);
}

void CPhysicsBody2DNode::UnregisterJoint(CPhysicsJoint2DNode* joint)
{
    auto found = std::find(m_Joints.begin(), m_Joints.end(), joint);
    if (found != m_Joints.end())
        m_Joints.erase(found);
}

// ---------------------------------------------------------------------------------------------------
// Helpers

CTransform* CPhysicsBody2DNode::PlacementTransform()
{
    return GetTransform() ? GetTransform() : CreateTransform();
}

void CPhysicsBody2DNode::RefreshWorldMatrix(CTransform* transform)
{
    std::vector<CTransform*> chain;
    // The walk stops after 256 links, so a looped parent chain cannot hang it.
    for (CTransform* t = transform; t && chain.size() < 256; t = t->GetTransformParent())
        chain.push_back(t);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->Update();
}

float CPhysicsBody2DNode::TransformAngle() const
{
    CTransform* transform = GetNearestTransform();
    float degrees = transform ? transform->GetRotation().z : 0.0f;
    // A non-finite rotation gives angle 0.
    return Physics::IsFinite(degrees) ? degrees * Physics::DegToRad : 0.0f;
}

bool CPhysicsBody2DNode::WorldLocked() const
{
    // Without a body nothing is locked, so a body that is not yet built never defers a change.
    return m_Body && m_Body->GetWorld()->IsLocked();
}
