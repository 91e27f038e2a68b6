#pragma once
#include "game/menus/MenuButtons.h"
#include "scene/Node.h"

class CTextNode;

// The four profiles (scene "menu_profiles"): "Panel.Profile1" … "Panel.Profile4" with their name
// ("Label") and the star of the current one ("Star"). Clicking a panel makes that profile current and
// loads its progress; "ChangeName" types a new name into the current profile's label ("Accept Name",
// Enter or a second click keeps it, Esc the old one); "DeleteProfile" asks "DeleteMsgBox" first and
// gives the profile back its default name and fresh progress. Main thread only.
class CGOMenuProfiles : public CNode
{
    VESK_DECLARE_CLASS(CGOMenuProfiles, CNode)
public:
    CGOMenuProfiles();
    void InitClass(CPropertyBuilder& builder) {}

    void OnPlay() override;
    void OnRelease() override;
    void OnGlobalMessage(const std::string& message, unsigned int value) override;

    void SelectProfile(unsigned index);
    void StartRename();
    // Keeps the typed name when it is a valid one; the label shows the profile's name either way.
    void FinishRename();
    void DeleteCurrent();
    void Refresh();
    // True while a name is typed: Esc then belongs to the text field, not to the menu.
    static bool IsEditingName();

private:
    CNode* Part(const std::string& path) const;
    CTextNode* CurrentLabel() const;
    void ShowDeleteBox(bool on);

    CMenuButtons m_Buttons;
    CTextNode* m_Editing = nullptr;
};
