#pragma once
#include "core/math/Vector2.h"
#include "game/replay/Replay.h"
#include "game/replay/ReplayPlayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A piece the player could throw next: where to press (its rest position), its kind and amount.
struct SAttemptPiece
{
    Vector2 m_Position;
    std::string m_Kind;
    int m_Amount = 0;
};

// How one attempt ended. With "stop when quiet" an attempt that neither won nor failed ends once the
// last throw is over and the web has come to rest; the pieces that can be thrown then are listed.
struct SAttemptOutcome
{
    enum EResult
    {
        Unfinished,
        Won,
        Failed
    };
    EResult m_Result = Unfinished;
    int m_Score = 0;
    int m_Stars = 0;
    int m_FoodEaten = 0;
    int m_FoodRequired = 0;
    uint32_t m_Ticks = 0;      // replay ticks played
    bool m_Quiet = false;      // stopped at rest after the last event
    bool m_LevelFound = true;  // false: the level table has no such level and nothing was played
    std::vector<SAttemptPiece> m_Throwable;
};

// Where the attempts come from. Called on the main thread from inside a game tick.
class IAttemptSource
{
public:
    virtual ~IAttemptSource() = default;
    // The next attempt; false when there is none left (the game is then asked to quit).
    virtual bool NextAttempt(CReplay& replay, bool& stopWhenQuiet) = 0;
    virtual void AttemptDone(const SAttemptOutcome& outcome) = 0;
};

// Plays attempts one after another in the running game (headless, fixed step) without restarting the
// process: before each attempt the replay's level is made current, the gameplay scene is loaded afresh
// (the path `skeinly --replay` takes, rather than the in-level restart, so nothing of the last attempt
// lingers) and the random numbers are seeded afresh; ticks count from the first tick the level takes
// input, as a replay session counts them. Main thread only; the game object calls BeforeTick and
// AfterTick around its tick.
class CAttemptRunner
{
public:
    // Quiet means every throwable piece within this of its rest position...
    static constexpr float RestTolerance = 0.03f;
    // ...or this long after the last event, whatever still moves.
    static constexpr float MaxQuietWaitSeconds = 6.0f;

    static void Start(IAttemptSource* source, uint32_t seed);
    static CAttemptRunner* Get() { return s_Runner.get(); }
    static void End() { s_Runner.reset(); }
    // Makes `level` of the level table current; false (logged) when the table has no such level.
    static bool SelectLevel(const std::string& level);

    void BeforeTick();
    void AfterTick();

    // Game ticks run while an attempt was being played (speed figures).
    uint64_t GetAttemptTicks() const { return m_AttemptTicks; }
    uint32_t GetAttempts() const { return m_Attempts; }
    // Ticks from asking for the last attempt's scene to its first input (the cost of a fresh level).
    uint32_t GetLoadTicks() const { return m_LoadTicks; }
    static constexpr const char* SceneName = "gameplay";

private:
    enum class EState
    {
        WaitingForLevel,
        Playing,
        Finished
    };
    void BeginNext();
    void CheckPlaying();
    void Finish(SAttemptOutcome::EResult result, bool quiet);
    bool IsQuiet() const;

    IAttemptSource* m_Source = nullptr;
    uint32_t m_Seed = ReplayRandomSeed;
    EState m_State = EState::WaitingForLevel;
    bool m_FirstLevelSeen = false;
    // Ticks since the scene was asked for: it loads during the next tick.
    uint32_t m_LoadTicks = 0;
    CReplay m_Replay;
    bool m_StopWhenQuiet = false;
    std::unique_ptr<CReplayPlayer> m_Player;
    SAttemptOutcome m_Outcome;
    uint64_t m_AttemptTicks = 0;
    uint32_t m_Attempts = 0;
    static inline std::unique_ptr<CAttemptRunner> s_Runner;
};
