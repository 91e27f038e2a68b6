#pragma once

// The player's settings kept in the progress file.
struct SPlayerSettings
{
    bool m_MusicOff = false;
    bool m_SoundsOff = false;
    float m_MusicVolume = 0.6f;
    float m_SoundVolume = 1.0f;
    bool m_FullScreen = true;
};
