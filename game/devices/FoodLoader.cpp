/*
 * Keeps a magazine of display-only web-object pieces as the loader's children. The pieces are made
 * from the Objects templates in rotation and laid out in a row to the left of the loader. On each
 * tick, once ReloadDelay of game time has passed, nothing is flying and the target sucker is
 * empty, it sends a global "reload". On that message, Reload makes a live instance of the front
 * piece's template, destroys the front piece, appends a new piece, lays the row out again, replays
 * the motion sprite and launches the instance through the controller.
 */
#include "game/devices/FoodLoader.h"

#include "core/Check.h"
#include "drawables/MotionSpriteNode.h"
#include "drawables/SpriteNode.h"
#include "game/devices/DeviceSupport_internal.h"
#include "game/devices/WebObjectSucker.h"
#include "game/web/WebControllerGame.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsShape2D.h"
#include "scene/Game.h"
#include "scene/World.h"

VESK_IMPLEMENT_CLASS(CGOFoodLoader, CClass::CF_Placeable)

namespace
{
// The node whose transform places a piece: its body (whose position is a world position), else itself.
CNode* Placed(CGOWebObject* piece)
{
    // Only the first child is checked.
    CNode* body = Cast<CPhysicsBody2DNode>(piece->GetChildren());
    return body ? body : piece;
}
}

CGOFoodLoader::CGOFoodLoader()
{
    // Without this flag OnTick would not run.
    SetFlag(NF_Tickable);
}

void CGOFoodLoader::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, WebObjectToLoad, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Objects, IProperty::PF_Editable);
}

void CGOFoodLoader::OnRelease()
{
    // The IsBelow check makes sure the sprite is still in this subtree before it is dereferenced.
    if (Devices::IsBelow(this, m_Motion) && m_Motion->HasEventListener(NE_AnimationFinished))
        m_Motion->GetEventListener(NE_AnimationFinished)->Disconnect(this, &CGOFoodLoader::OnMotionFinished);
    m_Motion = nullptr;
    CNode::OnRelease();
}

void CGOFoodLoader::OnPlay()
{
    CNode::OnPlay();
    // The first reload can come no earlier than ReloadDelay after play starts.
    m_NextAllowed = Devices::GameTime() + ReloadDelay;
    m_Motion = Devices::FindMotionSprite(this);
    if (m_Motion)
    {
        // The sprite stays hidden until a reload shows it, and OnMotionFinished hides it again.
        m_Motion->Show(false);
        m_Motion->GetEventListener(NE_AnimationFinished)->Connect(this, &CGOFoodLoader::OnMotionFinished);
    }
    // While physics is paused the magazine starts with 4 pieces instead of 5.
    const unsigned count = (GWorld && GWorld->IsPhysicsPaused()) ? MagazineSize - 1 : MagazineSize;
    for (unsigned i = 0; i < count; ++i)
        if (!AddPiece())
            break;
    LayOut();
}

void CGOFoodLoader::OnMotionFinished(CNode*, unsigned char, void*)
{
    if (m_Motion)
        m_Motion->Show(false);
}

std::vector<CGOWebObject*> CGOFoodLoader::GetPieces() const
{
    std::vector<CGOWebObject*> pieces;
    for (CNode* child = GetChildren(); child; child = child->GetNextSibling())
        if (auto* piece = Cast<CGOWebObject>(child); piece && !piece->IsMarkedToDestroy())
            pieces.push_back(piece);
    return pieces;
}

bool CGOFoodLoader::AddPiece()
{
    if (m_Objects.empty() || !GWorld)
        return false;
    // The templates are used in turn: with three names, the calls take 0, 1, 2, 0, …
    const std::string name = m_Objects[m_NextObject % m_Objects.size()];
    m_NextObject = (m_NextObject + 1) % unsigned(m_Objects.size());
    auto* piece = Cast<CGOWebObject>(GWorld->CreateTemplateInstance(name, false));
    if (!piece)
    {
        VeskLog(LOG_General, "Food loader '%s': '%s' is not a web object template", GetName().c_str(), name.c_str());
        return false;
    }
    // The piece is named after its template; Reload later creates the shot from the front piece's
    // name.
    piece->m_Name = CName(name);
    if (CSpriteNode* sprite = piece->GetSprite())
    {
        sprite->Pause(true, false);
        // The kind is taken from the sprite's texture, and Reload copies it to the shot.
        piece->m_Kind = CName(sprite->m_Texture);
    }
    // A piece in the magazine is only a picture: it must not collide or be grabbed.
    if (auto* body = Cast<CPhysicsBody2DNode>(piece->GetChildren()))
    {
        for (CPhysicsShape2D* shape : body->m_Shapes)
            if (shape)
                shape->Release();
        // The list is cleared after the shapes are released so that it keeps no released shapes,
        // and the body is made static.
        body->m_Shapes.clear();
        body->m_BodyType = PBT_Static;
    }
    piece->SetWBFlags(0);
    AddChild(piece);
    return true;
}

