/*
 * Each tick it reads the remaining time from the running CGOWebControllerGame node, passes it to
 * the countdown, which may return a sound to play, and rewrites the label only when the formatted
 * text has changed.
 */
#include "game/flow/TimeVisualizer.h"

#include "game/web/WebControllerGame.h"
#include "logic/ActionTargets.h"
#include "scene/World.h"

#include <cstdio>

VESK_IMPLEMENT_CLASS(CGOTimeVisualizer, CClass::CF_Placeable)

CGOTimeVisualizer::CGOTimeVisualizer() = default;

void CGOTimeVisualizer::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Label, IProperty::PF_Editable);
}

void CGOTimeVisualizer::OnInitialize()
{
    CNode::OnInitialize();
    SetTickable(true);
}

void CGOTimeVisualizer::OnRelease()
{
    m_Label = nullptr;
    CNode::OnRelease();
}

std::string CGOTimeVisualizer::Format(float remaining)
{
    const int seconds = CCountdown::WholeSeconds(remaining);
    char text[32];
    // Minutes are not padded and seconds are padded to two digits: 75 seconds gives "1:15" and 9
    // gives "0:09".
    std::snprintf(text, sizeof(text), "%s:%02d", std::to_string(seconds / 60).c_str(), seconds % 60);
    return text;
}

float CGOTimeVisualizer::RemainingTime()
{
    CNode* node = GWorld ? GWorld->FindNodeByClass("CGOWebControllerGame") : nullptr;
    auto* controller = Cast<CGOWebControllerGame>(node);
    // Without a world or a controller node the time is 0.
    return controller ? controller->GetRemainingTime() : 0.0f;
}

void CGOTimeVisualizer::OnTick(float dt)
{
    const float remaining = RemainingTime();
    const std::string sound = m_Countdown.Update(remaining);
    if (!sound.empty())
        ActionAudio().PlaySound(sound, -1.0f);
    const std::string text = Format(remaining);
    // Comparing with m_Shown avoids calling SetText on every tick when the seconds have not
    // changed.
    if (m_Label && text != m_Shown)
    {
        m_Shown = text;
        ActionText().SetText(m_Label, text);
    }
}
