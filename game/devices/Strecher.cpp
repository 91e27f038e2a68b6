/*
 * Cycles a child sprite between hidden and shown phases of random length. While shown, the
 * sprite's x scale rises from 0 to 1 over StrechTime and falls back over the phase's last
 * StrechTime. An owned texture matrix, rebound each tick, makes the picture repeat. The sprite's
 * first child is kept at the stretched end. Each tick also tests the stretched area against the
 * controller's flying copy.
 */
#include "game/devices/Strecher.h"

#include "drawables/SpriteNode.h"
#include "game/devices/DeviceSupport_internal.h"
#include "game/web/WebControllerGame.h"
#include "game/web/WebObject.h"
#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsWorld2D.h"
#include "render/RenderObject.h"
#include "resources/Texture.h"
#include "scene/World.h"

#include <algorithm>
#include <cmath>
#include <vector>

VESK_IMPLEMENT_CLASS(CGOStrecher, CClass::CF_Placeable)

namespace
{
constexpr float DegToRad = 0.017453292519943295f;
}

CGOStrecher::CGOStrecher()
{
    SetFlag(NF_Tickable);
}

void CGOStrecher::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, StrechTime, IProperty::PF_Editable);
    VESK_PROPERTY(builder, StartDelay, IProperty::PF_Editable);
    VESK_PROPERTY(builder, VisibleInterval, IProperty::PF_Editable);
    VESK_PROPERTY(builder, HiddenInterval, IProperty::PF_Editable);
}

void CGOStrecher::OnRelease()
{
    // The sprite's render object points at this node's matrix.
    if (Devices::IsBelow(this, m_Sprite))
        for (RenderObject* object : m_Sprite->GetRenderObjects())
            if (object->m_TexMatrix == &m_TextureMatrix)
                object->m_TexMatrix = nullptr;
    m_Sprite = nullptr;
    m_SeenFlying = nullptr;
    CNode::OnRelease();
}

bool CGOStrecher::IsOut() const
{
    return m_Sprite && m_Sprite->IsShown();
}

void CGOStrecher::OnPlay()
{
    CNode::OnPlay();
    m_Sprite = nullptr;
    // Only the first CSpriteNode child is used. Without one, m_Sprite stays null and OnTick does
    // nothing.
    for (CNode* child = GetChildren(); child && !m_Sprite; child = child->GetNextSibling())
        m_Sprite = Cast<CSpriteNode>(child);
    if (!m_Sprite)
        return;
    m_Sprite->Show(false);
    if (!m_Sprite->GetTransform())
        m_Sprite->CreateTransform();
    // The sprite's size along x, floored at 0.01 so the texture scale and the stretched length
    // never collapse to zero.
    m_Width = std::max(m_Sprite->GetRealSize(false).x, 0.01f);
    // Clamped across the stretch, repeating along it.
    if (CTexture* texture = m_Sprite->GetTextureObject())
        texture->SetClamping(false, true);
    // A non-negative StartDelay sets the first hidden phase exactly. A negative one, the default,
    // uses a quarter of a random hidden interval, so 1.6 gives 0.4 seconds.
    m_Timer = m_StartDelay >= 0.0f ? m_StartDelay : Devices::RandomIn(m_HiddenInterval) * 0.25f;
    m_PhaseLength = m_Timer;
    m_Stretch = 0.0f;
}

void CGOStrecher::OnTick(float dt)
{
    CNode::OnTick(dt);
    if (!m_Sprite || !Devices::IsPlaying())
        return;
    m_Timer -= dt;
    if (m_Timer <= 0.0f)
    {
        // The end of a phase flips visibility. A sprite that becomes shown starts a visible
        // interval, and a hidden one starts a hidden interval.
        const bool out = !m_Sprite->IsShown();
        m_Sprite->Show(out);
        m_PhaseLength = std::max(0.0f, Devices::RandomIn(out ? m_VisibleInterval : m_HiddenInterval));
        m_Timer = m_PhaseLength;
    }
    UpdateStretch();
    HitTest();
}

