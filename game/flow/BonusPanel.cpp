/*
 * Runs a bonus level's panel. OnPlay resets the run, and OnTick sounds the countdown and updates
 * the seconds label unless a time visualizer child does that. The "BonusLevelFinished" message
 * scores the run once through Evaluate and Finish, stores the result in the game data and shows
 * the results. "AfterRestartLevel" starts the run over.
 */
#include "game/flow/BonusPanel.h"

#include "game/flow/TimeVisualizer.h"
#include "game/progress/GameData.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "online/SocialGamingProvider.h"

#include <algorithm>
#include <cstdio>

VESK_IMPLEMENT_CLASS(CGOBonusPanel, CClass::CF_Placeable)

namespace
{
std::string Format(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}
}

CGOBonusPanel::CGOBonusPanel() = default;

void CGOBonusPanel::InitClass(CPropertyBuilder& builder) {}

void CGOBonusPanel::OnInitialize()
{
    CNode::OnInitialize();
    SetTickable(true);
}

void CGOBonusPanel::OnPlay()
{
    m_Finished = false;
    m_Countdown.Reset();
    // The search is recursive, and when a visualizer is found, OnTick leaves the countdown to it.
    m_HasClock = FindChildByClass(CGOTimeVisualizer::GetStaticClass(), true) != nullptr;
    if (GGameData)
        GGameData->m_CollectedBeams = 0;
    if (CNode* panel = Part("Panel"))
        panel->Show(false);
}

void CGOBonusPanel::OnTick(float dt)
{
    if (m_Finished || m_HasClock)
        return;
    const float remaining = CGOTimeVisualizer::RemainingTime();
    const std::string sound = m_Countdown.Update(remaining);
    if (!sound.empty())
        ActionAudio().PlaySound(sound, -1.0f);
    // Seconds are rounded up, so 4.2 s left shows "04", and the label is rewritten only when the
    // whole second changes.
    const int seconds = CCountdown::WholeSeconds(remaining);
    if (seconds != m_ShownSeconds)
    {
        m_ShownSeconds = seconds;
        if (CNode* label = Part("GameplayStats.Time"))
            ActionText().SetText(label, Format("%02d", seconds));
    }
}

CGOBonusPanel::SOutcome CGOBonusPanel::Evaluate(const std::string& levelName, int collected, int todaysRecord)
{
    SOutcome outcome;
    // Negative inputs count as 0. Example: collected 12 with record 8 gives final 12 and gained 4,
    // while collected 5 gives gained 0. On "level_b10" the final is FinalLevelCount, so even a
    // record of 10000 still gains 1.
    outcome.m_Record = std::max(0, todaysRecord);
    outcome.m_Final = levelName == "level_b10" ? FinalLevelCount : std::max(0, collected);
    outcome.m_Gained = std::max(0, outcome.m_Final - outcome.m_Record);
    if (levelName == "level_b10")
        outcome.m_Gained = std::max(1, outcome.m_Gained);
    return outcome;
}

CGOBonusPanel::SOutcome CGOBonusPanel::Finish()
{
    if (!GGameData)
        return SOutcome();
    const int index = GGameData->m_CurrentLevelIndex;
    const SOutcome outcome =
        Evaluate(GGameData->m_CurrentLevelName, GGameData->m_CollectedBeams, GGameData->GetTodaysRecord(index));
    // A run that gains nothing changes no counters, saves nothing and posts nothing.
    if (outcome.m_Gained >= 1)
    {
        GGameData->m_Counters.m_Beams += unsigned(outcome.m_Gained);
        // The beams total is added before the record is stored, so the record carries the new
        // total.
        if (GGameData->GetLevelTable().IsValidIndex(index))
            GGameData->StoreDayRecord(index, outcome.m_Final, float(GGameData->m_Counters.m_Beams));
        GGameData->SaveProgress();
        if (GSocialGaming)
            GSocialGaming->PostLeaderboardResult(double(GGameData->GetTotalScore()), GGameData->m_LeaderboardId, false);
    }
    return outcome;
}

void CGOBonusPanel::ShowResults(const SOutcome& outcome)
{
    CNode* panel = Part("Panel");
    if (!panel)
        return;
    if (CNode* record = Part("Panel.Record"))
        ActionText().SetText(record, Format("Today's Record: %d", outcome.m_Record));
    if (CNode* collected = Part("Panel.Collected"))
        ActionText().SetText(collected, Format("Collected Beams: %d", GGameData ? GGameData->m_CollectedBeams : 0));
    if (CNode* gained = Part("Panel.Gained"))
        ActionText().SetText(gained, Format("New Gained: %d", outcome.m_Gained));
    // The panel is shown first, then faded in from 0 to 1 over 0.5 s.
    panel->Show(true);
    if (GActionManager)
        GActionManager->FX_Fade(panel, 0.0f, 1.0f, 0.5f, nullptr);
}

void CGOBonusPanel::OnGlobalMessage(const std::string& message, unsigned int value)
{
    // OnPlay resets the finished flag, the countdown and the collected beams, so a later
    // "BonusLevelFinished" is handled again.
    if (message == "AfterRestartLevel")
    {
        // "Again": a fresh run with a fresh count.
        OnPlay();
        if (CNode* stats = Part("GameplayStats"); stats && GActionManager)
            GActionManager->FX_Fade(stats, -1.0f, 1.0f, 0.3f, nullptr);
        return;
    }
    // m_Finished makes a repeated finish message do nothing until a restart.
    if (message != "BonusLevelFinished" || m_Finished)
        return;
    m_Finished = true;
    if (CNode* stats = Part("GameplayStats"); stats && GActionManager)
        GActionManager->FX_Fade(stats, -1.0f, 0.0f, 0.5f, nullptr);
    const SOutcome outcome = Finish();
    // The final level is still scored but shows no results panel.
    if (!GGameData || GGameData->m_CurrentLevelName != "level_b10")
        ShowResults(outcome);
}
