/*
 * Plays one replay file in the running game. Start reads and parses the file and builds the player
 * over the session's own replay, and SelectLevel makes that level current. The game then calls
 * BeforeTick and AfterTick around every tick. AfterTick waits for the level to take input and
 * reseeds the random numbers; from then on it checks each tick for a win, a failure or the end of
 * the replay. Finish prints the outcome and may ask the game to quit.
 */
#include "game/replay/ReplaySession.h"

#include "core/Check.h"
#include "core/Log.h"
#include "core/RandomGenerator.h"
#include "game/app/GamePointer.h"
#include "game/progress/GameData.h"
#include "game/progress/LevelEntry.h"
#include "game/web/WebControllerGame.h"
#include "platform/PlatformIO.h"
#include "scene/Game.h"
#include "scene/Input.h"

#include <cstdio>
#include <fstream>
#include <sstream>

bool LevelTakesInput()
{
    // A null input system counts as not locked.
    return GGameData && GGameData->m_LevelRoot && !(GInput && GInput->IsLocked());
}

bool CReplaySession::Start(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    auto session = std::make_unique<CReplaySession>();
    if (!CReplay::Parse(text.str(), session->m_Replay, error))
    {
        error = path + ": " + error;
        return false;
    }
    // The replay's world points become window points over them, as the player's pointer would be.
    session->m_Player = std::make_unique<CReplayPlayer>(session->m_Replay, &CGamePointer::WorldToWindow);
    // On any failure s_Session is left as it was.
    s_Session = std::move(session);
    return true;
}

bool CReplaySession::SelectLevel()
{
    if (!GGameData)
        return false;
    CLevelTable& table = GGameData->GetLevelTable();
    // The first level whose name matches is taken.
    for (size_t i = 0; i < table.GetLevels().size(); ++i)
        if (table.GetLevels()[i].m_Name == m_Replay.m_Level)
        {
            GGameData->m_CurrentLevelIndex = int(i);
            GGameData->m_CurrentLevelName = m_Replay.m_Level;
            return true;
        }
    VeskLog(LOG_General, "Replay: the level table has no level '%s'", m_Replay.m_Level.c_str());
    return false;
}

void CReplaySession::BeforeTick()
{
    // The replay's ticks count from the level's creation, as the recorder counts them.
    if (!m_Done && m_Started)
        m_Player->BeforeFrame();
}

void CReplaySession::AfterTick()
{
    if (m_Done || !GGameData)
        return;
    if (!m_Started)
    {
        // Checked every tick until true; the player is not stepped on that tick, so its tick 0
        // events are raised in the next BeforeTick.
        m_Started = LevelTakesInput();
        // Random numbers from a fixed start, as the solver's attempts have them, so that a level
        // with random behaviour replays the same every run.
        if (m_Started && GRand)
            *GRand = RandomGenerator(int(ReplayRandomSeed));
        return;
    }
    // Taken before the checks below, so it is the player's tick count after this tick's
    // BeforeFrame.
    m_Outcome.m_Ticks = m_Player->GetTick();
    auto* controller = Cast<CGOWebControllerGame>(CGOWebController::GetCurrent());
    // A bonus level ignores m_LevelWon and waits until the controller is finished and nothing is
    // flying.
    if (GGameData->m_BonusLevel)
    {
        // A bonus level is played to its countdown's end; it counts when something was collected.
        if (controller && controller->IsFinished() && !controller->GetFlying())
            Finish(GGameData->m_CollectedBeams > 0 ? SOutcome::Won : SOutcome::Failed);
    }
    else if (GGameData->m_LevelWon)
        Finish(SOutcome::Won);
    else if (controller && controller->HasFailed())
        Finish(SOutcome::Failed);
    // Checked after the outcome checks, so a win or failure on the last tick takes precedence over
    // Unfinished; IsFinished holds once the tick is past EndTick.
    if (!m_Done && m_Player->IsFinished())
        Finish(SOutcome::Unfinished);
}

void CReplaySession::Finish(SOutcome::EResult result)
{
    m_Done = true;
    m_Outcome.m_Result = result;
    // Bonus levels score the collected beams and other levels the level score; stars stay 0 unless
    // the current index lies inside the table.
    m_Outcome.m_Score = GGameData->m_BonusLevel ? GGameData->m_CollectedBeams : GGameData->m_Counters.m_LevelScore;
    const int index = GGameData->m_CurrentLevelIndex;
    const CLevelTable& table = GGameData->GetLevelTable();
    if (index >= 0 && size_t(index) < table.GetLevels().size())
        m_Outcome.m_Stars = table.GetLevels()[size_t(index)].GetStars(m_Outcome.m_Score);
    const std::string line = Describe();
    std::printf("%s\n", line.c_str());
    // Flushed so the line is out before the game quits.
    std::fflush(stdout);
    if (GGame && m_QuitOnOutcome)
        GGame->SendGlobalMessage("ExitApp", 0);
}

std::string CReplaySession::Describe() const
{
    // Indexed by the result, in the order of SOutcome::EResult.
    static const char* const Results[] = {"unfinished", "won", "failed"};
    char text[256];
    // snprintf cuts lines longer than 255 characters.
    std::snprintf(text, sizeof(text), "replay %s: %s, score %d, %d stars, %u ticks", m_Replay.m_Level.c_str(),
                  Results[m_Outcome.m_Result], m_Outcome.m_Score, m_Outcome.m_Stars, unsigned(m_Outcome.m_Ticks));
    return text;
}
