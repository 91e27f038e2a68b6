#pragma once
#include "scene/Node.h"

#include <string>

// The "results" scene: counts the level's score up on three drum digits ("Counter.D0" … "D2",
// textures "cf_0" … "cf_9"), lights "Star1" … "Star3" at the level's thresholds, turns the weighing
// scale's pointer ("Weight.Pointer"), keeps the best score (only ever raising it) and offers again,
// next, back and the scoring explanation. Main thread only.
class CGOLevelResults : public CNode
{
    VESK_DECLARE_CLASS(CGOLevelResults, CNode)
public:
    static constexpr float CountTime = 3.0f;     // the whole count, seconds
    static constexpr float CountDelay = 0.6f;    // before the count starts
    static constexpr float BonusSpacing = 0.6f;  // between the score types shown after the count

    CGOLevelResults();
    void InitClass(CPropertyBuilder& builder);

    void OnInitialize() override;
    void OnRelease() override;
    void OnPlay() override;
    void OnTick(float dt) override;
    void OnGlobalMessage(const std::string& message, unsigned int value) override;

    // The level's score against its best: records it when higher. True for a new record.
    static bool RecordResult(int index, int score);
    // The summary picture's scale for the last fed animal's sprite scale: the animals' usual sprite
    // scale in a level shows the picture at its drawn size on the board, a bigger animal bigger; an
    // unusable scale shows the usual size.
    static float AnimalScale(float fedSpriteScale);
    static constexpr float UsualFedScale = 0.0065f; // the eaters' sprite scale in the level templates
    static constexpr float AnimalPictureScale = 0.62f; // 256-texel pictures about 160 px high

    int GetScore() const { return m_Score; }
    int GetShownCount() const { return m_Count; }
    int GetStarsLit() const { return m_StarsLit; }
    bool IsNewRecord() const { return m_NewRecord; }
    bool IsCounting() const { return m_Counting; }

private:
    CNode* Part(const char* path) const;
    void SetText(const char* path, const std::string& text);
    void ShowCount(int count);
    // The level as it was when it ended, behind the board (hidden when there is none).
    void ShowLevelPicture();
    void StartCounting();
    void FinishCounting();
    void ShowBonus();
    void ShowControls();
    void LoadLevel(int index);
    // Where "Again" and "Next" lead; -1 after the last level.
    int NextLevelIndex() const;

    int m_Score = 0;
    int m_A = 0;
    int m_B = 0;
    int m_Count = 0;
    float m_CountTime = 0.0f;
    int m_StarsLit = 0;
    bool m_Counting = false;
    bool m_NewRecord = false;
    bool m_SaveNeeded = false;
    bool m_Leaving = false;
    CNode* m_CounterSound = nullptr;
};
