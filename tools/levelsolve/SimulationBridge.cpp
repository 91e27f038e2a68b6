/*
 * Implements the turns between the search thread and the game thread with one mutex, one condition
 * variable and two single-slot mailboxes. Play fills m_Request and waits for m_Result; NextAttempt
 * waits for a request and takes it; AttemptDone fills m_Result. Finish wakes the game side with no
 * request, so NextAttempt returns false. Close wakes the search side, so Play returns a
 * level-not-found outcome.
 */
#include "tools/levelsolve/SimulationBridge.h"

SAttemptOutcome CSimulationBridge::Play(const CReplay& replay, bool stopWhenQuiet)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (!m_Closed)
    {
        m_Request = replay;
        m_StopWhenQuiet = stopWhenQuiet;
        // Clears any leftover result, so the wait can end only on this request's outcome.
        m_Result.reset();
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return m_Result.has_value() || m_Closed; });
    }
    if (!m_Result)
    {
        SAttemptOutcome closed;
        closed.m_LevelFound = false;
        return closed;
    }
    SAttemptOutcome outcome = std::move(*m_Result);
    m_Result.reset();
    return outcome;
}

void CSimulationBridge::Finish()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Finished = true;
    m_Changed.notify_all();
}

bool CSimulationBridge::NextAttempt(CReplay& replay, bool& stopWhenQuiet)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Request.has_value() || m_Finished; });
    if (!m_Request)
        return false;
    replay = std::move(*m_Request);
    stopWhenQuiet = m_StopWhenQuiet;
    m_Request.reset();
    return true;
}

void CSimulationBridge::AttemptDone(const SAttemptOutcome& outcome)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Result = outcome;
    m_Changed.notify_all();
}

void CSimulationBridge::Close()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Closed = true;
    m_Changed.notify_all();
}
