/*
 * Holds the progress and the four profiles and moves them between memory and the save folder. The
 * constructor sets default profiles, reads the profile list, then loads the current profile's
 * progress. LoadProgress resets to defaults before applying a decoded file, so a missing or
 * undecodable file leaves defaults; an undecodable one is set aside. Saving takes the live
 * settings from the settings host, clamps values to the file's limits, and appends the records of
 * levels this game lacks. Score changes keep m_TotalScore current through RecountTotal.
 */
#include "game/progress/GameData.h"

#include "core/Check.h"
#include "core/Log.h"
#include "game/progress/ProfilesFile.h"
#include "game/progress/ProgressFile.h"
#include "game/progress/SettingsHost.h"
#include "platform/PlatformClock.h"

#include <algorithm>
#include <ctime>

CGameData* GGameData = nullptr;

// Profiles load before progress because the progress file name depends on the current profile.
CGameData::CGameData(const std::string& userFolder, bool useProfileFiles)
    : m_UseProfileFiles(useProfileFiles), m_SaveFolder(userFolder)
{
    SetDefaultProfiles();
    LoadProfiles();
    LoadProgress();
}

void CGameData::SetClock(std::function<uint32_t()> now)
{
    // m_Now takes a copy before the function is moved into the save folder, so both share the same
    // clock.
    m_Now = now;
    m_SaveFolder.SetClock(std::move(now));
}

uint32_t CGameData::Now() const
{
    if (m_Now)
        return m_Now();
    // Without a set clock it uses the platform clock, or the C library's wall time when no clock
    // exists.
    return GClock ? GClock->GetTimeStamp() : uint32_t(std::time(nullptr));
}

// ---------------------------------------------------------------------------------------------------------
// Levels

bool CGameData::RecordScore(int index, int score, float recordValue)
{
    // A bad index or a score outside 0..MaxScore is refused before the entry is touched.
    if (!m_Levels.IsValidIndex(index) || score < 0 || score > CProgressFile::MaxScore)
    {
        VeskLog(LOG_General, "Score %d for level %d not recorded: out of range", score, index);
        return false;
    }
    SLevelEntry& level = m_Levels.GetLevel(index);
    // An equal score is no record: with a best of 120, a score of 120 returns false and the value
    // and time stay.
    if (score <= level.m_BestScore)
        return false;
    level.m_BestScore = score;
    level.m_RecordValue = recordValue;
    // The entry stores an int, so a time above INT32_MAX is held at INT32_MAX instead of turning
    // negative.
    level.m_TimeStamp = int(std::min<uint32_t>(Now(), uint32_t(INT32_MAX)));
    RecountTotal();
    return true;
}

// Unlike RecordScore, this overwrites even a higher stored score, so a new day's first result
// replaces an older day's.
void CGameData::StoreDayRecord(int index, int score, float recordValue)
{
    if (!m_Levels.IsValidIndex(index) || score < 0 || score > CProgressFile::MaxScore)
    {
        VeskLog(LOG_General, "Record %d for level %d not stored: out of range", score, index);
        return;
    }
    SLevelEntry& level = m_Levels.GetLevel(index);
    level.m_BestScore = score;
    level.m_RecordValue = recordValue;
    level.m_TimeStamp = int(std::min<uint32_t>(Now(), uint32_t(INT32_MAX)));
    RecountTotal();
}

int CGameData::GetTodaysRecord(int index) const
{
    if (!m_Levels.IsValidIndex(index))
        return 0;
    const SLevelEntry& level = m_Levels.GetLevel(index);
    // Both locked (-1) and zero bests read as 0.
    if (level.m_BestScore <= 0)
        return 0;
    // A bonus record made on local day 100 reads back on day 100, but reads 0 from day 101 on.
    if (CLevelTable::IsBonusIndex(index) &&
        CPlatformClock::GetLocalDayNumber(uint32_t(level.m_TimeStamp)) < CPlatformClock::GetLocalDayNumber(Now()))
        return 0;
    return level.m_BestScore;
}

bool CGameData::SkipLevel(int index)
{
    if (!m_Levels.CanPlay(index))
    {
        VeskLog(LOG_General, "Level %d cannot be skipped: it is not playable yet", index);
        return false;
    }
    // All checks come before any change, so a refused skip neither spends a chance nor saves.
    if (m_SkipChances == 0)
    {
        VeskLog(LOG_General, "Level %d not skipped: no skip chances left", index);
        return false;
    }
    SLevelEntry& level = m_Levels.GetLevel(index);
    // Only a locked level becomes 0; a won level keeps its best.
    if (level.m_BestScore < 0)
        level.m_BestScore = 0;
    --m_SkipChances;
    SaveProgress();
    return true;
}

