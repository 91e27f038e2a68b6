/*
 * Plays recorded attempts one after another inside the running game. Start creates the single
 * runner with its source and seed. BeginNext asks the source for the next replay, selects its
 * level and changes scene. AfterTick waits until the level takes input, reseeds the random
 * generator and starts a replay player. CheckPlaying decides each tick whether the attempt is won,
 * failed or over, and Finish reports that outcome to the source before moving on. When the source
 * has nothing left, the game is asked to exit. The runner works through GGameData, GWorld, GRand
 * and the current web controller.
 */
#include "game/replay/AttemptRunner.h"

#include "core/Check.h"
#include "core/Log.h"
#include "core/RandomGenerator.h"
#include "game/app/GamePointer.h"
#include "game/progress/GameData.h"
#include "game/progress/LevelEntry.h"
#include "game/replay/ReplaySession.h"
#include "game/web/WebControllerGame.h"
#include "game/web/WebObject.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"
#include "scene/Game.h"
#include "scene/World.h"

void CAttemptRunner::Start(IAttemptSource* source, uint32_t seed)
{
    // Replaces any earlier runner. The source pointer is borrowed, not owned.
    s_Runner = std::make_unique<CAttemptRunner>();
    s_Runner->m_Source = source;
    s_Runner->m_Seed = seed;
}

bool CAttemptRunner::SelectLevel(const std::string& level)
{
    if (!GGameData)
        return false;
    const CLevelTable& table = GGameData->GetLevelTable();
    // Scans by name and stores both the index and the name of the first match in the game data. On
    // no match it logs, returns false and leaves both unchanged.
    for (size_t i = 0; i < table.GetLevels().size(); ++i)
        if (table.GetLevels()[i].m_Name == level)
        {
            GGameData->m_CurrentLevelIndex = int(i);
            GGameData->m_CurrentLevelName = level;
            return true;
        }
    VeskLog(LOG_General, "Attempts: the level table has no level '%s'", level.c_str());
    return false;
}

namespace
{
// Every texture loaded so far is kept: a scene change frees the ones no node holds, while a particle
// definition shared across scenes still points at its texture and uses it when the effect plays again.
void PinLoadedTextures()
{
    if (!GResourceManager)
        return;
    std::vector<std::string> keys;
    // Marks every texture the resource manager reports as used as permanent, so a scene change
    // keeps it.
    GResourceManager->GetUsedTexturesPaths(keys);
    for (const std::string& key : keys)
        if (CResource* texture = GResourceManager->FindResource(key))
            texture->SetFlag(CResource::RF_Permanent);
}
}

void CAttemptRunner::BeforeTick()
{
    if (m_State == EState::Playing)
        m_Player->BeforeFrame();
}

void CAttemptRunner::AfterTick()
{
    switch (m_State)
    {
    case EState::WaitingForLevel:
        // The first scene that takes input only triggers BeginNext. No player is created for it.
        if (!m_FirstLevelSeen)
        {
            // The game's first scene is only a start: every attempt loads its own.
            if (LevelTakesInput())
            {
                m_FirstLevelSeen = true;
                BeginNext();
            }
        }
        else if (++m_LoadTicks > 1 && LevelTakesInput())
        {
            // Reseeding with the same seed at every attempt start makes the game's random choices
            // repeat from one attempt of a replay to the next.
            if (GRand)
                *GRand = RandomGenerator(int(m_Seed));
            m_Outcome = SAttemptOutcome();
            // Each attempt gets a fresh outcome and player. The player is given the replay and
            // CGamePointer::WorldToWindow to place its input.
            m_Player = std::make_unique<CReplayPlayer>(m_Replay, &CGamePointer::WorldToWindow);
            m_State = EState::Playing;
        }
        break;
    case EState::Playing:
        ++m_AttemptTicks;
        CheckPlaying();
        break;
    case EState::Finished:
        break;
    }
}

void CAttemptRunner::BeginNext()
{
    m_Player.reset();
    m_Replay = CReplay();
    m_StopWhenQuiet = false;
    // The source fills m_Replay and m_StopWhenQuiet. Having no source, or a false return, ends the
    // run.
    if (!m_Source || !m_Source->NextAttempt(m_Replay, m_StopWhenQuiet))
    {
        m_State = EState::Finished;
        if (GGame)
            GGame->SendGlobalMessage("ExitApp", 0);
        return;
    }
    if (!SelectLevel(m_Replay.m_Level))
    {
        // A level missing from the table is reported with m_LevelFound false, and the next attempt
        // is tried at once. Each missing level in a row adds one level of recursion.
        SAttemptOutcome missing;
        missing.m_LevelFound = false;
        m_Source->AttemptDone(missing);
        BeginNext();
        return;
    }
    m_State = EState::WaitingForLevel;
    m_LoadTicks = 0;
    // Textures are pinned before the scene change so those loaded so far survive it.
    PinLoadedTextures();
    if (GWorld)
        GWorld->ChangeScene(SceneName, false);
}

