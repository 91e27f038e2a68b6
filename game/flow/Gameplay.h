#pragma once
#include "core/math/Vector3.h"
#include "scene/Node.h"

#include <string>
#include <vector>

class CSubSceneNode;

// The host of one level in the "gameplay" scene: loads the level as the sub-scene "Level", resets the
// level's counters, picks background and music, shows the title, awards and shows points (the web
// rules' score sink), and moves on to restart, results, the next level, bonus levels and the end
// story through global messages. The one live gameplay is current (GetCurrent). Main thread only.
class CGOGameplay : public CNode
{
    VESK_DECLARE_CLASS(CGOGameplay, CNode)
public:
    static constexpr float PopupSpacing = 1.1f;   // seconds between popups that come at once
    static constexpr float InputCooldown = 0.4f;  // after opening or closing the options
    static constexpr float TransitionTime = 0.5f; // the screen wipe before a scene change

    CGOGameplay();
    void InitClass(CPropertyBuilder& builder);
    static CGOGameplay* GetCurrent();

    // --- Node ---
    void OnInitialize() override;
    void OnRelease() override;
    void OnPlay() override;
    void OnTick(float dt) override;
    void OnGlobalMessage(const std::string& message, unsigned int value) override;

    // Points: counted per type and added to the level score, shown as a popup with the type's effect
    // (types 1 to 3 queue behind each other); nothing while scoring is suppressed.
    void AddScore(int points, const Vector3& position, int type, CNode* source);

    // A fresh level: background, the "Level" sub-scene, counters, title.
    void CreateLevel();
    // The level root goes (with everything it made) and a new one is built in its place.
    void RestartLevelEnd();

    CNode* GetLevelRoot() const;
    float GetPopupDelay() const { return m_PopupDelay; }
    bool IsFinished() const { return m_Finished; }
    CNode* GetOptions() const { return m_Options; }
    // The scene the level is loaded from: the current table entry, else the "LevelScene" property.
    std::string GetLevelSceneName() const;
    // How many level tracks the data holds (found once per process; tests set it).
    static int GetNumMusicTracks();
    static void SetNumMusicTracks(int count);

    // --- Reflected ---
    std::string m_LevelScene;

private:
    void ChooseMusic();
    void ShowTitle(CNode* levelRoot);
    void ToggleOptions();
    void CloseOptions();
    // The wipe, then `message` once the screen is covered.
    void TransitionThen(const std::string& message);
    void FinishBonusLevel();
    // Uses a skip chance on the current level and goes on to the next one; "error" when none is left.
    void SkipLevel();
    bool IsWideScreen() const;
    // The play-plane point under the game panel's piece at `path`, seen through the level
    // camera; `fallback` when the panel or a camera is missing.
    static Vector3 PanelPoint(const char* path, const Vector3& fallback);

    // Awards come from contact handlers inside the physics step, where no nodes may be made: their
    // popups are built on the next tick (their delays already count from the award).
    struct SPendingPopup
    {
        int m_Points;
        Vector3 m_Position;
        int m_Type;
        float m_Delay;
    };
    void SpawnPendingPopups();

    std::vector<SPendingPopup> m_PendingPopups;
    float m_PopupDelay = 0.0f;
    float m_Cooldown = 0.0f;
    bool m_Finished = false;
    CSubSceneNode* m_Level = nullptr;
    CNode* m_Options = nullptr;
};
