/*
 * Shows the profile panels, switches the current profile, renames it through its label's text
 * editing, and deletes it after a confirm box. Each change goes through the game data; on success
 * the profile's audio settings are applied and ProfileChanged is broadcast with the profile index.
 * Refresh then redraws the names, the current-profile star and the button label. While a name is
 * edited, m_Editing holds the label and the file-level s_Editing lets the static IsEditingName
 * answer; both are cleared on finish and on release.
 */
#include "game/menus/GOMenuProfiles.h"

#include "game/menus/GOSettings.h"
#include "game/progress/GameData.h"
#include "gui/TextNode.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "scene/Game.h"

VESK_IMPLEMENT_CLASS(CGOMenuProfiles, CClass::CF_Placeable)

namespace
{
const CGOMenuProfiles* s_Editing = nullptr;
constexpr unsigned char NameLimit = 24;
}

CGOMenuProfiles::CGOMenuProfiles() = default;

bool CGOMenuProfiles::IsEditingName()
{
    return s_Editing != nullptr;
}

CNode* CGOMenuProfiles::Part(const std::string& path) const
{
    return GetParent() ? GetParent()->FindChildByPath(path) : nullptr;
}

CTextNode* CGOMenuProfiles::CurrentLabel() const
{
    if (!GGameData)
        return nullptr;
    // Profile indices are zero-based and panels one-based: profile 0 is "Panel.Profile1.Label".
    return Cast<CTextNode>(Part("Panel.Profile" + std::to_string(GGameData->GetCurrentProfile() + 1) + ".Label"));
}

void CGOMenuProfiles::OnPlay()
{
    CNode* root = GetParent();
    for (unsigned i = 1; i <= CGameData::NumProfiles; ++i)
        m_Buttons.Bind(root, "Panel.Profile" + std::to_string(i), "OnSelectProfile" + std::to_string(i));
    m_Buttons.Bind(root, "ChangeName", "OnClickChangeName");
    m_Buttons.Bind(root, "DeleteProfile", "OnClickDeleteProfile");
    m_Buttons.Bind(root, "DeleteMsgBox.Yes", "OnDeleteYes", "click");
    m_Buttons.Bind(root, "DeleteMsgBox.No", "OnDeleteNo");
    m_Buttons.Bind(root, "BackBtn", "OnClickBack");
    ShowDeleteBox(false);
    Refresh();
}

void CGOMenuProfiles::OnRelease()
{
    if (s_Editing == this)
        s_Editing = nullptr;
    m_Editing = nullptr;
    m_Buttons.Clear();
    CNode::OnRelease();
}

void CGOMenuProfiles::Refresh()
{
    if (!GGameData)
        return;
    const auto& profiles = GGameData->GetProfiles();
    for (unsigned i = 0; i < CGameData::NumProfiles; ++i)
    {
        const std::string panel = "Panel.Profile" + std::to_string(i + 1);
        // The label being edited is left alone so the typing is not overwritten; panels beyond the
        // stored profiles get empty names.
        if (CNode* label = Part(panel + ".Label"); label && label != m_Editing)
            ActionText().SetText(label, i < profiles.size() ? profiles[i].m_Name : std::string());
        if (CNode* star = Part(panel + ".Star"))
            star->Show(i == GGameData->GetCurrentProfile());
    }
    if (CNode* label = Part("ChangeName.Label"))
        ActionText().SetText(label, m_Editing ? "Accept Name" : "Change Name");
    if (CNode* label = Part("DeleteProfile.Label"))
        ActionText().SetText(label, "Delete Profile");
}

void CGOMenuProfiles::SelectProfile(unsigned index)
{
    // Ignored while a name is edited or for the profile already current; Refresh runs even when
    // the switch fails.
    if (!GGameData || m_Editing || index == GGameData->GetCurrentProfile())
        return;
    if (GGameData->SelectProfile(index))
    {
        CGOSettings::ApplyAudio(GGameData->m_Settings);
        if (GGame)
            GGame->SendGlobalMessage("ProfileChanged", index);
    }
    Refresh();
}

void CGOMenuProfiles::StartRename()
{
    CTextNode* label = CurrentLabel();
    if (!label)
        return;
    m_Editing = label;
    s_Editing = this;
    label->m_Editable = true;
    // The field is limited to 24 characters; Refresh then turns the button label to "Accept Name".
    label->m_TextLengthLimit = NameLimit;
    label->Edit(true);
    Refresh();
}

void CGOMenuProfiles::FinishRename()
{
    CTextNode* label = m_Editing;
    if (!label || !GGameData)
        return;
    // The editing state is cleared before Edit(false), so any FinishRename that follows returns at
    // the null check.
    m_Editing = nullptr;
    s_Editing = nullptr;
    label->Edit(false);
    const std::string name = label->GetText();
    const unsigned current = GGameData->GetCurrentProfile();
    // A refused name (empty, too long, control characters) leaves the old one, which the label shows again.
    if (name != GGameData->GetProfiles()[current].m_Name && GGameData->RenameProfile(current, name) && GGame)
        GGame->SendGlobalMessage("ProfileChanged", current);
    ActionText().SetText(label, GGameData->GetProfiles()[current].m_Name);
    Refresh();
}

void CGOMenuProfiles::ShowDeleteBox(bool on)
{
    if (CNode* box = Part("DeleteMsgBox"))
    {
        box->Show(on);
        if (on && GActionManager)
            GActionManager->FX_Fade(box, 0.0f, 1.0f, 0.2f, nullptr);
    }
}

void CGOMenuProfiles::DeleteCurrent()
{
    if (!GGameData)
        return;
    const unsigned current = GGameData->GetCurrentProfile();
    if (GGameData->DeleteProfile(current))
    {
        CGOSettings::ApplyAudio(GGameData->m_Settings);
        if (GGame)
            GGame->SendGlobalMessage("ProfileChanged", current);
    }
    ShowDeleteBox(false);
    Refresh();
}

void CGOMenuProfiles::OnGlobalMessage(const std::string& message, unsigned int value)
{
    const std::string select = "OnSelectProfile";
    if (message.compare(0, select.size(), select) == 0 && message.size() == select.size() + 1)
        SelectProfile(unsigned(message.back() - '1'));
    else if (message == "OnClickChangeName")
        m_Editing ? FinishRename() : StartRename();
    else if (message == "FinishedTextEditing")
        FinishRename();
    else if (message == "OnClickDeleteProfile" && !m_Editing)
        ShowDeleteBox(true);
    else if (message == "OnDeleteYes")
        DeleteCurrent();
    else if (message == "OnDeleteNo")
        ShowDeleteBox(false);
}
