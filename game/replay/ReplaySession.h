#pragma once
#include "game/replay/Replay.h"
#include "game/replay/ReplayPlayer.h"

#include <memory>
#include <string>

// A replay played in the running game (skeinly --replay FILE): the game starts on the replay's level,
// every frame first gets the replay's events of its tick, and once the level is won, has failed or
// has run past the replay's end, the outcome is printed and the game asked to quit. The game runs
// headless at the fixed step, so the same build gives the same outcome every run. Main thread only.
// A level is played from the first tick its level exists and input is not locked (the scene's fade-in):
// replays count their ticks from there.
bool LevelTakesInput();

class CReplaySession
{
public:
    struct SOutcome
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
        uint32_t m_Ticks = 0;
    };

    // Reads the replay at `path`; false with `error` when it cannot be read or parsed.
    static bool Start(const std::string& path, std::string& error);
    // Every pull of the replay off by `offset` (the verifier's check that a solution is not pixel luck).
    void Perturb(const Vector2& offset) { m_Replay = m_Replay.Perturbed(offset); }
    // The session of this process, or null.
    static CReplaySession* Get() { return s_Session.get(); }
    static void End() { s_Session.reset(); }

    // Makes the replay's level the game's current one; false (logged) when the table has no such level.
    // Called once the game object exists.
    bool SelectLevel();
    // Around each game tick.
    void BeforeTick();
    void AfterTick();

    bool IsDone() const { return m_Done; }
    // With a frame count of its own (pictures of the level after the outcome) the game runs on.
    void SetQuitOnOutcome(bool quit) { m_QuitOnOutcome = quit; }
    const SOutcome& GetOutcome() const { return m_Outcome; }
    const CReplay& GetReplay() const { return m_Replay; }
    // "replay <level>: won, score 60, 3 stars, 412 ticks"
    std::string Describe() const;

private:
    void Finish(SOutcome::EResult result);

    CReplay m_Replay;
    std::unique_ptr<CReplayPlayer> m_Player;
    SOutcome m_Outcome;
    bool m_Done = false;
    bool m_Started = false;
    bool m_QuitOnOutcome = true;
    static inline std::unique_ptr<CReplaySession> s_Session;
};
