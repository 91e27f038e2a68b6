/*
 * Runs the playable web of a level. OnPostLoad gathers the CGOWebObject siblings and has each link
 * that owns a joint build it. Every tick rebuilds the rope quads from the current body positions
 * and, while the game plays, steps the pieces' motion states. Pointer input goes from press to
 * OnGrab, from move to a clamped position plus OnDrag, and from release to OnLetGo. SetInMotion
 * and UpdateMotion then carry the neighbours from held or released, through a swing and a
 * kinematic glide home, to a static rest. The lists are only cleared, never deleted through;
 * ForgetWebObject and OnRelease keep them from outliving their objects, and one process-wide
 * converter maps pointer positions to the world.
 */
#include "game/web/WebController.h"

#include "core/Check.h"
#include "core/math/MathUtils.h"
#include "game/progress/GameData.h"
#include "game/web/WebLink.h"
#include "game/web/WebObject.h"
#include "physics/PhysicsBody2DNode.h"
#include "render/RenderObject.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"
#include "scene/Game.h"
#include "scene/World.h"

#include <cmath>

VESK_IMPLEMENT_CLASS(CGOWebController, CClass::CF_Placeable)

namespace
{
// One converter for the whole process, held in a function-local static so it exists before the
// first SetPointerToWorld; it starts empty.
CGOWebController::PointerToWorld& PointerConverter()
{
    static CGOWebController::PointerToWorld convert;
    return convert;
}

// Drops z so grab distances and offsets are measured on the play plane only.
Vector3 Flat(const Vector3& v)
{
    return Vector3(v.x, v.y, 0.0f);
}
}

void CGOWebController::SetPointerToWorld(PointerToWorld convert)
{
    // Replaces any earlier converter; an empty function brings back the identity fallback in
    // ToWorld.
    PointerConverter() = std::move(convert);
}

Vector3 CGOWebController::ToWorld(const Vector3& passPosition)
{
    // Without an installed converter the pass position is returned unchanged.
    return PointerConverter() ? PointerConverter()(passPosition) : passPosition;
}

CGOWebController::CGOWebController()
{
    // Ticking drives the ropes and the motion, the post-load flag brings the OnPostLoad that first
    // collects the level, and input delivers the pointer events.
    SetFlag(NF_Tickable | NF_WantsPostLoad | NF_ReceivesInput);
    // After the bodies have taken this step's positions, so the ropes end where the food is drawn.
    SetTickPriority(TickPriority);
}

void CGOWebController::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Texture, IProperty::PF_Editable);
}

float CGOWebController::GameTime()
{
    // Motion states are stamped and compared in this game clock, not in summed tick times.
    return GGame ? GGame->m_GameTime : 0.0f;
}

// ---------------------------------------------------------------------------------------------------
// Node

void CGOWebController::OnInitialize()
{
    CNode::OnInitialize();
}

void CGOWebController::OnPostLoad()
{
    // The last controller to finish loading becomes the current one. The rebuild flag is cleared
    // because this collection already covers any request made while loading.
    s_Current = this;
    CollectLevel();
    m_RebuildNeeded = false;
}

void CGOWebController::OnRelease()
{
    m_WebObjects.clear();
    m_Strands.clear();
    m_RopePositions.clear();
    m_RopeTexCoords.clear();
    m_RopeIndices.clear();
    m_RopeObject = nullptr;
    // Hands back the reference taken in CreateRenderObjects.
    if (m_RopeTexture)
        m_RopeTexture->DecRef();
    m_RopeTexture = nullptr;
    m_Dragged = nullptr;
    // Another controller that became current in the meantime keeps its place.
    if (s_Current == this)
        s_Current = nullptr;
    // Called with this controller, the same argument CollectLevel passes to CreateJoint.
    CGOWebLink::DropJointsUnder(this);
    CNode::OnRelease();
}

void CGOWebController::ForgetWebObject(CGOWebObject* object)
{
    // The object leaves the object list first, so the scan below visits only the others. Strands
    // with the object at either end go next, so BuildRopeQuads reads no link with a released end.
    std::erase(m_WebObjects, object);
    std::erase_if(m_Strands, [object](const CGOWebLink* link) {
        return link->m_WebObjectA == object || link->m_WebObjectB == object;
    });
    // Links that point here from objects it does not point back to (a one-sided pair in a level file)
    // would be left dangling by the object's own clean-up.
    for (CGOWebObject* other : m_WebObjects)
        while (CGOWebLink* link = other->FindLinkTo(object))
            other->RemoveLink(link);
    if (m_Dragged == object)
        m_Dragged = nullptr;
}

