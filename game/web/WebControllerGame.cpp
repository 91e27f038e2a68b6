/*
 * Adds the level's game rules to the web controller. Dragging a piece past ArmDistance arms a
 * throw, raycasts show the aim, and on let go a dynamic copy of the piece is launched while the
 * piece itself becomes a knot. OnTick follows that copy through UpdateFlight. OnFlyingContact ends
 * the flight by feeding an animal, handing the copy to a web object it hits, or shattering a
 * stone, and it counts wall bounces; a lost copy fades out. m_Flying, m_Finished and the shared
 * GGameData counters tie these steps together: StoreUndoSnapshot saves them before each throw and
 * Undo restores them, while the animal helpers play reactions through action queues.
 */
#include "game/web/WebControllerGame.h"

#include "core/Check.h"
#include "core/RandomGenerator.h"
#include "core/math/MathUtils.h"
#include "drawables/MotionSpriteNode.h"
#include "drawables/SpriteNode.h"
#include "game/progress/GameData.h"
#include "game/web/WebClasses_internal.h"
#include "game/web/WebEater.h"
#include "game/web/WebLink.h"
#include "game/web/WebObject.h"
#include "game/web/WebScoring.h"
#include "drawables/MotionBlurNode.h"
#include "gui/TextNode.h"
#include "logic/ActionManager.h"
#include "logic/ActionNode.h"
#include "logic/ActionTargets.h"
#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsShape2DCircle.h"
#include "physics/PhysicsWorld2D.h"
#include "render/Camera.h"
#include "render/GfxDriver.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"
#include "scene/Game.h"
#include "scene/WorldServices.h"
#include "scene/World.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

VESK_IMPLEMENT_CLASS(CGOWebControllerGame, CClass::CF_Placeable)

namespace
{
// Degrees per radian, 180/π.
constexpr float RadToDeg = 57.29577951308232f;
// Timer id passed to AddTimer and checked in OnTimer.
constexpr unsigned short BonusEndTimer = 1;

// Angle of a direction in degrees with up as 0: (0, 1) gives 0, (1, 0) gives -90 and (-1, 0) gives
// 90.
float AimAngle(const Vector2& direction)
{
    return std::atan2(direction.y, direction.x) * RadToDeg - 90.0f;
}

// The Box2D user data holds the CObject of the body node, and the level object is that node's
// parent. A body whose user data is not a CPhysicsBody2DNode yields null.
CNode* OwnerOf(b2Body* body)
{
    if (!body)
        return nullptr;
    auto* node = reinterpret_cast<CObject*>(body->GetUserData().pointer);
    auto* bodyNode = Cast<CPhysicsBody2DNode>(node);
    return bodyNode ? bodyNode->GetParent() : nullptr;
}

CNode* FindLevelNode(const char* name)
{
    // Searches from the world root; null without a world.
    CNode* root = GWorld ? GWorld->GetRootNode() : nullptr;
    return root ? root->FindChildByCName(CName(name), true) : nullptr;
}

// The aim nodes are placed and turned every frame; a node authored without a transform gets one.
CTransform* PlacementOf(CNode* node)
{
    return node->GetTransform() ? node->GetTransform() : node->CreateTransform();
}

bool IsEaterNode(CNode* node)
{
    // Either form counts: the IWebEater interface or a class registered as CGOEater.
    return dynamic_cast<IWebEater*>(node) || IsOfWebClass(node, "CGOEater");
}

// The nearest fixture along a ray, skipping the copy's own body, what the copy flies through (knots,
// nails, multipliers and changers) and sensors other than animals' mouths.
class CAimRay : public b2RayCastCallback
{
public:
    explicit CAimRay(const b2Body* ignored) : m_Ignored(ignored) {}

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        // Returning -1 makes Box2D ignore the fixture and go on. Returning the fraction clips the
        // ray there, so later reports are only nearer ones and the last stored hit is the closest.
        if (fixture->GetBody() == m_Ignored)
            return -1.0f;
        CNode* owner = OwnerOf(fixture->GetBody());
        if (fixture->IsSensor() && !IsEaterNode(owner))
            return -1.0f;
        if (auto* object = Cast<CGOWebObject>(owner); object && object->IsKnotOrNail())
            return -1.0f;
        if (IsOfWebClass(owner, "CGOWebObjectMultiplier") || IsOfWebClass(owner, "CGOWebObjectChanger"))
            return -1.0f;
        m_Hit = true;
        m_Normal = normal;
        m_Fraction = fraction;
        m_Owner = owner;
        return fraction;
    }

    const b2Body* m_Ignored;
    bool m_Hit = false;
    b2Vec2 m_Normal;
    float m_Fraction = 1.0f;
    CNode* m_Owner = nullptr;
};
}

CGOWebControllerGame::CGOWebControllerGame() = default;

void CGOWebControllerGame::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, TimeOut, IProperty::PF_Editable);
}

// ---------------------------------------------------------------------------------------------------
// Node

void CGOWebControllerGame::OnPostLoad()
{
    // Runs the base first: CollectLevel there resets m_FoodRequired to 0, and the eaters' amounts
    // are added below.
    CGOWebController::OnPostLoad();
    // The countdown restarts from TimeOut at each load.
    m_RemainingTime = m_TimeOut;
    PlaceCamera();
    // The aim help shows only while a throw is armed.
    ShowAimNodes(false, false, false);
    m_Eaters.clear();
    // Only eaters among the parent's direct children take part, and each adds its starting amount
    // to the food the level requires.
    if (CNode* parent = GetParent())
        for (CNode* node = parent->GetChildren(); node; node = node->GetNextSibling())
            if (auto* eater = dynamic_cast<IWebEater*>(node); eater && !node->IsMarkedToDestroy())
            {
                m_Eaters.push_back(eater);
                if (GGameData)
                    GGameData->m_FoodRequired += eater->GetStartAmount();
            }
    // The arrow is made once and kept across reloads. It is not saved, sits 10 layers above the
    // controller at 40% opacity, and is shown only while a throw is armed.
    if (!m_Arrow)
    {
        m_Arrow = CObject::CreateObject<CSpriteNode>();
        m_Arrow->m_Name = CName("Arrow");
        m_Arrow->SetFlag(NF_NotSaveable);
        m_Arrow->CreateTransform();
        m_Arrow->m_Size = Vector2(0.5f, 0.5f);
        m_Arrow->m_AnchorPoint = Vector2(0.49f, 0.49f);
        m_Arrow->m_Texture = "arrow";
        m_Arrow->m_Layer = static_cast<short>(m_Layer + 10);
        m_Arrow->SetColor(Color(1.0f, 1.0f, 1.0f, 0.4f));
        m_Arrow->m_RenderPasses = m_RenderPasses;
        AddChild(m_Arrow);
        m_Arrow->Show(false);
    }
}

void CGOWebControllerGame::PlaceCamera()
{
    auto* camera = GWorld ? Cast<CCamera>(GWorld->GetDefaultCamera()) : nullptr;
    if (!camera)
        return;
    // Desktop screens are never small, so the camera keeps its full distance.
    camera->SetRotation(0.0f, 0.0f);
    camera->SetPosition(Vector3(CameraX, 0.0f, CameraDistance));
}

