/*
 * Shows the splash and then the title scene. On play it applies the starting profile's audio and
 * hooks the screen-wide "Skip" input. It then queues actions on the "Splash" node: fade in, wait,
 * fade out, then the "Next" message, which changes to "start". A skip press or Esc calls Skip,
 * which clears the splash's actions and queues a short fade ending in the same message. If there
 * is no splash node or action manager, the title scene comes at once.
 */
#include "game/menus/GOSplashScreen.h"

#include "game/menus/GOSettings.h"
#include "game/menus/MenuButtons.h"
#include "game/progress/GameData.h"
#include "logic/ActionManager.h"
#include "scene/World.h"

VESK_IMPLEMENT_CLASS(CGOSplashScreen, CClass::CF_Placeable)

CGOSplashScreen::CGOSplashScreen() = default;

CNode* CGOSplashScreen::Splash() const
{
    return GWorld ? GWorld->FindNodeByName("Splash") : nullptr;
}

void CGOSplashScreen::OnPlay()
{
    // Cleared on each play so that a scene played again can be skipped again.
    m_Leaving = false;
    // The volumes of the profile the game started with take effect before the first sound.
    if (GGameData)
        CGOSettings::ApplyAudio(GGameData->m_Settings);
    if (GWorld)
        m_SkipInput = CMenuButtons::FindInput(GWorld->GetRootNode(), "Skip");
    if (m_SkipInput)
        m_SkipInput->GetEventListener(NE_Press)->Connect(this, &CGOSplashScreen::OnSkipInput);
    CNode* splash = Splash();
    // With nothing to fade, Skip takes the same null path and changes the scene directly.
    if (!splash || !GActionManager)
    {
        Skip();
        return;
    }
    const std::string h = CppActionManager::Handle(splash);
    splash->SetTransparency(0.0f);
    GActionManager->AddQueue({"Fade:" + h + ",0,1,1", "WaitForActions", "Wait:2", "Fade:" + h + ",1,0,0.5",
                              "WaitForActions", "Msg:Next"},
                             splash, nullptr);
}

void CGOSplashScreen::OnRelease()
{
    // The skip area belongs to the same scene and goes with it (its signal with it): nothing to undo.
    m_SkipInput = nullptr;
    CNode::OnRelease();
}

void CGOSplashScreen::OnSkipInput(CNode* input, unsigned char event, void* payload)
{
    Skip();
}

void CGOSplashScreen::Skip()
{
    // A click, Esc and the show's own end can all arrive; only the first queues the exit fade or
    // changes the scene.
    if (m_Leaving)
        return;
    m_Leaving = true;
    CNode* splash = Splash();
    if (!splash || !GActionManager)
    {
        if (GWorld)
            GWorld->ChangeScene("start", true);
        return;
    }
    const std::string h = CppActionManager::Handle(splash);
    // The splash's running show actions are dropped before the short exit queue is added, so the
    // two do not run together.
    splash->RemoveActions();
    GActionManager->AddQueue({"Fade:" + h + ",-1,0,0.5", "WaitForActions", "Msg:Next"}, splash, nullptr);
}

void CGOSplashScreen::OnGlobalMessage(const std::string& message, unsigned int value)
{
    // "Next" ends both the full show and the exit fade, so both routes reach "start" the same way.
    if (message == "Next" && GWorld)
        GWorld->ChangeScene("start", true);
    else if (message == "OnEscKey")
        Skip();
}