void CGOWebController::OnTick(float dt)
{
    // A pending rebuild runs before the quads are built, so the ropes come from the fresh strand
    // list in the same tick.
    if (m_RebuildNeeded)
    {
        CollectLevel();
        m_RebuildNeeded = false;
    }
    // Ropes are rebuilt even when the game is not playing, so they still follow the bodies; motion
    // states advance only in play.
    BuildRopeQuads();
    if (GGame && GGame->m_Playing)
        UpdateMotion(dt);
}

// ---------------------------------------------------------------------------------------------------
// Level collection

void CGOWebController::CollectLevel()
{
    // Starts from empty lists and zero required food each time. CGOWebControllerGame adds the
    // eaters' amounts after its base OnPostLoad has run this.
    m_WebObjects.clear();
    m_Strands.clear();
    if (GGameData)
        GGameData->m_FoodRequired = 0;
    CNode* parent = GetParent();
    if (!parent)
        return;
    // Only the parent's direct children are scanned, this controller among them; pieces deeper in
    // the tree are not collected.
    for (CNode* node = parent->GetChildren(); node; node = node->GetNextSibling())
    {
        auto* object = Cast<CGOWebObject>(node);
        if (!object || object->IsMarkedToDestroy())
            continue;
        object->PrepareForLevel();
        for (CGOWebLink* link : object->GetLinks())
        {
            if (!link || !link->m_CreateJoint || !link->HasBothEnds())
                continue;
            // Each link is handled only from its A end, so a link listed by both of its objects
            // gets one joint and one strand.
            if (link->m_WebObjectA != object)
            {
                VeskLog(LOG_General, "Web object '%s' holds a link that starts elsewhere; skipped", object->GetName().c_str());
                continue;
            }
            link->CreateJoint(this);
            // A link whose joint could not be made stays out of the strands and so draws no rope.
            if (link->GetJoint())
                m_Strands.push_back(link);
        }
        // Objects are listed even when none of their links became strands, so they can still be
        // grabbed and moved.
        m_WebObjects.push_back(object);
    }
}

// ---------------------------------------------------------------------------------------------------
// Ropes

namespace
{
// World-space camera textures, as the trails ask for them.
constexpr unsigned RopeTextureFlags = 0x24;
// Indices are 16-bit: four vertices a strand.
constexpr size_t MaxStrandsDrawn = 0x10000 / 4;
}

void CGOWebController::CreateRenderObjects()
{
    // Everything from an earlier call is dropped first, so calling this again swaps the rope
    // texture without keeping an old reference.
    ReleaseRenderObjects();
    m_RopeObject = nullptr;
    if (m_RopeTexture)
        m_RopeTexture->DecRef();
    m_RopeTexture = nullptr;
    if (m_Texture && GResourceManager)
    {
        m_RopeTexture = GResourceManager->GetResource<CTexture>(m_Texture.c_str(), RopeTextureFlags);
        // The reference is held for as long as the render object uses the texture; OnRelease or
        // the next call returns it.
        if (m_RopeTexture)
            m_RopeTexture->IncRef();
    }
    RenderObject* object = NewRenderObject(false);
    if (!object)
        return;
    m_RopeObject = object;
    object->m_Primitive = RenderObject::RP_Triangles;
    object->m_Flags |= RenderObject::RF_WorldSpace;
    object->m_VertexFormat = 0;
    object->m_Texture = m_RopeTexture;
    // Without a texture the ropes draw in the plain white colour.
    object->m_MaterialKind = m_RopeTexture ? RenderObject::RM_Texture : RenderObject::RM_Color;
    object->m_Color = Color(1.0f, 1.0f, 1.0f, 1.0f);
    // The layer is narrowed to 16 bits for the depth field.
    object->m_Depth = int16_t(GetAbsoluteLayer());
    // Nothing is drawn until BuildRopeQuads fills in the counts.
    object->m_Count = 0;
}

