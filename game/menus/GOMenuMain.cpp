/*
 * Binds the main menu's seven body buttons and the quit box's two buttons to global messages, and
 * opens or closes the quit box with fades. The instance whose box is open is kept in a file-level
 * pointer shared by every instance, so the static IsQuitBoxOpen can answer without a node.
 * OnRelease and ShowQuitBox clear that pointer only when this instance holds it.
 */
#include "game/menus/GOMenuMain.h"

#include "logic/ActionManager.h"
#include "scene/Game.h"

VESK_IMPLEMENT_CLASS(CGOMenuMain, CClass::CF_Placeable)

namespace
{
const CGOMenuMain* s_OpenBox = nullptr;
}

CGOMenuMain::CGOMenuMain() = default;

CNode* CGOMenuMain::Part(const char* name) const
{
    // The scene's nodes are this node's siblings below the sub-scene.
    return GetParent() ? GetParent()->FindChildByPath(name) : nullptr;
}

void CGOMenuMain::OnPlay()
{
    CNode* root = GetParent();
    struct SButton
    {
        const char* path;
        const char* message;
    };
    for (const SButton& button : {SButton{"PlayBody", "OnClickPlay"}, SButton{"SettingsBody", "OnClickSettings"},
                                  SButton{"ShopBody", "OnClickExtras"}, SButton{"MoreFunBody", "OnClickMoreFun"},
                                  SButton{"ProfilesBody", "OnClickProfiles"}, SButton{"GCBody", "ShowLeaderboards"},
                                  SButton{"QuitBody", "ShowQuitMsgBox"}})
        m_Buttons.Bind(root, button.path, button.message);
    m_Buttons.Bind(root, "QuitMsgBox.Yes", "ExitApp", "click");
    m_Buttons.Bind(root, "QuitMsgBox.No", "HideQuitMsgBox");
    // The box and its blocker both start hidden.
    if (CNode* box = Part("QuitMsgBox"))
        box->Show(false);
    if (CNode* blocker = Part("Blocker"))
        blocker->Show(false);
}

void CGOMenuMain::OnRelease()
{
    if (s_OpenBox == this)
        s_OpenBox = nullptr;
    m_Buttons.Clear();
    CNode::OnRelease();
}

bool CGOMenuMain::IsQuitBoxOpen()
{
    return s_OpenBox != nullptr;
}

void CGOMenuMain::ShowQuitBox(bool on)
{
    // Opening claims the pointer. Closing clears it only when this instance holds it, so another
    // instance's open box stays recorded.
    s_OpenBox = on ? this : (s_OpenBox == this ? nullptr : s_OpenBox);
    for (const char* name : {"QuitMsgBox", "Blocker"})
    {
        CNode* node = Part(name);
        if (!node)
            continue;
        if (!GActionManager)
        {
            node->Show(on);
            continue;
        }
        const std::string h = CppActionManager::Handle(node);
        // Pending actions are removed first, so a quick open then close cannot end on a stale
        // hide. The node is shown so that the fade is visible either way.
        node->RemoveActions();
        node->Show(true);
        // Hidden for real once faded out, so the closed box takes no clicks.
        if (on)
            GActionManager->AddQueue({"Fade:" + h + ",0,1,0.2"}, node, nullptr);
        else
            GActionManager->AddQueue({"Fade:" + h + ",-1,0,0.2", "Wait:0.2", "Show:" + h + ",false"}, node, nullptr);
    }
}

void CGOMenuMain::OnGlobalMessage(const std::string& message, unsigned int value)
{
    if (message == "ShowQuitMsgBox")
        ShowQuitBox(true);
    else if (message == "HideQuitMsgBox")
        ShowQuitBox(false);
}
