#pragma once
#include "game/menus/MenuButtons.h"
#include "scene/Node.h"

// The main buttons of the menu (scene "menu_main", the menu's body "Game"): play, settings, extras,
// more fun, profiles, scores and quit, and the quit box ("QuitMsgBox" over its "Blocker") that Esc or the
// quit button opens: "Yes" leaves the game, "No" closes the box. Main thread only.
class CGOMenuMain : public CNode
{
    VESK_DECLARE_CLASS(CGOMenuMain, CNode)
public:
    CGOMenuMain();
    void InitClass(CPropertyBuilder& builder) {}

    void OnPlay() override;
    void OnRelease() override;
    void OnGlobalMessage(const std::string& message, unsigned int value) override;

    void ShowQuitBox(bool on);
    static bool IsQuitBoxOpen();

private:
    CNode* Part(const char* name) const;

    CMenuButtons m_Buttons;
};
