#pragma once
#include "game/replay/AttemptRunner.h"

#include <condition_variable>
#include <mutex>
#include <optional>

// Hands attempts from a search thread to the game's main thread and their outcomes back. The two take
// turns: while the search waits in Play the game plays, while the game waits in NextAttempt the search
// thinks, so nothing of the game is touched by two threads at once.
class CSimulationBridge : public IAttemptSource
{
public:
    // --- Search thread ---
    // Plays `replay` from the level's start and waits for its outcome; once the game has closed, an
    // outcome of "no such level" at once.
    SAttemptOutcome Play(const CReplay& replay, bool stopWhenQuiet);
    // No more attempts: the game is asked to quit.
    void Finish();

    // --- Main thread ---
    bool NextAttempt(CReplay& replay, bool& stopWhenQuiet) override;
    void AttemptDone(const SAttemptOutcome& outcome) override;
    // The game has stopped (or never started): a waiting or later Play returns.
    void Close();

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::optional<CReplay> m_Request;
    bool m_StopWhenQuiet = false;
    std::optional<SAttemptOutcome> m_Result;
    bool m_Finished = false;
    bool m_Closed = false;
};
