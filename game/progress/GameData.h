#pragma once
#include "game/progress/LevelCounters.h"
#include "game/progress/LevelTable.h"
#include "game/progress/PlayerSettings.h"
#include "game/progress/ProgressData.h"
#include "game/progress/ProfileEntry.h"
#include "game/progress/SaveFolder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CNode;

// The game's one state object (GGameData): the level table and packs, the four profiles, the current
// profile's progress and settings, and the counters of the level being played. It loads the profile
// list and the current profile's progress when it is made, and saves them to the user folder at the
// moments the game asks for (a new record, a skip, a settings change, a profile change). A damaged save
// is moved aside and the profile starts from defaults; nothing is written over a save it could not read.
// Made once by the game set-up and owned by the game object; main thread only.
class CGameData
{
public:
    static constexpr unsigned NumProfiles = 4;
    static constexpr unsigned InitialBeams = 3;
    static constexpr unsigned InitialSkipChances = 10;
    static constexpr const char* SingleProgressFile = "game.dat";

    // `userFolder`: where the saves live (empty: nowhere, nothing is saved). `useProfileFiles`: one
    // progress file per profile and "profiles.dat"; otherwise one "game.dat".
    explicit CGameData(const std::string& userFolder, bool useProfileFiles = true);
    CGameData(const CGameData&) = delete;
    CGameData& operator=(const CGameData&) = delete;

    // --- Levels ---
    CLevelTable& GetLevelTable() { return m_Levels; }
    const CLevelTable& GetLevelTable() const { return m_Levels; }
    SLevelEntry* FindLevel(const std::string& name) { return m_Levels.FindLevel(name); }
    int LevelIndex(const std::string& name) const { return m_Levels.LevelIndex(name); }
    bool CanPlay(int index) const { return m_Levels.CanPlay(index); }
    // Stores `score` as the level's best when it beats it (with the record value and the time); true
    // when it did. The caller saves ("SaveScores").
    bool RecordScore(int index, int score, float recordValue);
    // A bonus level's record is the day's: stored as it is (with the value and the time) whatever an
    // earlier day held. The caller saves.
    void StoreDayRecord(int index, int score, float recordValue);
    // A bonus level's record counts only on the day it was made; earlier days show 0. Regular levels:
    // the best score, 0 while locked.
    int GetTodaysRecord(int index) const;
    // Skips a playable level when skip chances remain: its best becomes 0 if it had none (which unlocks
    // the next), one chance goes, progress is saved. False (logged) otherwise.
    bool SkipLevel(int index);
    // Every locked level becomes playable, then progress is saved.
    void UnlockAll();
    // Fresh progress: every level locked, beams 3, skip chances 10 (settings stay).
    void ResetProgress();
    unsigned RecountTotal();
    unsigned GetTotalScore() const { return m_TotalScore; }

    // --- Profiles ---
    unsigned GetCurrentProfile() const { return m_CurrentProfile; }
    const std::vector<SProfileEntry>& GetProfiles() const { return m_Profiles; }
    // Makes another profile current, saves the profile list and loads that profile's progress.
    bool SelectProfile(unsigned index);
    // A name of 1 to 32 bytes without control characters; saves the profile list. False (logged) for
    // a bad index or name, leaving the old name.
    bool RenameProfile(unsigned index, const std::string& name);
    // The profile becomes "Player N" again with fresh progress and default settings.
    bool DeleteProfile(unsigned index);

    // --- Files ---
    // The current progress file's name: the profile's, or "game.dat" without profile files.
    std::string GetProgressFileName() const;
    bool SaveProgress();
    // Missing file: defaults. Damaged file: moved aside, defaults. Settings go to the settings host.
    void LoadProgress();
    bool SaveProfiles();
    void LoadProfiles();
    CSaveFolder& GetSaveFolder() { return m_SaveFolder; }

    // Calendar time for records and day checks (tests fix it).
    void SetClock(std::function<uint32_t()> now);

    // --- State of the current level, read and written by the gameplay ---
    int m_CurrentLevelIndex = -1;
    std::string m_CurrentLevelName;
    int m_FoodEaten = 0;
    int m_FoodRequired = 0;
    int m_LevelValue = 0;
    CNode* m_LevelRoot = nullptr;
    std::string m_BackgroundName = "bg1"; // the text variable "%level_background"
    std::string m_LastFedSprite;
    float m_LastFedScale = 1.0f;
    std::vector<float> m_MusicTimes;
    SPlayerSettings m_Settings;
    bool m_FreshProgress = true; // set again by a progress reset; the level flow clears it
    bool m_UndoAvailable = false;
    bool m_AimHelp = false;
    std::string m_LeaderboardId = "skeinly_total_scores";
    short m_StoryPart = 1;
    bool m_BonusLevel = false;
    int m_CollectedBeams = 0;
    bool m_SpiderDefeated = false;
    unsigned m_SkipChances = InitialSkipChances;
    bool m_MenuTutorialShown = false;
    int m_MenuDepth = 0;
    // The sub menu the menu opens with when it next loads (the results lead back to the levels).
    std::string m_MenuReturnScene;
    SLevelCounters m_Counters;
    SLevelCounters m_UndoCounters;
    short m_BounceCount = 0;
    short m_ThrowValue = 0;
    bool m_MergedDuringThrow = false;
    bool m_LevelWon = false;
    float m_HoverTimer = 0.0f;
    CNode* m_HoveredNode = nullptr;

private:
    uint32_t Now() const;
    void ApplyProgress(const SProgressData& data);
    SProgressData GatherProgress();
    void SetDefaultProfiles();
    std::string DefaultProfileName(unsigned index) const;

    CLevelTable m_Levels;
    // Records of levels this game does not have (a file from another edition): written back unchanged.
    std::vector<SLevelRecord> m_ForeignRecords;
    uint8_t m_CurrentProfile = 0;
    std::vector<SProfileEntry> m_Profiles;
    bool m_UseProfileFiles = true;
    unsigned m_TotalScore = 0;
    CSaveFolder m_SaveFolder;
    std::function<uint32_t()> m_Now;
};

// The game state; null while none exists.
extern CGameData* GGameData;
