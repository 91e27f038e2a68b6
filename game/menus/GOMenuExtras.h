#pragma once
#include "game/menus/MenuButtons.h"
#include "scene/Node.h"

// The extras (scene "menu_extras"): a few words about the game ("Description") and the forest's
// residents; the gift ("Panel.Gift") shakes out a little surprise and the acorn ("Review") jumps. Nothing
// here leaves the game. Main thread only.
class CGOMenuExtras : public CNode
{
    VESK_DECLARE_CLASS(CGOMenuExtras, CNode)
public:
    CGOMenuExtras();
    void InitClass(CPropertyBuilder& builder) {}

    void OnPlay() override;
    void OnRelease() override;
    void OnGlobalMessage(const std::string& message, unsigned int value) override;

private:
    CNode* Part(const std::string& path) const;

    CMenuButtons m_Buttons;
    int m_Gifts = 0;
};