void CGOFoodLoader::LayOut()
{
    const Vector3 origin = Devices::WorldPosition(this);
    int index = 0;
    for (CGOWebObject* piece : GetPieces())
    {
        CNode* placed = Placed(piece);
        // An attached piece slides through a queued "MoveByOffset" action whose first figure
        // equals PieceSpacing.
        if (placed->IsAttached() && GActionManager)
            GActionManager->AddQueue({"MoveByOffset:" + CppActionManager::Handle(placed) + ",0.71,0,0,0.2"}, nullptr, nullptr);
        else
        {
            CTransform* transform = placed->GetTransform() ? placed->GetTransform() : placed->CreateTransform();
            // Piece i sits at origin.x - 0.32 - 0.71·i: index 2 is 1.74 left of the loader.
            Vector3 at(origin.x - FirstOffset - PieceSpacing * float(index), origin.y, origin.z);
            // The row is laid out in the world; a piece that moves with the loader (the template's body
            // under a web object without a place of its own) takes its place relative to the loader.
            if (!(transform->GetFlags() & TF_IgnoreParentTranslation))
                at = at - origin;
            // For example, with the loader at x 10, index 0 goes to world x 9.68, or to local x
            // -0.32 once the origin is subtracted.
            transform->SetPosition(at);
        }
        ++index;
    }
}

void CGOFoodLoader::OnTick(float dt)
{
    CNode::OnTick(dt);
    // Nothing happens while the game is not playing or during the delay.
    if (!Devices::IsPlaying() || Devices::GameTime() < m_NextAllowed)
        return;
    CGOWebControllerGame* controller = Devices::Controller();
    // A copy in flight blocks reloading.
    if (!controller || controller->GetFlying())
        return;
    auto* sucker = Cast<CGOWebObjectSucker>(m_WebObjectToLoad);
    if (!sucker || sucker->IsLoaded())
        return;
    // The time is set before the message goes out, so the next ticks do not send it again.
    m_NextAllowed = Devices::GameTime() + ReloadDelay;
    if (GGame)
        GGame->SendGlobalMessage("reload", 0);
}

void CGOFoodLoader::OnGlobalMessage(const std::string& message, unsigned int value)
{
    if (message == "reload")
        Reload();
}

void CGOFoodLoader::Reload()
{
    std::vector<CGOWebObject*> pieces = GetPieces();
    CGOWebControllerGame* controller = Devices::Controller();
    // The flying check is repeated here because "reload" can reach this method without going
    // through OnTick.
    if (pieces.empty() || !GWorld || !controller || controller->GetFlying())
        return;
    CGOWebObject* front = pieces.front();
    // The shot and the front piece's position are taken before the front piece is destroyed.
    auto* shot = Cast<CGOWebObject>(GWorld->CreateTemplateInstance(front->GetName().c_str(), false));
    const Vector3 at = Devices::WorldPosition(Placed(front));
    // GetPieces now skips the destroyed front piece, so AddPiece and LayOut move the rest up one
    // place.
    front->Destroy();
    AddPiece();
    LayOut();
    if (m_Motion)
    {
        m_Motion->Show(true);
        const std::string animation = m_Motion->m_Animation;
        // Clearing the animation and setting it again restarts it from the beginning.
        m_Motion->SetAnimation(std::string(), 0);
        m_Motion->SetAnimation(animation, 0);
    }
    // If the template could not be created, the row has still advanced by one piece.
    if (!shot)
        return;
    shot->m_Kind = front->m_Kind;
    if (CNode* placed = Placed(shot))
    {
        CTransform* transform = placed->GetTransform() ? placed->GetTransform() : placed->CreateTransform();
        transform->SetPosition(at);
    }
    // The shot is launched at (ReloadSpeed, 0) = (5, 0).
    controller->LaunchCopy(shot, Vector2(ReloadSpeed, 0.0f));
    shot->Release();
    ActionAudio().PlaySound("wish", 0.75f);
}