void CGOStrecher::UpdateStretch()
{
    if (!m_Sprite->IsShown())
    {
        m_Stretch = 0.0f;
        return;
    }
    // With StrechTime 0.2 and a 1.5 second phase, 0.1 s in gives 0.5, the middle gives 1, and 0.05
    // s before the end gives 0.25. Phases shorter than twice StrechTime never reach 1. The 1e-4
    // floor avoids dividing by zero.
    const float into = m_PhaseLength - m_Timer;
    const float s = std::max(m_StrechTime, 1e-4f);
    if (into < s)
        m_Stretch = into / s;
    else if (m_Timer < s)
        m_Stretch = m_Timer / s;
    else
        m_Stretch = 1.0f;
    m_Stretch = std::clamp(m_Stretch, 0.0f, 1.0f);
    CTransform* transform = m_Sprite->GetTransform();
    Vector3 scale = transform->GetScale();
    scale.x = m_Stretch;
    transform->SetScale(scale);
    // The u scale equals the stretched length: width 3 at stretch 0.5 gives 1.5.
    m_TextureMatrix = Matrix::MakeScale(Vector3(m_Width * m_Stretch, 1.0f, 1.0f));
    BindTextureMatrix();
    if (CNode* end = m_Sprite->GetChildren(); end && end->GetTransform())
    {
        // The end is the sprite's child: it follows the sprite's place but not its stretch or turn.
        const float angle = transform->GetRotation().z * DegToRad;
        const float length = m_Width * m_Stretch;
        CTransform* endTransform = end->GetTransform();
        // Because the end ignores the parent's turn and scale, its position is computed here along
        // the sprite's angle at the stretched length, and the rotation is copied over.
        endTransform->SetFlags(endTransform->GetFlags() | TF_IgnoreParentRotation | TF_IgnoreParentScale);
        endTransform->SetPosition(Vector3(std::cos(angle), std::sin(angle), 0.0f) * length);
        endTransform->SetRotation(transform->GetRotation());
    }
}

void CGOStrecher::BindTextureMatrix()
{
    // The sprite may have made its render objects again (a texture change); bind the new one too.
    if (!m_Sprite->GetRenderObjects().empty())
        m_Sprite->GetRenderObjects().front()->m_TexMatrix = &m_TextureMatrix;
}

void CGOStrecher::HitTest()
{
    CGOWebControllerGame* controller = Devices::Controller();
    CGOWebObject* copy = controller ? controller->GetFlying() : nullptr;
    // A copy can be hit only after it has been the flying one for ThrowGrace seconds, counted from
    // when it was first seen here.
    if (copy != m_SeenFlying)
    {
        m_SeenFlying = copy;
        m_SeenFlyingAt = Devices::GameTime();
    }
    if (!copy || !IsOut() || m_Stretch <= 0.0f || Devices::GameTime() - m_SeenFlyingAt < ThrowGrace)
        return;
    auto* physics = GWorld ? Cast<CPhysicsWorld2D>(GWorld->GetPhysicsWorld()) : nullptr;
    CPhysicsBody2DNode* copyBody = copy->GetBody();
    if (!physics || !copyBody)
        return;
    // The stretched rectangle, turned with the sprite and moved to its world position, as a box.
    const CTransform* transform = m_Sprite->GetTransform();
    const float angle = transform->GetRotation().z * DegToRad;
    const Vector2 along(std::cos(angle), std::sin(angle));
    const Vector2 across(-along.y, along.x);
    const float length = m_Width * m_Stretch;
    const float half = m_Sprite->GetRealSize(false).y * 0.5f;
    const Vector3 at = Devices::WorldPosition(m_Sprite);
    const Vector2 origin(at.x, at.y);
    // The four corners of the turned rectangle are folded into one axis-aligned box for QueryAABB.
    // A turned stretch therefore tests a larger area than it covers.
    Vector2 low(1e30f, 1e30f);
    Vector2 high(-1e30f, -1e30f);
    for (const Vector2& corner : {origin + across * half, origin - across * half, origin + along * length + across * half,
                                  origin + along * length - across * half})
    {
        low = Vector2(std::min(low.x, corner.x), std::min(low.y, corner.y));
        high = Vector2(std::max(high.x, corner.x), std::max(high.y, corner.y));
    }
    std::vector<CPhysicsBody2DNode*> touched;
    physics->QueryAABB(low, high, touched);
    if (std::find(touched.begin(), touched.end(), copyBody) == touched.end())
        return;
    // A hit clears the controller's flying copy before the copy is removed with RE_Puff.
    controller->ForgetFlying();
    copy->Remove(CGOWebObject::RE_Puff, nullptr);
}
