#include "game/menus/GOGameplayOptions.h"

#include "scene/Game.h"

VESK_IMPLEMENT_CLASS(CGOGameplayOptions, CClass::CF_Placeable)

void CGOGameplayOptions::OnPlay()
{
    CNode::OnPlay();
    if (m_Pausing || !GGame)
        return;
    m_Pausing = true;
    GGame->SendGlobalMessage("OnPauseGame", 0);
}

void CGOGameplayOptions::Resume()
{
    if (!m_Pausing)
        return;
    m_Pausing = false;
    if (GGame)
        GGame->SendGlobalMessage("OnResumeGame", 0);
}

void CGOGameplayOptions::OnRelease()
{
    // Removed without a closing message (the level's scene went first): nobody is left to resume.
    m_Pausing = false;
    CNode::OnRelease();
}

void CGOGameplayOptions::OnGlobalMessage(const std::string& message, unsigned int value)
{
    // Skipping may be refused (no chances left) and leaves the options open: it does not resume here.
    if (message == "ResumeGame" || message == "OnEscKey" || message == "RestartLevel" || message == "BackToMenu")
        Resume();
}
