#pragma once
#include "game/menus/MenuButtons.h"
#include "scene/Node.h"

#include <string>

class CSubSceneNode;

// The menu frame (scene "menu"): the background with its decoration, the greeting of the current
// profile, the title logo (opens the profiles) and one body at a time: the main buttons ("menu_main" as
// the sub-scene "Game") or a sub menu (levels, settings, extras, more fun, profiles as "SubMenu"). Esc
// in a sub menu goes back to the main buttons; on the main buttons it asks whether to quit. The game
// state's menu depth says which is shown; a screen that returns here may name the sub menu to open.
// Main thread only.
class CGOMenu : public CNode
{
    VESK_DECLARE_CLASS(CGOMenu, CNode)
public:
    CGOMenu();
    void InitClass(CPropertyBuilder& builder) {}

    void OnPlay() override;
    void OnRelease() override;
    void OnGlobalMessage(const std::string& message, unsigned int value) override;

    // Replaces the body by the sub menu `scene` (depth 1).
    void OpenSubMenu(const std::string& scene);
    // Back to the main buttons (depth 0).
    void CloseSubMenu();
    const std::string& GetSubMenuScene() const { return m_SubMenuScene; }
    void UpdatePlayerName();

private:
    void SetBody(const std::string& name, const std::string& scene);

    CMenuButtons m_Buttons;
    CSubSceneNode* m_Body = nullptr;
    std::string m_SubMenuScene;
};