void CGOWebControllerGame::OnRelease()
{
    // The copies we threw are our children and go later in this release pass; their bodies report the
    // contacts Box2D ends on the way out, which must not reach us then.
    for (CNode* child = GetChildren(); child; child = child->GetNextSibling())
        if (Cast<CGOWebObject>(child))
            if (auto* body = Cast<CPhysicsBody2DNode>(child->GetChildren()))
                body->GetCollisionListener()->DisconnectAll(this);
    m_Flying = nullptr;
    m_Arrow = nullptr;
    CGOWebController::OnRelease();
}

void CGOWebControllerGame::OnTick(float dt)
{
    // The base tick runs first, so the rebuild, the rope quads and the motion step all happen
    // before the game rules read positions.
    CGOWebController::OnTick(dt);
    // Presses are refused while a copy flies or the level is over; a drag that is already running
    // goes on.
    m_InputBlocked = m_Flying != nullptr || m_Finished;
    UpdateAimLine();
    // The countdown runs only with a positive TimeOut, only after the first grab has set
    // m_LastGrabbedKind, and only while time is left, so crossing zero happens once.
    if (m_TimeOut > 0.0f && !!m_LastGrabbedKind && m_RemainingTime > 0.0f)
    {
        m_RemainingTime -= dt;
        if (m_RemainingTime < 0.0f)
        {
            m_RemainingTime = 0.0f;
            // Only the first ending schedules the bonus-end message and plays the fanfare.
            if (!m_Finished)
            {
                // A copy in the air gets time to land before the level ends.
                AddTimer(BonusEndTimer, m_Flying ? 2.0f : 1.0f, -1.0f);
                ActionAudio().PlaySound("fanfare", -1.0f);
            }
            m_Finished = true;
        }
    }
    // Nothing is checked once the level is finished. Otherwise the flight is followed, and only
    // with no copy in the air do the animals react to the last throw and the stuck check run.
    if (!m_Finished)
    {
        if (m_Flying)
            UpdateFlight(dt);
        else
        {
            AnimalsAfterThrow();
            CheckStuck(dt);
        }
    }
    // A level that ends mid-drag drops the piece. With m_Finished set, OnLetGo treats the drag as
    // unarmed and throws nothing.
    if (m_Finished && m_Dragged)
    {
        if (m_Arrow)
            m_Arrow->Show(false);
        OnLetGo();
    }
}

void CGOWebControllerGame::ForgetWebObject(CGOWebObject* object)
{
    // Ends the flight first, so m_Flying is null before the base removes the object from the
    // lists.
    if (m_Flying == object)
        EndFlight();
    CGOWebController::ForgetWebObject(object);
}

int CGOWebControllerGame::ThrowableFoodLeft() const
{
    int sum = 0;
    if (CNode* parent = GetParent())
        for (CNode* node = parent->GetChildren(); node; node = node->GetNextSibling())
            if (auto* object = Cast<CGOWebObject>(node); object && !object->IsMarkedToDestroy() &&
                                                       object->HasWBFlag(WBF_IsMergeable) &&
                                                       object->HasWBFlag(WBF_IsThrowable))
                sum += object->GetAmount();
    return sum;
}

void CGOWebControllerGame::CheckStuck(float dt)
{
    // Checked once each StuckCheckPeriod, not every tick.
    m_StuckTimer -= dt;
    if (m_StuckTimer > 0.0f)
        return;
    m_StuckTimer = StuckCheckPeriod;
    // With no throwable food left, the level fails and the hungry animals cry; bonus levels are
    // not failed here.
    if (ThrowableFoodLeft() == 0 && !(GGameData && GGameData->m_BonusLevel))
    {
        m_Finished = true;
        m_Failed = true;
        AnimalsCry();
    }
}

void CGOWebControllerGame::UpdateFlight(float dt)
{
    CPhysicsBody2DNode* body = m_Flying->GetBody();
    if (!body || m_Flying->IsMarkedToDestroy())
    {
        EndFlight();
        return;
    }
    const Vector2 velocity = body->GetLinearVelocity();
    // The sprite turns toward the flight direction by min(1, 20·dt) of the gap each tick; a copy
    // with no speed keeps its angle.
    if (CNode* sprite = body->GetChildren(); sprite && sprite->GetTransform() && velocity.LengthSquared() > 0.0f)
    {
        Vector3 rotation = sprite->GetTransform()->GetRotation();
        const float diff = MathUtils::DistanceBetweenAngles(rotation.z, AimAngle(velocity));
        rotation.z += diff * std::min(1.0f, dt * 20.0f);
        sprite->GetTransform()->SetRotation(rotation);
    }
    // A copy flying longer than FlightLimit seconds, or leaving the view, is lost. The scoring
    // suppression is lifted, and the flight ends before the copy fades out, so m_Flying no longer
    // names it.
    if (GameTime() - m_ThrowTime > FlightLimit || IsOutOfView(m_Flying->GetBodyPosition()))
    {
        if (GGameData)
            GGameData->m_Counters.m_ScoringSuppressed = false;
        CGOWebObject* lost = m_Flying;
        EndFlight();
        lost->Remove(CGOWebObject::RE_FadeOut, nullptr);
    }
}

bool CGOWebControllerGame::IsOutOfView(const Vector3& position) const
{
    const CRenderPass* pass = RPASS_MAIN_3D ? RenderServices().GetRenderPass(RPASS_MAIN_3D) : nullptr;
    // Only a camera pass that has been laid out has a frustum (its visible rectangle is set with it);
    // without one the flight limit alone ends a lost throw.
    if (!pass || !pass->m_Camera || pass->m_VisibleMin.x > pass->m_VisibleMax.x)
        return false;
    return !pass->GetFrustum().IsPointVisible(position);
}

