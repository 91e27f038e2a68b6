#include "core/Thread.h"

#include <chrono>

CThread::CThread(std::string name, bool waitOnTerminate) : m_WaitOnTerminate(waitOnTerminate), m_Name(std::move(name))
{
}

CThread::~CThread()
{
    terminate();
    // A thread that ended on its own still holds a joinable handle.
    if (m_Handle.joinable())
        m_Handle.join();
}

void CThread::run()
{
    if (m_Handle.joinable())
    {
        // Restarting: the previous body must be finished before the handle is reused.
        m_State->terminated = true;
        m_Handle.join();
    }
    m_State->terminated = false;
    m_State->running = true;
    m_Handle = std::thread([this, state = m_State] {
        Body();
        onThreadExit();
        state->running = false;
    });
}

void CThread::terminate()
{
    if (m_State->terminated)
        return;
    m_State->terminated = true;
    if (!m_Handle.joinable())
        return;
    if (m_WaitOnTerminate)
        m_Handle.join();
    else
        m_Handle.detach();
}

void CThread::msleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