void CGameData::UnlockAll()
{
    // max leaves every existing best and turns only -1 into 0.
    for (SLevelEntry& level : m_Levels.GetLevels())
        level.m_BestScore = std::max(level.m_BestScore, 0);
    SaveProgress();
}

void CGameData::ResetProgress()
{
    // Nothing is saved here, and settings are left as they are.
    for (SLevelEntry& level : m_Levels.GetLevels())
    {
        level.m_BestScore = SLevelEntry::Locked;
        level.m_RecordValue = 0.0f;
        level.m_TimeStamp = 0;
    }
    m_ForeignRecords.clear();
    m_MenuTutorialShown = false;
    m_SpiderDefeated = false;
    m_CurrentLevelIndex = 0;
    m_FreshProgress = true;
    m_Counters.m_Beams = InitialBeams;
    m_SkipChances = InitialSkipChances;
    RecountTotal();
}

unsigned CGameData::RecountTotal()
{
    unsigned total = 0;
    for (const SLevelEntry& level : m_Levels.GetLevels())
        if (level.m_BestScore > 0)
            total += unsigned(level.m_BestScore);
    m_TotalScore = total;
    return total;
}

// ---------------------------------------------------------------------------------------------------------
// Profiles

std::string CGameData::DefaultProfileName(unsigned index) const
{
    // The index is zero-based and the name one-based: index 0 gives "Player 1".
    return "Player " + std::to_string(index + 1);
}

void CGameData::SetDefaultProfiles()
{
    m_Profiles.clear();
    for (unsigned i = 0; i < NumProfiles; ++i)
    {
        SProfileEntry profile;
        profile.m_Name = DefaultProfileName(i);
        profile.m_FileName = "profile" + std::to_string(i + 1) + ".dat";
        m_Profiles.push_back(profile);
    }
    m_CurrentProfile = 0;
}

bool CGameData::SelectProfile(unsigned index)
{
    if (index >= m_Profiles.size())
    {
        VeskLog(LOG_General, "No profile %u to select", index + 1);
        return false;
    }
    m_CurrentProfile = uint8_t(index);
    // The list is saved with the new current index before the progress load, so the same profile
    // opens on the next start.
    SaveProfiles();
    LoadProgress();
    return true;
}

bool CGameData::RenameProfile(unsigned index, const std::string& name)
{
    if (index >= m_Profiles.size() || !CProfilesFile::IsValidName(name))
    {
        VeskLog(LOG_General, "Profile %u not renamed: the name is empty, too long or unprintable", index + 1);
        return false;
    }
    m_Profiles[index].m_Name = name;
    return SaveProfiles();
}

bool CGameData::DeleteProfile(unsigned index)
{
    if (index >= m_Profiles.size())
    {
        VeskLog(LOG_General, "No profile %u to delete", index + 1);
        return false;
    }
    // The name goes back to its default for any valid index, current or not.
    m_Profiles[index].m_Name = DefaultProfileName(index);
    if (index == m_CurrentProfile)
    {
        ResetProgress();
        // The window stays as it is: only the sound settings start over.
        const bool fullScreen = m_Settings.m_FullScreen;
        m_Settings = SPlayerSettings();
        m_Settings.m_FullScreen = fullScreen;
        SettingsHost().ApplySettings(m_Settings);
        SaveProgress();
    }
    else if (m_UseProfileFiles)
    {
        // Another profile's file is replaced by fresh progress without touching the current state.
        SProgressData fresh;
        for (const SLevelEntry& level : m_Levels.GetLevels())
            fresh.m_Levels.push_back({level.m_Name, SLevelEntry::Locked, 0.0f, 0});
        m_SaveFolder.Save(m_Profiles[index].m_FileName, CProgressFile::Encode(fresh));
    }
    return SaveProfiles();
}

// ---------------------------------------------------------------------------------------------------------
// Files

std::string CGameData::GetProgressFileName() const
{
    // If profile files are off, or the current index is past the list, the single "game.dat" is
    // used.
    if (m_UseProfileFiles && m_CurrentProfile < m_Profiles.size())
        return m_Profiles[m_CurrentProfile].m_FileName;
    return SingleProgressFile;
}

