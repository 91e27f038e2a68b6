#pragma once
#include "game/flow/Countdown.h"
#include "scene/Node.h"

#include <string>

// The panel of a bonus level (scene "bonus_panel"): the countdown ("GameplayStats.Time") while the
// level runs, and at its end the day's record, the beams collected and the beams gained ("Panel" with
// "Record", "Collected", "Gained", and the buttons "Again" and "Next"). Main thread only.
class CGOBonusPanel : public CNode
{
    VESK_DECLARE_CLASS(CGOBonusPanel, CNode)
public:
    static constexpr int FinalLevelCount = 10000;

    CGOBonusPanel();
    void InitClass(CPropertyBuilder& builder);

    void OnInitialize() override;
    void OnPlay() override;
    void OnTick(float dt) override;
    void OnGlobalMessage(const std::string& message, unsigned int value) override;

    struct SOutcome
    {
        int m_Final = 0;
        int m_Record = 0; // the day's record before this run
        int m_Gained = 0;
    };
    // What a finished run is worth against the day's record; the final level counts a fixed amount
    // and always gains at least one.
    static SOutcome Evaluate(const std::string& levelName, int collected, int todaysRecord);
    // Stores the outcome: a gain becomes the day's record and is added to the beams, then saved.
    static SOutcome Finish();

private:
    CNode* Part(const char* path) const { return FindChildByPath(path); }
    void ShowResults(const SOutcome& outcome);

    CCountdown m_Countdown;
    int m_ShownSeconds = -1;
    // A time visualizer in the panel shows and sounds the countdown itself.
    bool m_HasClock = false;
    bool m_Finished = false;
};