void CGOWebControllerGame::EndFlight()
{
    // Only forgets the copy; removing it is up to the caller.
    m_Flying = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Aim

CGOWebControllerGame::SAimHit CGOWebControllerGame::ComputeAim() const
{
    // An empty SAimHit with a zero direction comes back when nothing is held, the throw has no
    // speed or there is no physics world. UpdateAimLine reads that as nothing to draw.
    SAimHit aim;
    const float speed = m_ThrowVelocity.Length();
    auto* physics = GWorld ? Cast<CPhysicsWorld2D>(GWorld->GetPhysicsWorld()) : nullptr;
    if (!m_Dragged || speed <= 0.0f || !physics || !physics->GetWorld())
        return aim;
    aim.m_Direction = m_ThrowVelocity / speed;
    const Vector2 d = aim.m_Direction;
    // Three parallel rays are cast, the centre one and one AimSideOffset to each side, so the aim
    // also meets what the copy's edge would touch. The nearest hit of the three is kept.
    const Vector2 side(-d.y * AimSideOffset, d.x * AimSideOffset);
    // Rays start at the piece's rest position, not where it is dragged to.
    const Vector2 rest(m_Dragged->m_RestPosition.x, m_Dragged->m_RestPosition.y);
    // The held piece's own body goes to the callback, so the rays do not hit it.
    const b2Body* own = m_Dragged->GetBody() ? m_Dragged->GetBody()->GetBody() : nullptr;
    for (const Vector2& offset : {Vector2(), side, -side})
    {
        CAimRay ray(own);
        const Vector2 from = rest + offset;
        const Vector2 to = from + d * AimLength;
        physics->GetWorld()->RayCast(&ray, b2Vec2(from.x, from.y), b2Vec2(to.x, to.y));
        if (ray.m_Hit && (!aim.m_Hit || ray.m_Fraction < aim.m_Fraction))
        {
            aim.m_Hit = true;
            aim.m_Fraction = ray.m_Fraction;
            aim.m_Normal = Vector2(ray.m_Normal.x, ray.m_Normal.y);
            aim.m_Owner = ray.m_Owner;
        }
    }
    if (!aim.m_Hit)
        return aim;
    // The hit point is placed along the centre line at the kept fraction.
    aim.m_Point = rest + d * (AimLength * aim.m_Fraction);
    const float along = d.x * aim.m_Normal.x + d.y * aim.m_Normal.y;
    // Mirror reflection r = d − 2(d·n)n. Example: d = (1, 0) against a wall with normal (−1, 0)
    // gives d·n = −1 and r = (1, 0) − (2, 0) = (−1, 0).
    aim.m_Reflected = d - aim.m_Normal * (2.0f * along);
    // Only walls bounce: food, animals and enemies take the copy.
    aim.m_Bounces = !m_Dragged->HasWBFlag(WBF_IsDestroyable) && !Cast<CGOWebObject>(aim.m_Owner) &&
                    !IsEaterNode(aim.m_Owner) && !IsOfWebClass(aim.m_Owner, "CGOEnemy");
    return aim;
}

// ---------------------------------------------------------------------------------------------------
// Grab, drag, let go

void CGOWebControllerGame::OnGrab(CGOWebObject* object)
{
    // Nothing can be grabbed once the level is finished.
    if (m_Finished || !object)
        return;
    CGOWebController::OnGrab(object);
    // The tutorial's hints go away once the player has found the food, until the first throw.
    if (!GGameData || GGameData->m_Counters.m_Throws == 0)
        if (GActionManager)
        {
            if (CNode* tutorial = FindLevelNode("Tutorial"))
                GActionManager->FX_WaitFadeAndDie(tutorial, 0.0f, 0.75f);
            if (CNode* sketch = FindLevelNode("TutorialSketch"))
                GActionManager->FX_WaitFadeAndDie(sketch, 0.0f, 0.5f);
        }
    // The animals react before m_LastGrabbedKind is updated, so AnimalsOnGrab can tell a new kind
    // from a repeated one.
    AnimalsOnGrab(object->m_Kind);
    // FirstWOTouch goes out only on the first grab of the level, while m_LastGrabbedKind is still
    // empty. That first grab also starts the TimeOut countdown.
    if (!m_LastGrabbedKind && GGame)
        GGame->SendGlobalMessage("FirstWOTouch", 0);
    m_LastGrabbedKind = object->m_Kind;
    // The arrow is anchored at the rest position.
    if (m_Arrow && m_Arrow->GetTransform())
        m_Arrow->GetTransform()->SetPosition(object->m_RestPosition);
}

void CGOWebControllerGame::OnDrag()
{
    CGOWebObject* held = m_Dragged;
    // Pieces that cannot be thrown, and knots, are dragged without aiming.
    if (!held || !held->HasWBFlag(WBF_IsThrowable) || held->GetSpriteTexture() == "knot")
        return;
    const Vector3 body = held->GetBodyPosition();
    // The pull runs from the dragged body back to its rest position, so the throw goes opposite to
    // the drag. Its speed is the pull length times ThrowFactor.
    const Vector2 pull(held->m_RestPosition.x - body.x, held->m_RestPosition.y - body.y);
    const float length = pull.Length();
    m_ThrowVelocity = pull * ThrowFactor;
    const float angle = AimAngle(pull);
    if (m_Arrow && m_Arrow->GetTransform())
    {
        m_Arrow->GetTransform()->SetRotation(Vector3(0.0f, 0.0f, angle));
        // The arrow grows with the pull: a pull of 0.4 scales it to 0.6 along its length.
        m_Arrow->GetTransform()->SetScale(Vector3(1.0f, length * 1.5f, 1.0f));
    }
    const bool armed = length > ArmDistance;
    // When armed, the piece turns to the aim angle. Otherwise it turns back, using 0.01 because a
    // target of 0 means no turn.
    held->m_TargetRotation = armed ? angle : 0.01f;
    if (m_Arrow)
        m_Arrow->Show(armed);
    if (!armed)
        ShowAimNodes(false, false, false);
    else if (CNode* line = FindLevelNode("AimLine"))
        line->Show(AimHelpOffered());
}

// Aim help needs the option on and no bonus level, and then either a charge left or the level that
// teaches it.
bool CGOWebControllerGame::AimHelpOffered()
{
    if (!GGameData || !GGameData->m_AimHelp || GGameData->m_BonusLevel)
        return false;
    return GGameData->m_Counters.m_Beams > 0 || GGameData->m_CurrentLevelIndex == FreeAimLevelIndex;
}

void CGOWebControllerGame::ShowAimNodes(bool line, bool reflection, bool collider)
{
    // Each aim node is given a transform before it is shown or hidden.
    const std::pair<const char*, bool> nodes[] = {{"AimLine", line}, {"AimLineReflection", reflection}, {"AimCollider", collider}};
    for (const auto& [name, shown] : nodes)
        if (CNode* node = FindLevelNode(name))
        {
            // A sprite shown without a transform draws nothing until it is shown again.
            PlacementOf(node);
            node->Show(shown);
        }
}

void CGOWebControllerGame::UpdateAimLine()
{
    // This runs only while a piece is held and the aim line is shown; the arrow alone does not
    // bring the raycasts.
    CNode* line = m_Dragged ? FindLevelNode("AimLine") : nullptr;
    if (!line || !line->IsShown())
        return;
    CTransform* lineTransform = PlacementOf(line);
    const SAimHit aim = ComputeAim();
    // A zero direction means ComputeAim had nothing to aim with, and the nodes are left as they
    // are.
    if (aim.m_Direction.LengthSquared() == 0.0f)
        return;
    const float angle = AimAngle(aim.m_Direction);
    CNode* reflection = FindLevelNode("AimLineReflection");
    CNode* collider = FindLevelNode("AimCollider");
    // On a hit, the scale is 2·(AimLineStart/AimLength + fraction), so a hit a quarter of the way
    // along adds 0.5 to it; a miss keeps the scale at 1.
    if (!aim.m_Hit)
    {
        if (reflection)
            reflection->Show(false);
        if (collider)
            collider->Show(false);
        lineTransform->SetScale(Vector3(1.0f, 1.0f, 1.0f));
    }
    else
    {
        // The line's length runs from its start to the hit, in units of half the ray.
        lineTransform->SetScale(Vector3(1.0f, 2.0f * (AimLineStart / AimLength + aim.m_Fraction), 1.0f));
        const Vector3 at(aim.m_Point.x, aim.m_Point.y, 0.0f);
        // A bounce shows the reflection marker, turned along the reflected direction. Any other
        // hit shows the collider marker, turned 90 degrees from the line, and the other marker is
        // hidden.
        CNode* shown = aim.m_Bounces ? reflection : collider;
        CNode* hidden = aim.m_Bounces ? collider : reflection;
        if (hidden)
            hidden->Show(false);
        if (shown)
        {
            PlacementOf(shown)->SetPosition(at);
            PlacementOf(shown)->SetRotation(
                Vector3(0.0f, 0.0f, aim.m_Bounces ? AimAngle(aim.m_Reflected) : angle + 90.0f));
            shown->Show(true);
        }
    }
    // The line starts AimLineStart ahead of the body's current position along the aim, while the
    // rays are cast from the rest position.
    const Vector3 body = m_Dragged->GetBodyPosition();
    lineTransform->SetPosition(
        Vector3(body.x + aim.m_Direction.x * AimLineStart, body.y + aim.m_Direction.y * AimLineStart, 0.0f));
    lineTransform->SetRotation(Vector3(0.0f, 0.0f, angle));
}

void CGOWebControllerGame::OnLetGo()
{
    CGOWebObject* held = m_Dragged;
    if (!held)
        return;
    // A throw needs the arrow shown, which OnDrag does only past ArmDistance, and a level that is
    // not yet finished.
    const bool armed = m_Arrow && m_Arrow->IsShown() && !m_Finished;
    // Where the throw goes is known only while the piece is held.
    const SAimHit aim = armed ? ComputeAim() : SAimHit();
    // The base clears m_Dragged and sets the held piece and its neighbours swinging.
    CGOWebController::OnLetGo();
    if (GGameData)
        GGameData->m_MergedDuringThrow = false;
    CNode* line = FindLevelNode("AimLine");
    // Read before ShowAimNodes hides the line at the end.
    const bool aimed = line && line->IsShown();
    // If the aim target is a web object, animals of its kind keep sniffing.
    AnimalsOnLetGo(held->m_Kind, armed, Cast<CGOWebObject>(aim.m_Owner));
    if (armed)
    {
        m_ThrowSettled = false;
        if (GGameData)
        {
            // These are counted before the snapshot, so the snapshot holds the new counts. Undo
            // restores them and takes one off m_Throws only: 3 throws become 4 in the snapshot and
            // 3 after undo, while m_ThrowCount keeps the undone throw.
            ++GGameData->m_Counters.m_Throws;
            ++GGameData->m_Counters.m_ThrowCount;
        }
        // The snapshot is taken before the copy exists and before the held piece is turned into a
        // knot.
        StoreUndoSnapshot();
        CGOWebObject* copy = CreateFlyingCopy(held, m_ThrowVelocity);
        m_Flying = copy;
        held->TurnIntoKnot(copy);
        if (GGameData)
        {
            // A thrown sucker keeps the scoring suppression; other throws lift it. The bounce
            // count and throw value restart either way.
            if (!IsOfWebClass(held, "CGOWebObjectSucker"))
                GGameData->m_Counters.m_ScoringSuppressed = false;
            GGameData->m_BounceCount = 0;
            GGameData->m_ThrowValue = 0;
        }
        if (aimed)
        {
            // Aim help costs a charge, except on the level that teaches it.
            if (GGameData && GGameData->m_Counters.m_Beams > 0 && GGameData->m_CurrentLevelIndex != FreeAimLevelIndex)
                --GGameData->m_Counters.m_Beams;
            if (GGame)
                GGame->SendGlobalMessage("UpdateAimPanel", 0);
        }
    }
    else
        held->m_TargetRotation = 0.01f;
    // The arrow and every aim node are hidden whether or not a throw happened.
    if (m_Arrow)
        m_Arrow->Show(false);
    ShowAimNodes(false, false, false);
}

CGOWebObject* CGOWebControllerGame::CreateFlyingCopy(CGOWebObject* held, const Vector2& velocity)
{
    // The copy is a clone of the held piece. Its links are dropped so it flies free, and kind,
    // amount and flags are copied over explicitly.
    CGOWebObject* copy = held->Clone();
    if (!copy)
    {
        VeskLog(LOG_General, "Web object '%s' could not be copied; nothing is thrown", held->GetName().c_str());
        return nullptr;
    }
    copy->DropLinksQuietly();
    copy->m_Layer = 100;
    copy->m_Kind = held->m_Kind;
    copy->m_Amount = held->m_Amount;
    copy->m_WBFlags = held->m_WBFlags;
    auto* body = Cast<CPhysicsBody2DNode>(copy->GetChildren());
    // Without a body as its first child there is nothing to fly, so the copy is released and null
    // is returned.
    if (!body)
    {
        copy->Release();
        return nullptr;
    }
    body->m_BodyType = PBT_Dynamic;
    body->m_GravityScaler = 0.0f;
    // Only the first shape is kept, as the solid one; the sensor added below becomes shape 1.
    while (body->m_Shapes.size() > 1)
    {
        body->m_Shapes.back()->Release();
        body->m_Shapes.pop_back();
    }
    if (!body->m_Shapes.empty())
    {
        // A mirror bounce without spin, so the flight follows the aim line's reflection.
        body->m_Shapes[0]->m_Restitution = 1.0f;
        body->m_Shapes[0]->m_Friction = 0.0f;
        if (copy->HasWBFlag(WBF_IsDestroyable))
            body->m_Shapes[0]->m_FilterMask = 1;
        body->m_Shapes[0]->m_FilterGroupIndex = -1;
    }
    // A sensor circle of radius 0.25 rides along as shape 1. Its contacts with walls are not
    // counted as bounces.
    auto* sensor = CObject::CreateObject<CPhysicsShape2DCircle>();
    sensor->m_Radius = 0.25f;
    sensor->m_FilterGroupIndex = 0;
    sensor->m_Density = 0.01f;
    sensor->m_IsSensor = true;
    body->m_Shapes.push_back(sensor);
    // The copy is placed before it joins the world: its body is created where it will fly from.
    const Vector3 from = held->GetBodyPosition();
    if (body->GetTransform())
        body->GetTransform()->SetPosition(from);
    // The velocity is set on the new body before initialization and again after it, once the
    // physics body exists.
    body->m_LinearVelocity = velocity;
    if (CNode* heldSprite = held->GetSprite(); heldSprite && heldSprite->GetTransform())
        if (CNode* sprite = body->GetChildren(); sprite && sprite->GetTransform())
            sprite->GetTransform()->SetRotation(heldSprite->GetTransform()->GetRotation());
    // Under this controller the copy is not among the siblings that CollectLevel and
    // ThrowableFoodLeft scan.
    AddChild(copy);
    if (GWorld)
        GWorld->InitializeNodes();
    // The body pointer and both shapes' collisions are set only after InitializeNodes has built
    // the body.
    copy->m_Body = body;
    body->EnableCollisionForShape(0, true);
    body->EnableCollisionForShape(1, true);
    // From here on the copy's contacts reach OnFlyingContact; OnRelease disconnects them again.
    body->GetCollisionListener()->Connect(this, &CGOWebControllerGame::OnFlyingContact);
    body->SetLinearVelocity(velocity);
    // Fading copies behind the flying food need the frame buffers the blur is composed in.
    if (GfxDriver && GfxDriver->IsFrameBufferSupported())
        if (CNode* sprite = body->GetChildren())
        {
            auto* blur = CObject::CreateObject<CMotionBlurNode>();
            blur->m_Name = CName("MotionBlur");
            blur->SetFlag(NF_NotSaveable);
            blur->m_Interval = 0.025f;
            blur->m_FadeTime = 0.25f;
            blur->SetCopyAlpha(1.0f);
            blur->SetCopyColor(Color(0.1176f, 0.1176f, 0.1176f, 1.0f));
            sprite->AddChild(blur);
            if (GWorld)
                GWorld->InitializeNodes();
        }
    // Food is fast and small: continuous collision keeps it out of thin walls and moving food.
    if (b2Body* b2 = body->GetBody())
        b2->SetBullet(true);
    // The throw time starts the ContactGrace period and the FlightLimit count. LaunchCopy resets
    // it in the same way.
    m_ThrowTime = GameTime();
    ActionAudio().PlaySound("whoosh", 1.0f);
    return copy;
}

// ---------------------------------------------------------------------------------------------------
// Contacts of the flying copy

void CGOWebControllerGame::OnFlyingContact(bool begin, b2Contact* contact)
{
    CGOWebObject* copy = m_Flying;
    // Only the start of a contact counts, only for the copy still in flight, and not within
    // ContactGrace seconds of the launch.
    if (!begin || !copy || !contact || copy->IsMarkedToDestroy() || GameTime() - m_ThrowTime < ContactGrace)
        return;
    CPhysicsBody2DNode* copyBody = copy->GetBody();
    if (!copyBody || !copyBody->GetBody())
        return;
    b2Fixture* mine = contact->GetFixtureA();
    b2Fixture* other = contact->GetFixtureB();
    // The fixtures are swapped so that mine belongs to the copy; a contact involving neither of
    // the copy's fixtures is ignored.
    if (other->GetBody() == copyBody->GetBody())
        std::swap(mine, other);
    if (mine->GetBody() != copyBody->GetBody())
        return;
    CNode* owner = OwnerOf(other->GetBody());
    auto* object = Cast<CGOWebObject>(owner);

    // A stone gives a plain CGOWebObject it hits 40% of its velocity as impact velocity, which
    // UpdateMotion turns into a swing on the next tick. Hitting a knot, a nail or one of the
    // listed devices passes the stone on to the rules below; anything else shatters it.
    if (copy->HasWBFlag(WBF_IsDestroyable))
    {
        const Vector2 velocity = copyBody->GetLinearVelocity();
        bool knotOrNail = false;
        if (object && object->GetClass() == CGOWebObject::GetStaticClass())
        {
            object->m_ImpactVelocity = velocity * 0.4f;
            knotOrNail = object->IsKnotOrNail();
        }
        // These devices deal with a stone in their own hit rules.
        bool device = false;
        for (const char* className : {"CGOWebObjectSwitch", "CGOWebObjectCannon", "CGOWebObjectFreezer", "CGOWebObjectSucker"})
            device = device || IsExactlyWebClass(owner, className);
        if (!knotOrNail && !device)
        {
            ShatterStone(copy, other->GetBody(), velocity);
            return;
        }
    }
    // An animal's sensor eats the copy when the animal wants food, or at any time on a bonus
    // level. A mouth that does not want food falls through to the rules below.
    if (other->IsSensor())
        if (auto* eater = dynamic_cast<IWebEater*>(owner);
            eater && (eater->WantsFood() || (GGameData && GGameData->m_BonusLevel)))
        {
            if (GGameData)
                GGameData->m_Counters.m_ScoringSuppressed = false;
            EndFlight();
            Feed(eater, copy);
            return;
        }
    if (object)
    {
        // A sucker decides itself whether the throw still scores.
        if (GGameData && !IsOfWebClass(object, "CGOWebObjectSucker"))
            GGameData->m_Counters.m_ScoringSuppressed = false;
        // If the object takes the copy, the copy's solid contact is reset and the flight ends.
        // Either way, nothing more is done for this contact.
        if (object->OnHitByThrown(copy))
        {
            ResetContacts(copy);
            EndFlight();
        }
        return;
    }
    // A wall or any other body: the copy bounces. Its sensor touches the wall too; counting that contact
    // as well would make every first bounce a double one.
    if (other->IsSensor() || mine->IsSensor())
        return;
    // A wall of several pieces: where two pieces meet the copy touches both in one step, still one bounce.
    const float now = GameTime();
    // A second touch of the same body within BounceMergeTime counts as the same bounce. The body
    // and time are stored in either case, so repeated touches of one piece keep extending the
    // window.
    const bool samePlace = other->GetBody() == m_LastBounceBody && now - m_LastBounceTime < BounceMergeTime;
    m_LastBounceBody = other->GetBody();
    m_LastBounceTime = now;
    if (samePlace)
        return;
    if (GGameData)
    {
        ++GGameData->m_BounceCount;
        // Points come only on exactly the second bounce, at the copy's position.
        if (GGameData->m_BounceCount == 2)
            AwardWebPoints(15, 4, copy->GetBodyPosition(), nullptr);
    }
    // Bounce sounds are at least 0.1 seconds apart; a negative time means none has played yet.
    if (m_LastBounceSound < 0.0f || GameTime() - m_LastBounceSound >= 0.1f)
    {
        ActionAudio().PlaySound("bounce", 0.4f);
        m_LastBounceSound = GameTime();
    }
}

void CGOWebControllerGame::ShatterStone(CGOWebObject* stone, b2Body* other, const Vector2& velocity)
{
    const Vector3 at = stone->GetBodyPosition();
    // The shards go under the level root when there is one, else under the world root.
    if (CNode* shards = CGOWebObject::SpawnEffect("CrumbsStone", at, StoneShardsLifetime))
    {
        CNode* levelRoot = GGameData && GGameData->m_LevelRoot ? GGameData->m_LevelRoot : GWorld->GetRootNode();
        levelRoot->AddChild(shards);
    }
    // The body that was hit is pushed by the stone's velocity times StoneImpulseFactor at the
    // stone's position, and woken.
    if (other)
        other->ApplyLinearImpulse(b2Vec2(velocity.x * StoneImpulseFactor, velocity.y * StoneImpulseFactor),
                                  b2Vec2(at.x, at.y), true);
    ActionAudio().PlaySound("impact", -1.0f);
    // The stone is removed before the flight ends and the scoring suppression is lifted.
    stone->Remove(CGOWebObject::RE_StonePuff, nullptr);
    EndFlight();
    if (GGameData)
        GGameData->m_Counters.m_ScoringSuppressed = false;
}

void CGOWebControllerGame::ResetContacts(CGOWebObject* copy)
{
    // Switches the solid shape's collision off and straight back on; the sensor, shape 1, is left
    // alone.
    if (CPhysicsBody2DNode* body = copy->GetBody(); body && !body->m_Shapes.empty())
    {
        body->EnableCollisionForShape(0, false);
        body->EnableCollisionForShape(0, true);
    }
}

// ---------------------------------------------------------------------------------------------------
// Undo

void CGOWebControllerGame::OnGlobalMessage(const std::string& message, unsigned int value)
{
    // value is not used.
    if (message == "Undo")
        Undo();
}

void CGOWebControllerGame::OnTimer(unsigned short id)
{
    // Fired by the timer that OnTick starts when TimeOut runs out.
    if (id == BonusEndTimer && GGame)
        GGame->SendGlobalMessage("BonusLevelFinished", 0);
}

void CGOWebControllerGame::StoreUndoSnapshot()
{
    // Bonus levels also record a snapshot, but undo stays unavailable there.
    if (GGameData)
    {
        // Bonus levels offer no undo.
        if (!GGameData->m_BonusLevel)
            GGameData->m_UndoAvailable = true;
        GGameData->m_UndoCounters = GGameData->m_Counters;
        // m_FoodEaten is kept on the controller, and the counters in GGameData.
        m_UndoFoodEaten = GGameData->m_FoodEaten;
    }
    for (CGOWebObject* object : m_WebObjects)
        object->StoreUndoState();
    for (IWebEater* eater : m_Eaters)
        eater->StoreUndoState();
    if (GGame)
        GGame->SendGlobalMessage("UpdateResetUndo", 0);
}

void CGOWebControllerGame::Undo()
{
    // One undo per snapshot: the flag is cleared here, and only the next throw sets it again.
    if (!GGameData || !GGameData->m_UndoAvailable)
    {
        VeskLog(LOG_General, "Undo: nothing to undo");
        return;
    }
    GGameData->m_UndoAvailable = false;
    // Win, loss and finished states are cleared, so a level won or lost on the undone throw goes
    // on.
    m_Finished = false;
    m_Won = false;
    ActionAudio().PlaySound("undo", -1.0f);
    GGameData->m_LevelWon = false;
    GGameData->m_FoodEaten = m_UndoFoodEaten;
    m_Failed = false;
    GGameData->m_Counters = GGameData->m_UndoCounters;
    --GGameData->m_Counters.m_Throws;
    // A copy still in the air is removed without an effect.
    if (m_Flying)
    {
        CGOWebObject* copy = m_Flying;
        EndFlight();
        copy->Remove(CGOWebObject::RE_None, nullptr);
    }
    // The base OnLetGo is used, so no throw, aim or animal reaction follows.
    if (m_Dragged)
        CGOWebController::OnLetGo();
    // All pieces go back to rest as static bodies at their rest positions, with no pending turn or
    // impact.
    for (CGOWebObject* object : m_WebObjects)
    {
        object->RestoreUndoState();
        // Every piece rests at home, as it did when the snapshot's throw was aimed.
        object->m_MotionState = CGOWebObject::MS_Resting;
        object->m_TargetRotation = 0.0f;
        object->m_ImpactVelocity = Vector2();
        if (CPhysicsBody2DNode* body = object->GetBody())
        {
            body->SetBodyType(PBT_Static);
            body->SetPosition(object->m_RestPosition);
        }
    }
    for (IWebEater* eater : m_Eaters)
        eater->RestoreUndoState();
    if (GWorld && GWorld->GetRootNode())
    {
        std::vector<CNode*> doomed;
        // Dust flying to a score display belongs to the throw that is taken back.
        if (CClass* dust = FindWebClass("CGOMagicDust"))
        {
            // A depth-first walk from the world root: a dust node is collected and not entered,
            // and other nodes are searched further.
            std::vector<CNode*> open = {GWorld->GetRootNode()};
            while (!open.empty())
            {
                CNode* parent = open.back();
                open.pop_back();
                for (CNode* node = parent->GetChildren(); node; node = node->GetNextSibling())
                    (node->IsA(dust) ? doomed : open).push_back(node);
            }
        }
        // Nodes with these names are collected too; the eater queues get their name in
        // QueueEaterActions.
        GWorld->GetRootNode()->GetChildrenByName(CName("#$%points"), doomed, true);
        GWorld->GetRootNode()->GetChildrenByName(CName("!@#eater"), doomed, true);
        // Destruction waits until everything is collected, so it does not disturb the walks.
        for (CNode* node : doomed)
            node->Destroy();
    }
    // The stuck check waits a full period again.
    m_StuckTimer = StuckCheckPeriod;
    // The animals are calm again; the undone throw gets no reaction.
    m_ThrowSettled = true;
    if (GGame)
    {
        GGame->SendGlobalMessage("AfterUndo", 0);
        GGame->SendGlobalMessage("UpdateAimPanel", 0);
        GGame->SendGlobalMessage("UpdateResetUndo", 0);
    }
}

// ---------------------------------------------------------------------------------------------------
// Used by the devices

CGOWebObject* CGOWebControllerGame::LaunchCopy(CGOWebObject* source, const Vector2& velocity)
{
    // Refuses while a copy is already flying. The new copy becomes the one followed, and null
    // comes back when the clone fails. Unlike OnLetGo, it takes no undo snapshot and counts no
    // throw.
    if (!source || m_Flying)
        return nullptr;
    CGOWebObject* copy = CreateFlyingCopy(source, velocity);
    m_Flying = copy;
    return copy;
}

void CGOWebControllerGame::ForgetFlying()
{
    // For devices that take the copy over: the controller stops following it without removing it.
    EndFlight();
}

// ---------------------------------------------------------------------------------------------------
// Animals

namespace
{
// Self-destroying reactions above an animal stay this long.
constexpr float AnimalEffectLifetime = 1.5f;
// Passed as the last field of the crumbs Template line in Feed and FeedWrongFood.
constexpr float CrumbsEmitTime = 0.3f;
// Process-wide turns: which sniff sound a sad or crying animal plays, which partial feed shows an
// effect, and which cheer a full animal gives.
int s_SadSniff = 0;
int s_CrySniff = 0;
int s_PartialFeeds = 0;
bool s_CheerYeah = false;

// 1..n, each equally likely.
int RandomOneTo(int n)
{
    // n must be positive. Without GRand the result is 1; n = 3 gives 1, 2 or 3.
    return GRand ? 1 + int(GRand->RandomInt() % unsigned(n)) : 1;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // Text past 255 characters is cut off by vsnprintf.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

std::string Handle(CNode* node)
{
    // The name that action lines use to refer to a node.
    return CppActionManager::Handle(node);
}

Vector3 WorldPosition(const CNode* node)
{
    // The origin when the node or its nearest transform is missing.
    const CTransform* transform = node ? node->GetNearestTransform() : nullptr;
    return transform ? transform->GetWorldPosition() : Vector3();
}

// Back from sniffing: "sniff2idle" where the animal has it (at once from "sniff", else after the
// current animation), plain "idle" after the current animation otherwise.
void CalmDown(CMotionSpriteNode* sprite)
{
    if (!sprite->HasAnimation("sniff2idle"))
        sprite->QueueAnimation("idle");
    else if (sprite->m_Animation == "sniff")
        sprite->SetAnimation("sniff2idle", 0);
    else
        sprite->QueueAnimation("sniff2idle");
}

// A queue on the world's root that undo cancels.
void QueueEaterActions(const std::vector<std::string>& lines)
{
    // Nothing is queued without an action manager or lines. The queue is named "!@#eater" so that
    // Undo finds and destroys it.
    if (!GActionManager || lines.empty())
        return;
    if (CActionNode* runner = GActionManager->AddQueue(lines, nullptr, nullptr))
        runner->m_Name = CName("!@#eater");
}
} // namespace

CNode* CGOWebControllerGame::CreateAnimalEffect(const std::string& name, CNode* parent, const Vector3& at, float scale,
                                                bool hidden, float lifetime)
{
    // Needs a world and a parent; returns null when the template instance cannot be made.
    if (!GWorld || !parent)
        return nullptr;
    CNode* effect = GWorld->CreateTemplateInstance(name, false);
    if (!effect)
        return nullptr;
    CTransform* transform = effect->GetTransform() ? effect->GetTransform() : effect->CreateTransform();
    transform->SetPosition(at);
    // The scale applies in x and y only.
    transform->SetScale(Vector3(scale, scale, 1.0f));
    parent->AddChild(effect);
    // A hidden effect waits for a Show line in a queue.
    if (hidden)
        effect->Show(false);
    // With a lifetime, a particle effect emits for that long, and other effects wait that long and
    // then fade out over 0.25 seconds. A lifetime of 0 leaves the effect to the caller.
    if (lifetime > 0.0f)
    {
        if (ActionEffects().IsParticleEffect(effect))
            ActionEffects().EmitForTime(effect, lifetime, true);
        else if (GActionManager)
            GActionManager->FX_WaitFadeAndDie(effect, lifetime, 0.25f);
    }
    return effect;
}

void CGOWebControllerGame::AnimalsOnGrab(const CName& kind)
{
    for (IWebEater* eater : m_Eaters)
    {
        CMotionSpriteNode* sprite = eater->GetMotionSprite();
        // Only animals that eat this kind react.
        if (!sprite || eater->GetFoodType() != kind)
            continue;
        // The hungry effect shows only when the kind differs from the last grab, which includes
        // the first grab of the level.
        if (kind != m_LastGrabbedKind)
            CreateAnimalEffect(Format("FXHungry%d", RandomOneTo(2)), sprite, eater->EffectPosition("FXHungry"),
                               eater->GetEffectScale(), false, AnimalEffectLifetime);
        const char* sniff = sprite->HasAnimation("idle2sniff") ? "idle2sniff" : "sniff";
        // From idle or blink the sniff starts at once; otherwise it waits for the current
        // animation. idle2sniff is used where the animal has it.
        if (sprite->m_Animation == "idle" || sprite->m_Animation == "blink")
            sprite->SetAnimation(sniff, 0);
        else
            sprite->QueueAnimation(sniff);
    }
}

void CGOWebControllerGame::AnimalsOnLetGo(const CName& kind, bool thrown, const CGOWebObject* aimedAt)
{
    for (IWebEater* eater : m_Eaters)
    {
        CMotionSpriteNode* sprite = eater->GetMotionSprite();
        if (!sprite || eater->GetFoodType() != kind)
            continue;
        // Dropped without a throw, the animals calm down. When thrown, they turn hungry unless the
        // throw is aimed at a web object of their own food kind, in which case they keep sniffing.
        if (!thrown)
            CalmDown(sprite);
        else if (!aimedAt || aimedAt->m_Kind != eater->GetFoodType())
            sprite->SetAnimation("sniff2hungry", 0);
    }
}

void CGOWebControllerGame::AnimalsAfterThrow()
{
    // Runs once per throw, after its flight has ended: OnLetGo clears m_ThrowSettled, and OnTick
    // calls this only with no copy in the air.
    if (m_ThrowSettled)
        return;
    m_ThrowSettled = true;
    // A merge during the throw calms the animals; otherwise the hungry or sniffing ones turn sad.
    const bool merged = GGameData && GGameData->m_MergedDuringThrow;
    for (IWebEater* eater : m_Eaters)
    {
        CMotionSpriteNode* sprite = eater->GetMotionSprite();
        if (!sprite)
            continue;
        const std::string& now = sprite->m_Animation;
        bool sad = false;
        if (now == "hungry" || now == "sniff2hungry")
        {
            if (merged)
                sprite->SetAnimation(sprite->HasAnimation("sniff2idle") ? "sniff2idle" : "idle", 0);
            else
            {
                sprite->SetAnimation("hungry2sad", 0);
                sad = true;
            }
        }
        else if (now == "sniff" || now == "idle2sniff")
        {
            if (merged)
                CalmDown(sprite);
            else
            {
                sprite->SetAnimation("sad", 0);
                sad = true;
            }
        }
        if (sad)
        {
            // Each sad animal advances the turn, so two sad animals play sniff1 and then sniff2 (0
            // → 1 → 2 → 1).
            s_SadSniff = s_SadSniff % 2 + 1;
            ActionAudio().PlaySound(Format("sniff%d", s_SadSniff), -1.0f);
        }
    }
}

void CGOWebControllerGame::AnimalsCry()
{
    // Only animals that still need food cry.
    for (IWebEater* eater : m_Eaters)
        if (CMotionSpriteNode* sprite = eater->GetMotionSprite(); sprite && eater->GetRemainingAmount() > 0)
            sprite->QueueAnimation("idle2cry");
    // Alternates between 1 and 2 on each failure; the sound waits one second in an action queue.
    s_CrySniff = s_CrySniff % 2 + 1;
    if (GActionManager)
        GActionManager->AddQueue({"Wait:1.0", Format("Sound:sniff%d", s_CrySniff)}, nullptr, nullptr);
}

void CGOWebControllerGame::Feed(IWebEater* eater, CGOWebObject* copy)
{
    auto* animal = dynamic_cast<CNode*>(eater);
    CMotionSpriteNode* sprite = eater->GetMotionSprite();
    const std::string base = copy->m_BaseTemplate.c_str();
    const std::string crumbs = "crumbs" + base;
    // rowan and honey are eaten with slurp sounds, everything else with bites. The crumbs use the
    // template "crumbs" plus the base name.
    const bool soft = base == "rowan" || base == "honey";
    // Its own child, or one riding on its body.
    CNode* mouthNode = animal ? animal->FindChildByCName(CName("Mouth"), true) : nullptr;
    // Without a mouth, the crumbs appear where the copy is.
    const Vector3 mouth = mouthNode ? WorldPosition(mouthNode) : copy->GetBodyPosition();
    // The flight ends here; the contact that ended it must not linger on the copy's solid shape.
    ResetContacts(copy);
    // The wrong kind goes to FeedWrongFood, and none of the bookkeeping below runs.
    if (copy->m_Kind != eater->GetFoodType())
    {
        FeedWrongFood(eater, copy, mouth);
        return;
    }

    const bool bonus = GGameData && GGameData->m_BonusLevel;
    const int amount = copy->GetAmount();
    if (GGameData)
    {
        GGameData->m_LastFedSprite = sprite ? sprite->m_MotionSprite.c_str() : "";
        GGameData->m_LastFedScale = sprite ? sprite->m_Size.x : 1.0f;
    }
    const int before = eater->GetRemainingAmount();
    // Remaining food cannot drop below 0, yet m_FoodEaten adds the whole amount: 3 left and 5
    // thrown leaves 0 and adds 5.
    eater->SetRemainingAmount(std::max(0, before - amount));
    copy->Remove(CGOWebObject::RE_FadeOut, nullptr);
    if (sprite)
        sprite->SetAnimation("hungry2eat", 0);
    std::vector<std::string> lines = {
        Format("Template:%s,%f,%f,0,%g", crumbs.c_str(), mouth.x, mouth.y, CrumbsEmitTime), "Wait:0.1",
        soft ? Format("Sound:slurp%d", RandomOneTo(3)) : Format("Sound:bite%d", RandomOneTo(5)), "WaitForActions"};
    if (GGameData)
        GGameData->m_FoodEaten += amount;
    // Worked out after this feed; with no eaters it is false.
    const bool allFed = !m_Eaters.empty() && std::all_of(m_Eaters.begin(), m_Eaters.end(), [](const IWebEater* e) {
        return e->GetRemainingAmount() <= 0;
    });
    const Vector3 effectAt = WorldPosition(sprite ? static_cast<CNode*>(sprite) : animal) + eater->EffectPosition("");
    // Points appear 0.45 units below the effect position.
    const Vector3 awardAt = effectAt - Vector3(0.0f, 0.45f, 0.0f);
    // On bonus levels each feed scores its amount.
    if (bonus)
        AwardWebPoints(amount, 8, awardAt, nullptr);
    // Full only when this feed emptied the animal; an animal already at 0 that is fed on a bonus
    // level is not counted as full again.
    const bool full = before > 0 && eater->GetRemainingAmount() <= 0;
    if (full)
    {
        // One throw that fed it all is worth more than the last of several.
        const bool oneThrow = amount >= eater->GetStartAmount();
        // A start of 4 with 4 thrown gives 50 points; the last 1 of 4 gives 30.
        if (!bonus)
            AwardWebPoints(oneThrow ? 50 : 30, oneThrow ? 7 : 6, awardAt, nullptr);
        // Hidden until the queue's Show line; it stays, since it has no lifetime.
        CNode* finished = CreateAnimalEffect(Format("FXFinished%d", RandomOneTo(2)), sprite,
                                             eater->EffectPosition("FXFinished"), 1.0f, true, 0.0f);
        // The stars burst where the animal stands, also after it has left.
        CNode* stars = nullptr;
        if (sprite && GWorld && GWorld->GetRootNode())
            stars = CreateAnimalEffect("FXPuffStars", GWorld->GetRootNode(), WorldPosition(sprite), 1.0f, true,
                                       AnimalEffectLifetime);
        if (CTextNode* label = eater->GetLabel())
            lines.push_back(Format("Fade:%s,1,0,0.5", Handle(label).c_str()));
        lines.push_back("Wait:0.5");
        // The cheer alternates between "yes" and "yeah" across all feeds.
        s_CheerYeah = !s_CheerYeah;
        lines.push_back(s_CheerYeah ? "Sound:yes,50" : "Sound:yeah,50");
        // When every animal is fed, the queue only waits, and the LevelCompleted line added below
        // follows. Otherwise this animal leaves with its effect, stars and a fade.
        if (allFed)
            lines.push_back("Wait:0.95");
        else
        {
            // A fed animal leaves while the others still wait.
            lines.push_back("Show:" + Handle(finished));
            lines.push_back("Wait:1.0");
            lines.push_back("Show:" + Handle(stars));
            lines.push_back("Sound:escape,45");
            lines.push_back(Format("Fade:%s,1,0,0.2", Handle(animal).c_str()));
            lines.push_back("WaitForActions");
        }
    }
    else if (sprite && s_PartialFeeds++ % 3 == 0)
    {
        // A partial feed shows an effect on the 1st, 4th, 7th and so on, counting only animals
        // with a sprite. Of those, 7 in 10 pick one of three FXYum effects and the rest
        // FXNomNomNom.
        const bool yum = RandomOneTo(10) > 3;
        const std::string name = yum ? Format("FXYum%d", RandomOneTo(3)) : std::string("FXNomNomNom");
        CreateAnimalEffect(name, sprite, eater->EffectPosition(yum ? "FXYum" : "FXNomNomNom"), eater->GetEffectScale(),
                           false, AnimalEffectLifetime);
    }
    // Keeps the counter in 0 to 2; full feeds do not advance it.
    s_PartialFeeds %= 3;
    // The label shows the food still wanted.
    if (CTextNode* label = eater->GetLabel())
        label->SetText(Format("%d", eater->GetRemainingAmount()));
    eater->OnFed(copy, full);
    // Feeding every animal wins only outside bonus levels. The message goes at the end of the
    // queue so it follows the eating, or goes straight out without an action manager.
    if (allFed && !bonus)
    {
        m_Won = true;
        m_Finished = true;
        if (GGameData)
            GGameData->m_LevelWon = true;
        if (GActionManager)
            lines.push_back("Msg:LevelCompleted");
        else if (GGame)
            GGame->SendGlobalMessage("LevelCompleted", 0);
    }
    QueueEaterActions(lines);
}

void CGOWebControllerGame::FeedWrongFood(IWebEater* eater, CGOWebObject* copy, const Vector3& mouth)
{
    const std::string base = copy->m_BaseTemplate.c_str();
    const bool soft = base == "rowan" || base == "honey";
    // The copy is removed and the animal told before any effect is made.
    copy->Remove(CGOWebObject::RE_FadeOut, nullptr);
    eater->OnWrongFood(copy);
    CMotionSpriteNode* sprite = eater->GetMotionSprite();
    if (!sprite)
        return;
    const std::string angry = Format("FXAngry%d", RandomOneTo(3));
    // The angry effect is created hidden, faded in after 0.4 seconds, held for 1.2, faded out and
    // destroyed by its own queue.
    if (CNode* effect = CreateAnimalEffect(angry, sprite, eater->EffectPosition(angry), eater->GetEffectScale(), true, 0.0f);
        effect && GActionManager)
    {
        const std::string at = Handle(effect);
        GActionManager->AddQueue({"Wait:0.4", "Fade:" + at + ",0,1,0.25", "Wait:1.2", "Fade:" + at + ",1,0,0.25",
                                  "WaitForActions", "Destroy:" + at},
                                 effect, nullptr);
    }
    // The crumbs, the eating sound and the "buue" reaction go through the named eater queue, so
    // Undo can cancel them.
    QueueEaterActions({Format("Template:crumbs%s,%f,%f,0,%g", base.c_str(), mouth.x, mouth.y, CrumbsEmitTime),
                       "Wait:0.1",
                       soft ? Format("Sound:slurp%d", RandomOneTo(3)) : Format("Sound:bite%d", RandomOneTo(5)),
                       "SetAnim:" + Handle(sprite) + ",buue", "Wait:0.2", "Sound:blee,50", "WaitForActions"});
}
