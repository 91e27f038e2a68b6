/*
 * OnPlay shows the decoration, hides both leaderboard panels, binds the logo to the profiles,
 * greets the current profile, and then opens either the sub menu requested through the game data
 * or the main buttons. Only one body sub-scene exists at a time: SetBody destroys the old one
 * before adding the new one, and OpenSubMenu and CloseSubMenu keep the game data's menu depth in
 * step with the body. OnGlobalMessage routes clicks through the table below and handles Esc,
 * profile changes and the leaderboards.
 */
#include "game/menus/GOMenu.h"

#include "core/Check.h"
#include "game/menus/GOMenuMain.h"
#include "game/menus/GOMenuProfiles.h"
#include "game/progress/GameData.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "online/SocialGamingProvider.h"
#include "scene/Game.h"
#include "scene/SubSceneNode.h"
#include "scene/World.h"

VESK_IMPLEMENT_CLASS(CGOMenu, CClass::CF_Placeable)

namespace
{
struct SSubMenu
{
    const char* message;
    const char* scene;
};
// Maps each click message to the sub-menu scene it opens; OnGlobalMessage opens the first match
// and stops there.
const SSubMenu kSubMenus[] = {
    {"OnClickPlay", "menu_levels"},     {"OnClickSettings", "menu_settings"}, {"OnClickExtras", "menu_extras"},
    {"OnClickMoreFun", "menu_morefun"}, {"OnClickProfiles", "menu_profiles"},
};
}

CGOMenu::CGOMenu() = default;

void CGOMenu::OnPlay()
{
    if (!GWorld)
        return;
    for (const char* name : {"SunLightShafts", "SunFlare", "Branch", "BFly", "BFlyBee", "Rays"})
        if (CNode* node = GWorld->FindNodeByName(name))
            node->Show(true);
    // Both panels stay hidden until a "ShowLeaderboards" message briefly flashes one of them.
    for (const char* name : {"leaderboards", "NoGameCenter"})
        if (CNode* node = GWorld->FindNodeByName(name))
            node->Show(false);
    m_Buttons.Bind(GWorld->GetRootNode(), "Logo", "OnClickProfiles");
    if (GSocialGaming)
        GSocialGaming->Initialize();
    UpdatePlayerName();
    // A screen that sends the player back here may ask for a sub menu (the results: the levels).
    std::string reopen;
    // swap leaves the stored request empty, so a requested sub menu is opened only once.
    if (GGameData)
        reopen.swap(GGameData->m_MenuReturnScene);
    if (!reopen.empty())
        OpenSubMenu(reopen);
    else
        CloseSubMenu();
}

void CGOMenu::OnRelease()
{
    m_Buttons.Clear();
    m_Body = nullptr;
    CNode::OnRelease();
}

void CGOMenu::UpdatePlayerName()
{
    CNode* label = GWorld ? GWorld->FindNodeByName("MoreFun") : nullptr;
    label = label ? label->FindChildByName("PlayerName") : nullptr;
    if (!label || !GGameData)
        return;
    const auto& profiles = GGameData->GetProfiles();
    const unsigned current = GGameData->GetCurrentProfile();
    // A current index outside the profile list greets with an empty name.
    ActionText().SetText(label, "Hello,|" + (current < profiles.size() ? profiles[current].m_Name : std::string()));
}

void CGOMenu::SetBody(const std::string& name, const std::string& scene)
{
    // The old body is destroyed first, so only one body is present; this method uses GWorld
    // without checking it, which its callers have already done.
    if (m_Body)
        m_Body->Destroy();
    m_Body = CObject::CreateObject<CSubSceneNode>();
    m_Body->m_Name = CName(name);
    m_Body->m_Scene = scene;
    GWorld->AddNodeToRoot(m_Body);
}

void CGOMenu::OpenSubMenu(const std::string& scene)
{
    if (!GWorld)
        return;
    m_SubMenuScene = scene;
    SetBody("SubMenu", scene);
    if (GGameData)
        GGameData->m_MenuDepth = 1;
}

void CGOMenu::CloseSubMenu()
{
    if (!GWorld)
        return;
    m_SubMenuScene.clear();
    SetBody("Game", "menu_main");
    if (GGameData)
        GGameData->m_MenuDepth = 0;
    // The greeting is refreshed every time the main buttons come back.
    UpdatePlayerName();
}

void CGOMenu::OnGlobalMessage(const std::string& message, unsigned int value)
{
    for (const SSubMenu& sub : kSubMenus)
        if (message == sub.message)
        {
            OpenSubMenu(sub.scene);
            return;
        }
    if (message == "OnClickBack")
        CloseSubMenu();
    else if (message == "OnEscKey")
    {
        // Esc while a name is typed belongs to the text field.
        if (CGOMenuProfiles::IsEditingName())
            return;
        // Esc is handled in order: a name being typed keeps it, an open sub menu closes, and
        // otherwise the quit box is toggled.
        if (GGameData && GGameData->m_MenuDepth > 0)
            CloseSubMenu();
        else if (CGOMenuMain::IsQuitBoxOpen())
            GGame->SendGlobalMessage("HideQuitMsgBox", 0);
        else
            GGame->SendGlobalMessage("ShowQuitMsgBox", 0);
    }
    else if (message == "ProfileChanged")
        UpdatePlayerName();
    else if (message == "ShowLeaderboards")
    {
        // The "leaderboards" panel is used only when ShowUI returns true; without social gaming,
        // game data or a successful call, "NoGameCenter" is shown.
        const bool shown = GSocialGaming && GGameData && GSocialGaming->ShowUI(GGameData->m_LeaderboardId);
        CNode* panel = GWorld ? GWorld->FindNodeByName(shown ? "leaderboards" : "NoGameCenter") : nullptr;
        if (panel && GActionManager)
        {
            const std::string h = CppActionManager::Handle(panel);
            panel->Show(true);
            // The panel fades in over 0.5 seconds, stays for 3 and fades out over 0.5.
            GActionManager->AddQueue({"Fade:" + h + ",-1,1,0.5", "Wait:3", "Fade:" + h + ",-1,0,0.5"}, panel, nullptr);
        }
    }
}