void CGOWebController::BuildRopeQuads()
{
    m_RopePositions.clear();
    m_RopeTexCoords.clear();
    size_t drawn = 0;
    for (const CGOWebLink* link : m_Strands)
    {
        // Past MaxStrandsDrawn (16384 strands, 65536 vertices), further strands are skipped rather
        // than letting the 16-bit indices wrap. Strands missing an end are skipped too.
        if (!link->HasBothEnds() || drawn == MaxStrandsDrawn)
            continue;
        const Vector3 a = link->m_WebObjectA->GetBodyPosition();
        const Vector3 b = link->m_WebObjectB->GetBodyPosition();
        // n points from b to a. A strand whose ends coincide gets the vertical (0, 1), so the quad
        // still has a direction for its width.
        Vector2 n(a.x - b.x, a.y - b.y);
        if (n.Normalize() == 0.0f)
            n = Vector2(0.0f, 1.0f);
        // half is the perpendicular of n times half the width. Example: a = (1, 0) and b = (0, 0)
        // give n = (1, 0), half = (0, 0.04), and corners (1, -0.04), (1, 0.04), (0, -0.04), (0,
        // 0.04).
        const Vector3 half = Vector3(-n.y, n.x, 0.0f) * (RopeWidth * 0.5f);
        // v uses the link's m_Distance, not the current span, so a stretched rope stretches its
        // texture. m_Distance 2 gives v = 5, which is five repeats.
        const float v = RopeRepeatsPerUnit * link->m_Distance;
        m_RopePositions.insert(m_RopePositions.end(), {a - half, a + half, b - half, b + half});
        m_RopeTexCoords.insert(m_RopeTexCoords.end(), {TexCoord(0.0f, 0.0f), TexCoord(1.0f, 0.0f), TexCoord(0.0f, v), TexCoord(1.0f, v)});
        ++drawn;
    }
    // The index table only grows: the strands' quads always use the same pattern.
    for (size_t quad = m_RopeIndices.size() / 6; quad < drawn; ++quad)
    {
        const auto first = static_cast<uint16_t>(quad * 4);
        m_RopeIndices.insert(m_RopeIndices.end(), {first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 2),
                                                   uint16_t(first + 1), uint16_t(first + 3)});
    }
    if (m_RopeObject)
    {
        // The pointers are set again every tick because growing the vectors can move their
        // storage. The counts limit drawing to six indices per strand, so table entries from
        // earlier, larger frames are ignored.
        m_RopeObject->m_Vertices = m_RopePositions.data();
        m_RopeObject->m_TexCoords = m_RopeTexCoords.data();
        m_RopeObject->m_Indices = m_RopeIndices.data();
        m_RopeObject->m_IndexCount = int(drawn * 6);
        m_RopeObject->m_Count = uint16_t(drawn * 2);
    }
}

// ---------------------------------------------------------------------------------------------------
// Motion

void CGOWebController::SetInMotion(CGOWebObject* object, bool released)
{
    // A null object, or one without links, changes nothing.
    if (!object)
        return;
    const float now = GameTime();
    for (CGOWebLink* link : object->GetLinks())
    {
        if (!link)
            continue;
        // Both ends are visited, so the object itself, as an end of its own links, is moved too
        // unless it is m_Dragged. An end shared by several links is simply set again.
        for (CGOWebObject* end : {link->m_WebObjectA, link->m_WebObjectB})
        {
            // Only draggable pieces with a body swing; the others stay as they are.
            if (!end || end->IsMarkedToDestroy() || !end->HasWBFlag(WBF_IsDraggable) || !end->GetBody())
                continue;
            // The piece under the pointer stays kinematic.
            if (end == m_Dragged)
                continue;
            end->GetBody()->SetBodyType(PBT_Dynamic);
            end->m_MotionState = released ? CGOWebObject::MS_Released : CGOWebObject::MS_Held;
            end->m_MotionStateTime = now;
        }
    }
}

void CGOWebController::UpdateMotion(float dt)
{
    const float now = GameTime();
    for (CGOWebObject* object : m_WebObjects)
    {
        CPhysicsBody2DNode* body = object->GetBody();
        if (!body || object->IsMarkedToDestroy())
            continue;
        // An impact velocity left by a hit is used up once. The neighbours and the piece start a
        // released swing, the impulse is applied at the centre if the body is dynamic, and the
        // velocity is cleared.
        if (object->m_ImpactVelocity != Vector2())
        {
            SetInMotion(object, true);
            if (object != m_Dragged)
            {
                object->m_MotionState = CGOWebObject::MS_Released;
                object->m_MotionStateTime = now;
            }
            if (body->IsDynamic())
                body->ApplyImpulse(object->m_ImpactVelocity, body->GetWorldCenter());
            object->m_ImpactVelocity = Vector2();
        }
        // After SwingTime (1 second) of free swinging, the piece is made kinematic and starts
        // gliding home. A held piece stays dynamic until it is released.
        if (object->m_MotionState == CGOWebObject::MS_Released && now - object->m_MotionStateTime > SwingTime)
        {
            body->SetBodyType(PBT_Kinematic);
            object->m_MotionState = CGOWebObject::MS_Returning;
        }
        // Each tick closes min(1, 20·dt) of the gap; at 60 ticks a second that is a third of it,
        // so the glide slows near home. Within 0.001 units the piece is snapped, made static and
        // marked resting.
        if (object->m_MotionState == CGOWebObject::MS_Returning)
        {
            const Vector3 position = body->GetTransform()->GetPosition();
            const Vector3 home = object->m_RestPosition - position;
            if (home.Length() < 0.001f)
            {
                body->SetBodyType(PBT_Static);
                body->SetPosition(object->m_RestPosition);
                object->m_MotionState = CGOWebObject::MS_Resting;
            }
            else
                body->SetPosition(position + home * std::min(1.0f, ReturnSpeed * dt));
        }
        // A target of exactly 0 means no turn is pending, which is why callers ask for 0.01 to
        // turn a piece back upright.
        if (object->m_TargetRotation != 0.0f)
            if (CNode* sprite = body->GetChildren(); sprite && sprite->GetTransform())
            {
                const float current = sprite->GetTransform()->GetRotation().z;
                const float diff = MathUtils::DistanceBetweenAngles(current, object->m_TargetRotation);
                // The same min(1, 20·dt) easing is used here. Within 0.01 of the target the angle
                // snaps and the request is cleared.
                float next = current + diff * std::min(1.0f, dt * 20.0f);
                if (std::fabs(diff) < 0.01f)
                {
                    next = object->m_TargetRotation;
                    object->m_TargetRotation = 0.0f;
                }
                // The body's first child and the node after it get the same angle.
                for (CNode* turned : {sprite, sprite->GetNextSibling()})
                    if (turned && turned->GetTransform())
                    {
                        Vector3 rotation = turned->GetTransform()->GetRotation();
                        rotation.z = next;
                        turned->GetTransform()->SetRotation(rotation);
                    }
            }
    }
}