SProgressData CGameData::GatherProgress()
{
    // The host's live settings are pulled first, so on-screen changes to volume or window mode are
    // stored.
    SettingsHost().GatherSettings(m_Settings);
    SProgressData data;
    data.m_MusicOff = m_Settings.m_MusicOff;
    data.m_SoundsOff = m_Settings.m_SoundsOff;
    data.m_MusicVolume = std::clamp(m_Settings.m_MusicVolume, 0.0f, 1.0f);
    data.m_SoundVolume = std::clamp(m_Settings.m_SoundVolume, 0.0f, 1.0f);
    data.m_FullScreen = m_Settings.m_FullScreen;
    // Counters are capped at the file format's limits, and volumes are clamped to 0..1 just above.
    data.m_Beams = std::min<uint32_t>(m_Counters.m_Beams, CProgressFile::MaxBeams);
    data.m_SkipChances = std::min<uint32_t>(m_SkipChances, CProgressFile::MaxSkipChances);
    data.m_Levels.reserve(size_t(m_Levels.GetNumLevels()));
    for (const SLevelEntry& level : m_Levels.GetLevels())
        data.m_Levels.push_back({level.m_Name, level.m_BestScore, level.m_RecordValue, level.m_TimeStamp});
    // Unknown levels' records follow the known ones, so they are written back as they were read.
    data.m_Levels.insert(data.m_Levels.end(), m_ForeignRecords.begin(), m_ForeignRecords.end());
    return data;
}

bool CGameData::SaveProgress()
{
    bool saved = m_SaveFolder.Save(GetProgressFileName(), CProgressFile::Encode(GatherProgress()));
    RecountTotal();
    return saved;
}

void CGameData::ApplyProgress(const SProgressData& data)
{
    m_Settings.m_MusicOff = data.m_MusicOff;
    m_Settings.m_SoundsOff = data.m_SoundsOff;
    m_Settings.m_MusicVolume = data.m_MusicVolume;
    m_Settings.m_SoundVolume = data.m_SoundVolume;
    // A file without a window mode keeps the current full-screen setting.
    if (data.m_HasWindowMode)
        m_Settings.m_FullScreen = data.m_FullScreen;
    m_Counters.m_Beams = data.m_Beams;
    m_SkipChances = data.m_SkipChances;
    for (const SLevelRecord& record : data.m_Levels)
    {
        SLevelEntry* level = m_Levels.FindLevel(record.m_Name);
        if (!level)
        {
            // Unknown records are kept only while known plus kept records stay below
            // MaxLevelRecords; the rest are dropped.
            if (m_ForeignRecords.size() + size_t(m_Levels.GetNumLevels()) < CProgressFile::MaxLevelRecords)
                m_ForeignRecords.push_back(record);
            continue;
        }
        level->m_BestScore = record.m_BestScore;
        level->m_RecordValue = record.m_RecordValue;
        level->m_TimeStamp = record.m_TimeStamp;
    }
    if (!m_ForeignRecords.empty())
        VeskLog(LOG_General, "Progress file names %zu level(s) this game does not have; kept as they are",
                m_ForeignRecords.size());
}

void CGameData::LoadProgress()
{
    // Defaults first: a missing or damaged file leaves exactly these.
    ResetProgress();
    // ResetProgress set the index to 0; after a load no level is current.
    m_CurrentLevelIndex = -1;
    const bool fullScreen = m_Settings.m_FullScreen;
    m_Settings = SPlayerSettings();
    m_Settings.m_FullScreen = fullScreen;

    const std::string name = GetProgressFileName();
    std::string bytes;
    // Only a loaded file is decoded; any other result keeps the defaults set above.
    if (m_SaveFolder.Load(name, bytes, CProgressFile::MaxFileSize) == CSaveFolder::ELoad::Loaded)
    {
        SProgressData data;
        std::string error;
        if (CProgressFile::Decode(bytes, data, error))
            ApplyProgress(data);
        else
            m_SaveFolder.SetAside(name, error);
    }
    // The settings reach the host even when they are the defaults.
    SettingsHost().ApplySettings(m_Settings);
    RecountTotal();
}

bool CGameData::SaveProfiles()
{
    // Without profile files no list is written, and that counts as success.
    if (!m_UseProfileFiles)
        return true;
    return m_SaveFolder.Save(CProfilesFile::FileName, CProfilesFile::Encode(m_CurrentProfile, m_Profiles));
}

void CGameData::LoadProfiles()
{
    // Defaults come first, so every early return below leaves four default profiles with the first
    // current.
    SetDefaultProfiles();
    if (!m_UseProfileFiles)
        return;
    std::string bytes;
    switch (m_SaveFolder.Load(CProfilesFile::FileName, bytes, CProgressFile::MaxFileSize))
    {
    case CSaveFolder::ELoad::Loaded:
        break;
    case CSaveFolder::ELoad::Missing:
        // Missing: the default list is written.
        SaveProfiles(); // a first start lays the list down for the player's folder
        return;
    // Damaged: the defaults stay and nothing is written.
    case CSaveFolder::ELoad::Damaged:
        return;
    }
    uint8_t current = 0;
    std::vector<SProfileEntry> profiles;
    std::string error;
    // A list that will not decode is set aside, and the defaults stay.
    if (!CProfilesFile::Decode(bytes, current, profiles, error))
    {
        m_SaveFolder.SetAside(CProfilesFile::FileName, error);
        return;
    }
    m_CurrentProfile = current;
    m_Profiles = std::move(profiles);
}
