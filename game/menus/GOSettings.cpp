/*
 * Runs the settings panel: volume sliders, a window-mode button, aim help, progress reset, scoring
 * info and closing. Button clicks arrive as global messages and slider changes through OnSlider.
 * Each volume change writes the game data's settings and re-applies them through the settings
 * host. Progress is saved on release and when the panel closes itself. Inside the menu's "SubMenu"
 * sub-scene, closing is handed to the menu; elsewhere the holder fades out and goes.
 */
#include "game/menus/GOSettings.h"

#include "game/app/GameSetup.h"
#include "game/progress/GameData.h"
#include "game/progress/SettingsHost.h"
#include "gui/SliderNode.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "scene/Game.h"
#include "scene/SubSceneNode.h"
#include "scene/World.h"

VESK_IMPLEMENT_CLASS(CGOSettings, CClass::CF_Placeable)

CGOSettings::CGOSettings() = default;

void CGOSettings::ApplyAudio(SPlayerSettings& settings)
{
    // The window mode is the window's own (Alt+Enter may have changed it): applying a stale copy would
    // switch it back.
    SettingsHost().GatherSettings(settings);
    SettingsHost().ApplySettings(settings);
}

CNode* CGOSettings::Part(const std::string& path) const
{
    return GetParent() ? GetParent()->FindChildByPath(path) : nullptr;
}

void CGOSettings::SetText(const std::string& path, const std::string& text)
{
    if (CNode* node = Part(path))
        ActionText().SetText(node, text);
}

void CGOSettings::OnPlay()
{
    m_Closing = false;
    CNode* root = GetParent();
    m_Buttons.Bind(root, "Panel.SwitchMode", "SwitchWindowFullscreen");
    m_Buttons.Bind(root, "Panel.AimHelp", "OnClickAimHelpSetting", "boing");
    m_Buttons.Bind(root, "Panel.ResetLabel", "OnClickReset");
    m_Buttons.Bind(root, "Panel.ResetConfirm.Yes", "OnResetYes", "click");
    m_Buttons.Bind(root, "Panel.ResetConfirm.No", "OnResetNo");
    m_Buttons.Bind(root, "Scoring", "OnClickScoringInfo");
    m_Buttons.Bind(root, "BackToMenu", "OnCloseSettings");
    // The sliders are kept as plain nodes and cast to CSliderNode where they are read; a missing
    // slider is skipped.
    m_MusicSlider = Part("Panel.MusicSlider.Slider");
    m_SoundSlider = Part("Panel.SoundSlider.Slider");
    for (CNode* slider : {m_MusicSlider, m_SoundSlider})
        if (slider)
            slider->GetEventListener(NE_ValueChanged)->Connect(this, &CGOSettings::OnSlider);
    ShowResetConfirm(false);
    // The version text goes to "Version" when the scene has that node, else to "Panel.Version".
    SetText(Part("Version") ? "Version" : "Panel.Version", std::string("Version ") + CGameSetup::Version);
    Refresh();
}

void CGOSettings::OnRelease()
{
    // The sliders go with this screen's scene, their signals with them.
    m_MusicSlider = m_SoundSlider = nullptr;
    m_Buttons.Clear();
    // Volumes and window mode live in the profile's progress file.
    if (GGameData)
        GGameData->SaveProgress();
    CNode::OnRelease();
}

void CGOSettings::Refresh()
{
    if (!GGameData)
        return;
    SPlayerSettings& settings = GGameData->m_Settings;
    // The window mode is the window's: Alt+Enter may have changed it since the profile loaded.
    SettingsHost().GatherSettings(settings);
    // Setting the slider values here comes before any value-change event is handled, so they show
    // the gathered volumes.
    if (auto* music = Cast<CSliderNode>(m_MusicSlider))
        music->SetValue(settings.m_MusicVolume);
    if (auto* sound = Cast<CSliderNode>(m_SoundSlider))
        sound->SetValue(settings.m_SoundVolume);
    const bool fullScreen = settings.m_FullScreen;
    // The button names the mode it switches to.
    SetText("Panel.SwitchMode.Label", fullScreen ? "Windowed Mode" : "Fullscreen Mode");
    SetText("Panel.AimHelp.Label", GGameData->m_AimHelp ? "Aim Help: On" : "Aim Help: Off");
}

void CGOSettings::SetMusicVolume(float volume)
{
    if (!GGameData)
        return;
    GGameData->m_Settings.m_MusicVolume = volume;
    ApplyAudio(GGameData->m_Settings);
}

void CGOSettings::SetSoundVolume(float volume)
{
    if (!GGameData)
        return;
    GGameData->m_Settings.m_SoundVolume = volume;
    ApplyAudio(GGameData->m_Settings);
}

void CGOSettings::ToggleAimHelp()
{
    if (!GGameData)
        return;
    GGameData->m_AimHelp = !GGameData->m_AimHelp;
    Refresh();
}

void CGOSettings::OnSlider(CNode* slider, unsigned char event, void* payload)
{
    auto* node = Cast<CSliderNode>(slider);
    if (!node)
        return;
    // Any slider other than the music one is taken as the sound slider; only these two are
    // connected.
    if (slider == m_MusicSlider)
        SetMusicVolume(node->GetValue());
    else
        SetSoundVolume(node->GetValue());
}

void CGOSettings::ShowResetConfirm(bool on)
{
    if (CNode* confirm = Part("Panel.ResetConfirm"))
        confirm->Show(on);
}

void CGOSettings::Close()
{
    if (m_Closing)
        return;
    auto* holder = Cast<CSubSceneNode>(GetParent());
    // Inside the menu's "SubMenu" the menu closes the panel through OnClickBack, and m_Closing
    // stays false.
    if (holder && holder->GetName() == CName("SubMenu"))
    {
        if (GGame)
            GGame->SendGlobalMessage("OnClickBack", 0);
        return;
    }
    // Set before the fade, so a second close while the panel fades does nothing. The holder
    // sub-scene, or this node when there is none, is handed to FX_WaitFadeAndDie.
    m_Closing = true;
    if (GGameData)
        GGameData->SaveProgress();
    if (GActionManager)
        GActionManager->FX_WaitFadeAndDie(holder ? static_cast<CNode*>(holder) : this, 0.0f, 0.3f);
}

void CGOSettings::OnGlobalMessage(const std::string& message, unsigned int value)
{
    if (message == "DisplayModeHasChanged")
        Refresh();
    else if (message == "OnClickAimHelpSetting")
        ToggleAimHelp();
    else if (message == "OnClickReset")
        ShowResetConfirm(true);
    else if (message == "OnResetNo")
        ShowResetConfirm(false);
    else if (message == "OnResetYes")
    {
        if (GGameData)
        {
            // The reset progress is saved at once rather than on release.
            GGameData->ResetProgress();
            GGameData->SaveProgress();
        }
        ShowResetConfirm(false);
    }
    else if (message == "OnClickScoringInfo")
    {
        // Only one scoring info scene is made, found by its name anywhere in the world.
        if (GWorld && !GWorld->FindNodeByName("ScoringInfoScene"))
        {
            auto* info = CObject::CreateObject<CSubSceneNode>();
            info->m_Name = CName("ScoringInfoScene");
            info->m_Scene = "scoring_info";
            GWorld->AddNodeToRoot(info);
        }
    }
    else if (message == "OnCloseSettings")
        Close();
    else if (message == "OnEscKey")
    {
        // Over a level Esc closes the settings; in the menu the menu takes it.
        auto* holder = Cast<CSubSceneNode>(GetParent());
        if (!holder || holder->GetName() != CName("SubMenu"))
            Close();
    }
}
