/*
 * Tests CThread's run and terminate cycle through a subclass whose Body loops until terminated(),
 * counts its loops and sleeps one millisecond each time. When given a mutex, each loop also
 * increments a shared int under a CMutexLock. The tests check the state flags, the exit hook, a
 * waiting terminate, mutual exclusion between the test thread and two workers, and a non-waiting
 * terminate.
 */
#include "core/Mutex.h"
#include "core/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
class CCountingThread : public CThread
{
public:
    // Pass mutex and shared together or not at all: Body dereferences m_Shared whenever m_Mutex is
    // set.
    explicit CCountingThread(bool wait, CMutex* mutex = nullptr, int* shared = nullptr)
        : CThread("counter", wait), m_Mutex(mutex), m_Shared(shared)
    {
    }
    ~CCountingThread() override { terminate(); }

    // These are atomic because the test thread reads them while the worker writes them.
    std::atomic<int> m_Loops{0};
    std::atomic<bool> m_Exited{false};

protected:
    void Body() override
    {
        while (!terminated())
        {
            if (m_Mutex)
            {
                CMutexLock outer(*m_Mutex);
                CMutexLock inner(*m_Mutex); // recursive for the owner
                ++*m_Shared;
            }
            ++m_Loops;
            // Sleeping keeps the loop from spinning and gives other threads a chance to take the
            // mutex.
            msleep(1);
        }
    }
    void onThreadExit() override { m_Exited = true; }

private:
    CMutex* m_Mutex;
    int* m_Shared;
};
}

TEST(Thread, RunsUntilTerminatedAndWaits)
{
    CCountingThread thread(true);
    EXPECT_FALSE(thread.running());
    EXPECT_FALSE(thread.terminated());
    EXPECT_EQ(thread.name(), "counter");
    thread.run();
    EXPECT_TRUE(thread.running());
    // Wait until the body has really looped before terminating it.
    while (thread.m_Loops < 3)
        CThread::msleep(1);
    thread.terminate();
    // Waiting on terminate: the body and its exit hook are done when terminate returns.
    EXPECT_TRUE(thread.terminated());
    EXPECT_FALSE(thread.running());
    EXPECT_TRUE(thread.m_Exited);
    thread.terminate(); // a second terminate does nothing
}

TEST(Thread, MutexSerialisesSharedCounter)
{
    CMutex mutex;
    int shared = 0;
    CCountingThread a(true, &mutex, &shared), b(true, &mutex, &shared);
    a.run();
    b.run();
    int mine = 0;
    for (int i = 0; i < 200; ++i)
    {
        CMutexLock lock(mutex);
        ++shared;
        ++mine;
    }
    // Both workers must have added to the counter before they are stopped.
    while (a.m_Loops < 5 || b.m_Loops < 5)
        CThread::msleep(1);
    a.terminate();
    b.terminate();
    // Each worker increments shared inside the lock and only then m_Loops. After both waiting
    // terminates, shared should equal 200 plus both loop counts. A lost update would make it
    // smaller.
    EXPECT_EQ(shared, mine + a.m_Loops + b.m_Loops);
}

TEST(Thread, TerminateWithoutWaitStillEnds)
{
    CCountingThread thread(false);
    thread.run();
    thread.terminate();
    // A non-waiting terminate can return before Body ends, so the test polls running() before
    // checking the exit hook.
    while (thread.running())
        CThread::msleep(1);
    EXPECT_TRUE(thread.m_Exited);
}
