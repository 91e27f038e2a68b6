/*
 * Runs a switch that thrown food toggles, with its on/off state held only in the motion sprite's
 * animation name. OnInitialize links the sprite's animation-finished event so each switch
 * transition settles into its idle loop. OnHitByThrown turns the switch on or, unless one-way,
 * off, and starts a countdown when "Timer" is set. OnTick counts down and calls TurnOff at zero.
 * The undo pair stores the animation name and replays it, running "ON_SWITCH_UNDO" only when the
 * name changed.
 */
#include "game/devices/WebObjectSwitch.h"

#include "drawables/MotionSpriteNode.h"
#include "game/devices/DeviceSupport_internal.h"
#include "gui/TextNode.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "physics/PhysicsBody2DNode.h"

#include <cmath>

VESK_IMPLEMENT_CLASS(CGOWebObjectSwitch, CClass::CF_Placeable)

namespace
{
constexpr float LabelFade = 0.5f;
}

void CGOWebObjectSwitch::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Timer, IProperty::PF_Editable);
    VESK_PROPERTY(builder, OneWay, IProperty::PF_Editable);
}

CGOWebObjectSwitch::CGOWebObjectSwitch()
{
    SetFlag(NF_Tickable);
}

void CGOWebObjectSwitch::OnInitialize()
{
    CGOWebObject::OnInitialize();
    // Without a motion sprite every animation name reads empty, so IsOn reports on and no
    // animation plays.
    m_Motion = Devices::FindMotionSprite(this);
    if (m_Motion)
        m_Motion->GetEventListener(NE_AnimationFinished)->Connect(this, &CGOWebObjectSwitch::OnAnimationFinished);
}

void CGOWebObjectSwitch::OnRelease()
{
    // Disconnects only while the sprite is still below this node; otherwise no listener is
    // touched.
    if (Devices::IsBelow(this, m_Motion) && m_Motion->HasEventListener(NE_AnimationFinished))
        m_Motion->GetEventListener(NE_AnimationFinished)->Disconnect(this, &CGOWebObjectSwitch::OnAnimationFinished);
    m_Motion = nullptr;
    m_Label = nullptr;
    CGOWebObject::OnRelease();
}

void CGOWebObjectSwitch::OnPlay()
{
    CGOWebObject::OnPlay();
    // The label is looked up under the body, or under the first child when there is no body.
    CNode* body = GetBody() ? static_cast<CNode*>(GetBody()) : GetChildren();
    m_Label = body ? Cast<CTextNode>(body->FindChildByPath("TimeBack.Label")) : nullptr;
    // The label's parent frame is what fades, so it starts hidden until a timed switch turns on.
    if (m_Label && m_Label->GetParent())
        m_Label->GetParent()->Show(false);
}

std::string CGOWebObjectSwitch::CurrentAnimation() const
{
    return m_Motion ? m_Motion->m_Animation : std::string();
}

bool CGOWebObjectSwitch::IsOn() const
{
    // Any name without "red" counts as on, including the empty name. For example "idle_green" and
    // "switch_green" are on, "idle_red" is off.
    return CurrentAnimation().find("red") == std::string::npos;
}

void CGOWebObjectSwitch::OnAnimationFinished(CNode*, unsigned char, void* payload)
{
    // Without a payload the sprite's current name is used instead.
    const std::string finished = payload ? *static_cast<const std::string*>(payload) : CurrentAnimation();
    if (finished == "switch_green")
        Devices::PlayAnimation(m_Motion, "idle_green", 0);
    else if (finished == "switch_red")
        Devices::PlayAnimation(m_Motion, "idle_red", 0);
}

void CGOWebObjectSwitch::FadeLabel(float from, float to)
{
    // The fade works on the label's parent frame; without a label nothing happens.
    CNode* frame = m_Label ? m_Label->GetParent() : nullptr;
    if (!frame)
        return;
    frame->Show(true);
    // Fades over LabelFade (0.5 s) through the action manager; without one the frame jumps
    // straight to `to`.
    if (GActionManager)
        GActionManager->FX_Fade(frame, from, to, LabelFade, nullptr);
    else
        frame->SetTransparency(to);
}

void CGOWebObjectSwitch::ShowSeconds(int seconds)
{
    m_LastShown = seconds;
    if (m_Label)
        m_Label->SetText(std::to_string(seconds));
}

bool CGOWebObjectSwitch::OnHitByThrown(CGOWebObject* thrown)
{
    if (!thrown)
        return false;
    // Off: turns on and, if timed, starts the countdown.
    if (!IsOn())
    {
        if (m_Timer > 0.0f)
        {
            FadeLabel(0.0f, 1.0f);
            m_Remaining = m_Timer;
            // The first shown number is truncated: a Timer of 3.5 shows 3.
            ShowSeconds(int(m_Remaining));
        }
        Devices::PlayAnimation(m_Motion, "switch_green", 0);
        ExecuteQuillScript("ON_SWITCH_ON", this, false);
        ActionAudio().PlaySound("switch", -1.0f);
    }
    else if (!m_OneWay)
    {
        // Switching off by hand sets m_Remaining to 0, so OnTick stops counting down.
        m_Remaining = 0.0f;
        Devices::PlayAnimation(m_Motion, "switch_red", 0);
        ActionAudio().PlaySound("switch", -1.0f);
        ExecuteQuillScript("ON_SWITCH_OFF", this, false);
    }
    // Returns false in every case, so the thrown copy flies on.
    return false;
}

void CGOWebObjectSwitch::TurnOff()
{
    FadeLabel(1.0f, 0.0f);
    ActionAudio().PlaySound("switch", -1.0f);
    Devices::PlayAnimation(m_Motion, "switch_red", 0);
    ExecuteQuillScript("ON_SWITCH_OFF", this, false);
    m_Remaining = 0.0f;
}

void CGOWebObjectSwitch::OnTick(float dt)
{
    CGOWebObject::OnTick(dt);
    // The countdown only runs while the game is playing and a countdown is active.
    if (!Devices::IsPlaying() || m_Remaining <= 0.0f)
        return;
    // A tick sounds each time the whole-second part drops. For example, 3.0 becomes 2.98 after dt
    // 0.02: before is 3, whole is 2, and 3 is shown.
    const int before = int(std::floor(m_Remaining));
    m_Remaining -= dt;
    if (m_Remaining <= 0.0f)
    {
        // TurnOff clears m_Remaining, so later ticks return at once.
        TurnOff();
        return;
    }
    const int whole = int(std::floor(m_Remaining));
    if (whole != before)
    {
        ActionAudio().PlaySound("tick", -1.0f);
        ShowSeconds(whole + 1);
    }
}

void CGOWebObjectSwitch::StoreUndoState()
{
    CGOWebObject::StoreUndoState();
    m_UndoAnimation = CurrentAnimation();
}

void CGOWebObjectSwitch::RestoreUndoState()
{
    // Only a changed animation is undone: pending label fades are dropped, the frame is hidden and
    // the countdown stops before the stored animation plays.
    if (m_Motion && m_UndoAnimation != CurrentAnimation())
    {
        if (m_Label && m_Label->GetParent())
        {
            m_Label->GetParent()->RemoveActions();
            m_Label->GetParent()->Show(false);
        }
        m_Remaining = 0.0f;
        Devices::PlayAnimation(m_Motion, m_UndoAnimation, 0);
        ExecuteQuillScript("ON_SWITCH_UNDO", this, false);
    }
    CGOWebObject::RestoreUndoState();
}