bool CAttemptRunner::IsQuiet() const
{
    const auto* controller = Cast<CGOWebControllerGame>(CGOWebController::GetCurrent());
    if (!controller)
        return true;
    // Without a game controller the world counts as quiet. With one, anything flying or dragged
    // means it is not.
    if (controller->GetFlying() || controller->GetDragged())
        return false;
    for (const CGOWebObject* object : controller->GetWebObjects())
    {
        if (object->IsMarkedToDestroy() || !object->GetBody())
            continue;
        // Only the x and y distance from the rest position is measured. One live body farther out
        // than RestTolerance keeps the world from being quiet.
        const Vector3 offset = object->GetBodyPosition() - object->m_RestPosition;
        if (Vector2(offset.x, offset.y).Length() > RestTolerance)
            return false;
    }
    return true;
}

void CAttemptRunner::CheckPlaying()
{
    if (!GGameData)
    {
        Finish(SAttemptOutcome::Unfinished, false);
        return;
    }
    m_Outcome.m_Ticks = m_Player->GetTick();
    const auto* controller = Cast<CGOWebControllerGame>(CGOWebController::GetCurrent());
    // The same outcome rules as a replay session's.
    if (GGameData->m_BonusLevel)
    {
        if (controller && controller->IsFinished() && !controller->GetFlying())
            return Finish(GGameData->m_CollectedBeams > 0 ? SAttemptOutcome::Won : SAttemptOutcome::Failed, false);
    }
    else if (GGameData->m_LevelWon)
        return Finish(SAttemptOutcome::Won, false);
    else if (controller && controller->HasFailed())
        return Finish(SAttemptOutcome::Failed, false);
    const uint32_t last = m_Replay.m_Events.empty() ? 0 : m_Replay.m_Events.back().m_Tick;
    const uint32_t tick = m_Player->GetTick();
    // After the last recorded event, the attempt ends as soon as the world is quiet, or once
    // maxWait ticks have passed. At 60 ticks per second and a wait of 5 seconds, maxWait is 300,
    // so a last event at tick 1200 ends the attempt by tick 1501.
    if (m_StopWhenQuiet && tick > last)
    {
        const auto maxWait = uint32_t(MaxQuietWaitSeconds * float(m_Replay.m_TicksPerSecond));
        if (IsQuiet() || tick > last + maxWait)
            return Finish(SAttemptOutcome::Unfinished, true);
    }
    // Otherwise the attempt ends unfinished when the player has no events left.
    if (m_Player->IsFinished())
        Finish(SAttemptOutcome::Unfinished, false);
}

void CAttemptRunner::Finish(SAttemptOutcome::EResult result, bool quiet)
{
    ++m_Attempts;
    m_Outcome.m_Result = result;
    m_Outcome.m_Quiet = quiet;
    if (GGameData)
    {
        // A bonus level scores its collected beams. Stars are filled in only when the current
        // index lies inside the table.
        m_Outcome.m_Score = GGameData->m_BonusLevel ? GGameData->m_CollectedBeams : GGameData->m_Counters.m_LevelScore;
        m_Outcome.m_FoodEaten = GGameData->m_FoodEaten;
        m_Outcome.m_FoodRequired = GGameData->m_FoodRequired;
        const int index = GGameData->m_CurrentLevelIndex;
        const CLevelTable& table = GGameData->GetLevelTable();
        if (index >= 0 && size_t(index) < table.GetLevels().size())
            m_Outcome.m_Stars = table.GetLevels()[size_t(index)].GetStars(m_Outcome.m_Score);
    }
    // What OnDrag would arm: throwable food that is not a bare knot.
    if (const auto* controller = Cast<CGOWebControllerGame>(CGOWebController::GetCurrent()); controller && quiet)
        for (const CGOWebObject* object : controller->GetWebObjects())
            if (!object->IsMarkedToDestroy() && object->GetBody() && object->HasWBFlag(WBF_IsDraggable) &&
                object->HasWBFlag(WBF_IsThrowable) && object->GetSpriteTexture() != "knot")
                m_Outcome.m_Throwable.push_back({Vector2(object->m_RestPosition.x, object->m_RestPosition.y),
                                                 object->m_Kind.c_str(), int(object->GetAmount())});
    if (m_Source)
        m_Source->AttemptDone(m_Outcome);
    // Finish always goes straight on to the next attempt, changing scene within the same tick.
    // BeginNext ends the run when the source has nothing left.
    BeginNext();
}