// ---------------------------------------------------------------------------------------------------
// Input

bool CGOWebController::OnInputEvent(int device, InputAction::EInputAction action, const Vector3& position, void*)
{
    using namespace InputAction;
    // Only the pointer device is handled. Every path returns false, so other nodes see the same
    // events.
    if (device != INPUT_POINTER)
        return false;
    if (action == IA_Press)
    {
        // A press is ignored while input is blocked or a piece is already held.
        if (m_InputBlocked || m_Dragged)
            return false;
        const Vector3 world = Flat(ToWorld(position));
        // The first draggable piece in list order within GrabRadius (0.5) is taken, which is not
        // always the nearest.
        for (CGOWebObject* object : m_WebObjects)
        {
            if (object->IsMarkedToDestroy() || !object->HasWBFlag(WBF_IsDraggable) || !object->GetBody())
                continue;
            const Vector3 offset = Flat(object->GetBodyPosition()) - world;
            if (offset.Length() < GrabRadius)
            {
                m_TouchPoint = position;
                // The offset keeps the grab point under the pointer, so the body does not jump to
                // the pointer on the first move.
                m_GrabOffset = offset;
                m_GrabPosition = object->GetBodyPosition();
                OnGrab(object);
                break;
            }
        }
    }
    else if (action == IA_Release)
    {
        if (m_Dragged)
            OnLetGo();
    }
    else if (action == IA_Move && m_Dragged)
    {
        // The world hands moves over as where the pointer is now.
        m_TouchPoint = position;
        // The target is clamped to MaxPull from the rest position: a pull of (1.4, 0) has length
        // 1.4 and is scaled by 0.5 to (0.7, 0). Shorter pulls pass unchanged, so the division
        // never sees zero.
        Vector3 target = Flat(ToWorld(m_TouchPoint)) + m_GrabOffset;
        const Vector3 rest = m_Dragged->m_RestPosition;
        Vector3 pull = target - rest;
        pull.z = 0.0f;
        const float length = pull.Length();
        if (length >= MaxPull)
            target = rest + pull * (MaxPull / length);
        // z comes from the rest position, so dragging leaves the piece's depth as it was.
        target.z = rest.z;
        m_Dragged->GetBody()->SetPosition(target);
        OnDrag();
    }
    return false;
}

void CGOWebController::OnGrab(CGOWebObject* object)
{
    // Neighbours are held before m_Dragged is set, so the grabbed piece is among the ends
    // SetInMotion changes. It is then made kinematic here to follow the pointer; its layer of 100
    // goes back to 0 on let go.
    SetInMotion(object, false);
    m_Dragged = object;
    object->GetBody()->SetBodyType(PBT_Kinematic);
    object->GetBody()->SetLayer(100);
}

void CGOWebController::OnLetGo()
{
    CGOWebObject* held = m_Dragged;
    if (!held)
        return;
    // m_Dragged is cleared before SetInMotion, so the released piece swings with its neighbours.
    // It is also marked released here, which covers a piece with no links.
    m_Dragged = nullptr;
    const float now = GameTime();
    SetInMotion(held, true);
    held->m_MotionState = CGOWebObject::MS_Released;
    held->m_MotionStateTime = now;
    if (CPhysicsBody2DNode* body = held->GetBody())
    {
        body->SetLayer(0);
        body->SetBodyType(PBT_Dynamic);
    }
}
