/*
 * Turns clicks on menu input areas into presses. FindInput resolves a path to an input area. Bind
 * connects that area's click signal once and stores its message and sound in m_Bindings, keyed by
 * the input. OnClick looks the input up and hands its parent drawable to Press. Press locks input
 * for Cooldown and plays the sound. It then has a plum action send the message when the plum ends,
 * or sends the message at once when no plum can run.
 */
#include "game/menus/MenuButtons.h"

#include "core/Check.h"
#include "gui/InputAreaNode.h"
#include "logic/ActionManager.h"
#include "logic/ActionNode.h"
#include "logic/ActionTargets.h"
#include "scene/Game.h"
#include "scene/Input.h"

CNode* CMenuButtons::FindInput(CNode* root, const std::string& path)
{
    CNode* node = root ? root->FindChildByPath(path) : nullptr;
    // A failed lookup returns null, and a node that is already an input area is used as it is;
    // otherwise its child "Input" is tried before "Area".
    if (!node || Cast<CInputAreaNode>(node))
        return node;
    for (const char* name : {"Input", "Area"})
        if (CNode* input = node->FindChildByName(name))
            return input;
    return nullptr;
}

bool CMenuButtons::Bind(CNode* root, const std::string& path, const std::string& message, const std::string& sound)
{
    CNode* input = FindInput(root, path);
    if (!input)
    {
        VeskLog(LOG_General, "Menu '%s': no button \"%s\"", root ? root->GetName().c_str() : "", path.c_str());
        return false;
    }
    // The signal is connected only on the first bind of an input; binding it again only replaces
    // message and sound, so one click calls OnClick once.
    if (m_Bindings.find(input) == m_Bindings.end())
        input->GetEventListener(CNode::NE_Click)->Connect(this, &CMenuButtons::OnClick);
    m_Bindings[input] = {message, sound};
    return true;
}

void CMenuButtons::Clear()
{
    // The inputs may already be gone (a scene is released as a whole): they are not touched. Their
    // signals go with them, so a binding never outlives its scene.
    m_Bindings.clear();
}

void CMenuButtons::OnClick(CNode* input, unsigned char event, void* payload)
{
    auto found = m_Bindings.find(input);
    if (found == m_Bindings.end())
        return;
    // The button is the drawable the area lies on.
    CNode* button = input->GetParent() && Cast<CInputAreaNode>(input) ? input->GetParent() : input;
    Press(button, found->second.m_Message, found->second.m_Sound);
}

void CMenuButtons::Press(CNode* button, const std::string& message, const std::string& sound)
{
    if (GInput)
        GInput->LockInput(Cooldown);
    // An empty sound name gives a silent press.
    if (!sound.empty())
        ActionAudio().PlaySound(sound, -1.0f);
    // Without an action manager or a button there is no runner, and the message goes out at once
    // with value 0.
    CActionNode* runner = GActionManager && button ? GActionManager->FX_Plum(button, PlumAmount) : nullptr;
    if (runner)
        runner->AddAction("Msg:" + message);
    else if (GGame)
        GGame->SendGlobalMessage(message, 0);
}
