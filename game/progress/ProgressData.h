#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What a progress file holds: the player's settings and one record per level, by level name.
struct SLevelRecord
{
    std::string m_Name;
    int32_t m_BestScore = -1;
    float m_RecordValue = 0.0f;
    int32_t m_TimeStamp = 0;
};

struct SProgressData
{
    uint16_t m_Version = 5;
    bool m_MusicOff = false;
    bool m_SoundsOff = false;
    uint32_t m_Beams = 3;        // aim-help charges
    uint32_t m_SkipChances = 10;
    float m_MusicVolume = 0.6f;  // files before version 5 have no volumes and no window mode
    float m_SoundVolume = 1.0f;
    bool m_FullScreen = true;
    bool m_HasWindowMode = false; // read from the file (version 5 and later)
    std::vector<SLevelRecord> m_Levels;
};
