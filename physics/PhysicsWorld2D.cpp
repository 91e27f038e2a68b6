/*
 * Owns one Box2D world, with its static ground body, a combined contact and destruction listener,
 * and the spring and shrink joint lists. Each OnTick applies the joint strengths, steps the world,
 * then flushes destructions. Destructions requested while Box2D is locked inside a step are queued
 * until that flush. Queries map fixtures back to body nodes through the body's user data. A static
 * list of live worlds lets code holding only a b2World find its owner.
 */
#include "physics/PhysicsWorld2D.h"

#include "physics/PhysicsBlob2DNode.h"
#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsJoint2DNode.h"

#include <box2d/box2d.h>

#include <algorithm>

VESK_IMPLEMENT_CLASS(CPhysicsWorld2D, 0)

namespace
{
// Usually one; a lookup from a Box2D world back to its owner for nodes that only hold Box2D pointers.
std::vector<CPhysicsWorld2D*> s_LiveWorlds;

// Box2D 2.4 hands user data out through non-const accessors only.
CObject* OwnerOf(const b2Body* body)
{
    // Body user data holds the owning CObject. It is zeroed for bodies queued by DestroyBody, so
    // they resolve to null.
    return reinterpret_cast<CObject*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

// Fixture user data is the shape's collision node, written in CPhysicsShape2D::BuildShape.
CPhysicsBody2DNode* ContactNodeOf(b2Fixture* fixture)
{
    return reinterpret_cast<CPhysicsBody2DNode*>(fixture->GetUserData().pointer);
}

CPhysicsJoint2DNode* JointNodeOf(b2Joint* joint)
{
    // DestroyJoint zeroes this pointer, so a joint destroyed on request resolves to no node.
    return reinterpret_cast<CPhysicsJoint2DNode*>(joint->GetUserData().pointer);
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Box2D callbacks

// Contacts go to the body nodes of both fixtures; joints that Box2D destroys with their body are
// forgotten by their nodes and by the allow-shrink list.
class CPhysicsWorld2D::CListener : public b2ContactListener, public b2DestructionListener
{
public:
    // One instance serves as both contact and destruction listener, as set up in Initialize.
    explicit CListener(CPhysicsWorld2D* owner) : m_Owner(owner) {}

    void BeginContact(b2Contact* contact) override
    {
        // Each fixture's node is read only when its turn comes: the first handler may detach the other.
        if (CPhysicsBody2DNode* node = ContactNodeOf(contact->GetFixtureA()))
            node->OnBeginContact(contact);
        if (CPhysicsBody2DNode* node = ContactNodeOf(contact->GetFixtureB()))
            node->OnBeginContact(contact);
    }

    void EndContact(b2Contact* contact) override
    {
        if (CPhysicsBody2DNode* node = ContactNodeOf(contact->GetFixtureA()))
            node->OnEndContact(contact);
        if (CPhysicsBody2DNode* node = ContactNodeOf(contact->GetFixtureB()))
            node->OnEndContact(contact);
    }

    // Box2D calls this for joints it destroys along with a body. Dropping them from both lists
    // keeps Apply off freed joints.
    void SayGoodbye(b2Joint* joint) override
    {
        m_Owner->m_Springs.Remove(joint);
        m_Owner->m_Shrinking.Remove(joint);
        if (CPhysicsJoint2DNode* node = JointNodeOf(joint))
            node->OnBox2DJointLost(joint);
    }

    // Fixtures need no bookkeeping when they go.
    void SayGoodbye(b2Fixture* fixture) override {}

private:
    CPhysicsWorld2D* m_Owner;
};

// ---------------------------------------------------------------------------------------------------

CPhysicsWorld2D::CPhysicsWorld2D()
{
    s_LiveWorlds.push_back(this);
}

CPhysicsWorld2D::~CPhysicsWorld2D()
{
    // Erase-remove drops every entry for this world.
    s_LiveWorlds.erase(std::remove(s_LiveWorlds.begin(), s_LiveWorlds.end(), this), s_LiveWorlds.end());
}

void CPhysicsWorld2D::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Gravity, IProperty::PF_Editable);
    VESK_PROPERTY(builder, AABBMin, IProperty::PF_Editable);
    VESK_PROPERTY(builder, AABBMax, IProperty::PF_Editable);
}

// Calling it again once a world exists does nothing. Non-finite gravity is replaced and written
// back, so the property shows the value in use.
void CPhysicsWorld2D::Initialize()
{
    if (m_World)
        return;
    if (!Physics::IsFinite(m_Gravity))
    {
        Physics::LogPhysics("CPhysicsWorld2D: gravity is not a number, (0, -9.8) is used");
        m_Gravity = Vector2(0.0f, -9.8f);
    }
    m_World = new b2World(Physics::ToB2(m_Gravity));
    m_World->SetAllowSleeping(true);
    m_World->SetAutoClearForces(true);

    // A default body definition is static. The node wrapping it lets joints and queries treat the
    // ground like any other body node.
    b2BodyDef groundDef;
    b2Body* groundBody = m_World->CreateBody(&groundDef);
    m_Ground = CObject::CreateObject<CPhysicsBody2DNode>();
    m_Ground->m_Name = CName("PhysGroundBody");
    m_Ground->m_BodyType = PBT_Static;
    m_Ground->AdoptBody(groundBody);

    m_ContactListener = new CListener(this);
    m_World->SetContactListener(m_ContactListener);
    m_World->SetDestructionListener(m_ContactListener);

    // The shapes, joints, bounding boxes and centres of mass are all drawn.
    m_DebugDraw.SetFlags(b2Draw::e_shapeBit | b2Draw::e_jointBit | b2Draw::e_aabbBit | b2Draw::e_centerOfMassBit);
    m_World->SetDebugDraw(&m_DebugDraw);
}

// Nothing happens when called from inside a Box2D callback, where the world is locked.
void CPhysicsWorld2D::OnTick(float dt)
{
    if (!m_World || m_World->IsLocked())
        return;
    // A zero step (a paused frame that still ticks), a hitch or nonsense repeats the previous step.
    float step = (dt > 0.0f && dt <= MaxStep) ? dt : m_LastStep;
    // Strengths first: the shrink rule only touches joints that are soft now.
    m_Springs.Apply();
    m_Shrinking.Apply();
    m_World->Step(step, VelocityIterations, PositionIterations);
    m_LastStep = step;
    // Destructions requested from contact callbacks during the step run here, now that the world
    // is unlocked.
    FlushDeferred();
}

// Draws the world for debugging, first letting the renderer begin a frame when one is set.
void CPhysicsWorld2D::DebugDraw()
{
    if (!m_World || m_World->IsLocked())
        return;
    if (IPhysicsDebugRenderer* renderer = Box2DDebugDraw::GetRenderer())
        renderer->BeginDebugDraw();
    // A step of zero time moves no body but still runs Box2D's collision pass. Contact callbacks
    // may therefore fire and queue destructions, which are flushed before drawing.
    m_World->Step(0.0f, VelocityIterations, PositionIterations);
    FlushDeferred();
    m_World->DebugDraw();
}

// Order matters here. The ground is forgotten by joint nodes before it is released. Queued
// destructions are flushed and nodes told to drop their Box2D pointers before the world is
// deleted. The listener is deleted only after the world that calls it.
void CPhysicsWorld2D::OnRelease()
{
    if (m_Ground)
    {
        // Joints that fell back on the ground keep no pointer to it.
        CPhysicsJoint2DNode::ForgetBodyEverywhere(m_Ground);
        m_Ground->Release();
        m_Ground = nullptr;
    }
    if (m_World)
    {
        FlushDeferred();
        DetachNodes();
        // Deleting the world frees every body and joint still in it.
        delete m_World;
        m_World = nullptr;
    }
    m_Springs.Clear();
    m_Shrinking.Clear();
    delete m_ContactListener;
    m_ContactListener = nullptr;
    CPhysicsWorld::OnRelease();
}

// Non-finite gravity is ignored here, and the world keeps its previous gravity.
void CPhysicsWorld2D::OnPropertyPostChange(IProperty* property)
{
    CPhysicsWorld::OnPropertyPostChange(property);
    // "Gravity" itself or one of its components ("Gravity.y"): the world simply takes the current value.
    if (m_World && Physics::IsFinite(m_Gravity))
        m_World->SetGravity(Physics::ToB2(m_Gravity));
}

// Reports false when no world has been made.
bool CPhysicsWorld2D::IsLocked() const
{
    return m_World && m_World->IsLocked();
}

// ---------------------------------------------------------------------------------------------------
// Queries

CPhysicsBody2DNode* CPhysicsWorld2D::HitTest(const Vector2& point) const
{
    // Returns the node of a dynamic body whose fixture contains the point. Non-finite points and
    // missing worlds give null.
    if (!m_World || !Physics::IsFinite(point))
        return nullptr;
    struct Query : b2QueryCallback
    {
        b2Vec2 point;
        CPhysicsBody2DNode* found = nullptr;
        bool ReportFixture(b2Fixture* fixture) override
        {
            const b2Body* body = fixture->GetBody();
            if (body->GetType() != b2_dynamicBody || !fixture->TestPoint(point))
                return true;
            found = GetBodyNode(body);
            // Returning false stops the query at the first dynamic fixture that has a body node.
            // Other owners let the search go on.
            return found == nullptr;
        }
    } query;
    query.point = Physics::ToB2(point);
    b2AABB box;
    // Example: point (2, 3) queries the box from (1.999, 2.999) to (2.001, 3.001).
    box.lowerBound = query.point - b2Vec2(0.001f, 0.001f);
    box.upperBound = query.point + b2Vec2(0.001f, 0.001f);
    m_World->QueryAABB(&query, box);
    return query.found;
}

// Appends every crossing that belongs to a body node, sensors included, in the order Box2D reports
// them rather than by distance. Returns how many were added.
unsigned CPhysicsWorld2D::RayCast(const Vector2& from, const Vector2& to, std::vector<RayCastHitData>& hits) const
{
    // Box2D asserts on a segment of no length.
    if (!m_World || !Physics::IsFinite(from) || !Physics::IsFinite(to) || from.DistanceSquared(to) <= 0.0f)
        return 0;
    struct Cast : b2RayCastCallback
    {
        std::vector<RayCastHitData>* hits;
        unsigned count = 0;
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
        {
            if (CPhysicsBody2DNode* node = GetBodyNode(fixture->GetBody()))
            {
                hits->push_back({Physics::ToVector2(point), Physics::ToVector2(normal), fraction, node});
                ++count;
            }
            // A return of 1 keeps the full segment, so every fixture along it is reported.
            return 1.0f;
        }
    } cast;
    cast.hits = &hits;
    m_World->RayCast(&cast, Physics::ToB2(from), Physics::ToB2(to));
    return cast.count;
}

// Finds the closest crossing, skipping sensors unless asked for them.
bool CPhysicsWorld2D::RayCastNearest(const Vector2& from, const Vector2& to, RayCastHitData& hit, bool sensors) const
{
    if (!m_World || !Physics::IsFinite(from) || !Physics::IsFinite(to) || from.DistanceSquared(to) <= 0.0f)
        return false;
    struct Cast : b2RayCastCallback
    {
        RayCastHitData* hit;
        bool sensors;
        bool found = false;
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
        {
            CPhysicsBody2DNode* node = GetBodyNode(fixture->GetBody());
            if (!node || (fixture->IsSensor() && !sensors))
                return -1.0f; // ignore this fixture and go on
            *hit = {Physics::ToVector2(point), Physics::ToVector2(normal), fraction, node};
            found = true;
            // Clipping the ray to this fraction means later reports are nearer. Example: crossings
            // at 0.7 and then 0.4 leave the hit at 0.4, and one at 0.9 is no longer reported.
            return fraction; // only nearer crossings from here on
        }
    } cast;
    cast.hit = &hit;
    cast.sensors = sensors;
    m_World->RayCast(&cast, Physics::ToB2(from), Physics::ToB2(to));
    return cast.found;
}

// Appends each body node whose fixtures' bounding boxes overlap the box, with the corners given in
// any order. Returns how many were added.
unsigned CPhysicsWorld2D::QueryAABB(const Vector2& cornerA, const Vector2& cornerB,
                                    std::vector<CPhysicsBody2DNode*>& out) const
{
    if (!m_World || !Physics::IsFinite(cornerA) || !Physics::IsFinite(cornerB))
        return 0;
    struct Query : b2QueryCallback
    {
        std::vector<CPhysicsBody2DNode*>* out;
        size_t first;
        bool ReportFixture(b2Fixture* fixture) override
        {
            CPhysicsBody2DNode* node = GetBodyNode(fixture->GetBody());
            // Duplicates are checked only among entries this call appended, since a body with
            // several fixtures is reported once per fixture.
            if (node && std::find(out->begin() + long(first), out->end(), node) == out->end())
                out->push_back(node);
            return true;
        }
    } query;
    query.out = &out;
    query.first = out.size();
    b2AABB box;
    box.lowerBound.Set(std::min(cornerA.x, cornerB.x), std::min(cornerA.y, cornerB.y));
    // Example: corners (3, 1) and (1, 4) give lower (1, 1) and upper (3, 4).
    box.upperBound.Set(std::max(cornerA.x, cornerB.x), std::max(cornerA.y, cornerB.y));
    m_World->QueryAABB(&query, box);
    return unsigned(out.size() - query.first);
}

// ---------------------------------------------------------------------------------------------------
// Bodies and joints

void CPhysicsWorld2D::DestroyBody(b2Body* body)
{
    // Destroys the body at once when the world is unlocked. Inside a step it is queued instead.
    if (!m_World || !body)
        return;
    if (!m_World->IsLocked())
    {
        m_World->DestroyBody(body);
        return;
    }
    // Nothing may reach the body's owner any more: contacts of this step skip it, and it goes after the step.
    body->GetUserData().pointer = 0;
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
        fixture->GetUserData().pointer = 0;
    if (std::find(m_DeferredBodies.begin(), m_DeferredBodies.end(), body) == m_DeferredBodies.end())
        m_DeferredBodies.push_back(body);
}

void CPhysicsWorld2D::DestroyJoint(b2Joint* joint)
{
    if (!m_World || !joint)
        return;
    // In both paths the joint leaves the lists and loses its node pointer. The destruction
    // listener then finds no node if Box2D later removes it together with a body.
    m_Springs.Remove(joint);
    m_Shrinking.Remove(joint);
    joint->GetUserData().pointer = 0;
    if (!m_World->IsLocked())
        m_World->DestroyJoint(joint);
    else if (std::find(m_DeferredJoints.begin(), m_DeferredJoints.end(), joint) == m_DeferredJoints.end())
        m_DeferredJoints.push_back(joint);
}

// Swapping into locals leaves the member queues empty before any destruction runs.
void CPhysicsWorld2D::FlushDeferred()
{
    // Joints first: destroying a body takes its joints with it.
    std::vector<b2Joint*> joints;
    joints.swap(m_DeferredJoints);
    // The search through the world's joint list keeps a joint from being destroyed twice. It costs
    // one scan of all joints per queued joint.
    for (b2Joint* joint : joints)
    {
        // A joint already gone with a deferred body is not in the world's list any more.
        for (b2Joint* live = m_World->GetJointList(); live; live = live->GetNext())
            if (live == joint)
            {
                m_World->DestroyJoint(joint);
                break;
            }
    }
    std::vector<b2Body*> bodies;
    bodies.swap(m_DeferredBodies);
    for (b2Body* body : bodies)
        m_World->DestroyBody(body);
}

// Tells nodes their Box2D objects are going, joints before bodies. Body owners may be body nodes
// or blob nodes, and any other owner is skipped.
void CPhysicsWorld2D::DetachNodes()
{
    for (b2Joint* joint = m_World->GetJointList(); joint; joint = joint->GetNext())
        if (CPhysicsJoint2DNode* node = JointNodeOf(joint))
            node->OnBox2DJointLost(joint);
    for (b2Body* body = m_World->GetBodyList(); body; body = body->GetNext())
    {
        CObject* owner = OwnerOf(body);
        if (auto* node = Cast<CPhysicsBody2DNode>(owner))
            node->OnBox2DBodyLost(body);
        else if (auto* blob = Cast<CPhysicsBlob2DNode>(owner))
            blob->OnBox2DWorldLost();
    }
}

void CPhysicsWorld2D::SetSpringJoint(b2Joint* joint, float frequencyHz, float dampingRatio)
{
    if (!joint)
        return;
    // Stored and applied before each step in OnTick. A null joint is ignored.
    m_Springs.Set(joint, frequencyHz, dampingRatio);
}

void CPhysicsWorld2D::SetShrinkingJoint(b2DistanceJoint* joint, bool allowShrink, float restLength)
{
    if (!joint)
        return;
    // A shrinking joint is handled by m_Shrinking.Apply on every tick.
    if (allowShrink)
        m_Shrinking.Set(joint, restLength);
    else
    {
        // Example: turning shrinking off with restLength 0 sets a soft distance joint's length to
        // b2_linearSlop.
        m_Shrinking.Remove(joint);
        // Back to the plain spring at its rest length.
        if (Physics::IsSoftDistanceJoint(joint))
            joint->SetLength(std::max(restLength, b2_linearSlop));
    }
}

// A null world matches nothing, even a live world that has not been initialised.
CPhysicsWorld2D* CPhysicsWorld2D::FromB2World(const b2World* world)
{
    for (CPhysicsWorld2D* live : s_LiveWorlds)
        if (live->m_World == world && world)
            return live;
    return nullptr;
}

// Returns null for a null body, for a body queued for destruction, or for an owner that is no body
// node.
CPhysicsBody2DNode* CPhysicsWorld2D::GetBodyNode(const b2Body* body)
{
    return body ? Cast<CPhysicsBody2DNode>(OwnerOf(body)) : nullptr;
}
