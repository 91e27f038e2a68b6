#pragma once
#include "game/menus/MenuButtons.h"
#include "scene/Node.h"

struct SPlayerSettings;

// The settings (scene "menu_settings", in the menu or over a level): music and sound volumes
// ("Panel.MusicSlider.Slider", "Panel.SoundSlider.Slider"), the window mode ("Panel.SwitchMode"), the
// aim help ("Panel.AimHelp"), the game's version, the scoring explanation, and resetting the progress
// after a confirmation. Volumes and window mode are the current profile's and are saved with its progress
// when the screen closes; the aim help holds for the session. Main thread only.
class CGOSettings : public CNode
{
    VESK_DECLARE_CLASS(CGOSettings, CNode)
public:
    CGOSettings();
    void InitClass(CPropertyBuilder& builder) {}

    void OnPlay() override;
    void OnRelease() override;
    void OnGlobalMessage(const std::string& message, unsigned int value) override;

    // The profile's volumes and switches to the audio system, through the settings host.
    static void ApplyAudio(SPlayerSettings& settings);
    void SetMusicVolume(float volume);
    void SetSoundVolume(float volume);
    void ToggleAimHelp();
    void Refresh();

private:
    CNode* Part(const std::string& path) const;
    void SetText(const std::string& path, const std::string& text);
    void OnSlider(CNode* slider, unsigned char event, void* payload);
    void ShowResetConfirm(bool on);
    // In the menu "back" returns to the main buttons; over a level it closes this screen.
    void Close();

    CMenuButtons m_Buttons;
    CNode* m_MusicSlider = nullptr;
    CNode* m_SoundSlider = nullptr;
    bool m_Closing = false;
};
