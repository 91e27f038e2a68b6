#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <thread>

// A worker thread with a cooperative stop flag. Subclasses implement Body() and return from it once
// terminated() becomes true. Created, run and terminated from one owning thread.
class CThread
{
public:
    CThread(std::string name, bool waitOnTerminate);
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;
    // Subclasses must call terminate() in their own destructor so the body stops before their members go.
    virtual ~CThread();

    void run();
    // Sets the stop flag; waits for the body to end when constructed with waitOnTerminate, else detaches
    // (the owner then keeps the object alive until running() turns false).
    void terminate();

    bool terminated() const { return m_State->terminated; }
    bool running() const { return m_State->running; }
    const std::string& name() const { return m_Name; }

    static void msleep(int milliseconds);

protected:
    virtual void onThreadExit() {}
    virtual void Body() = 0;

private:
    // Shared with the thread so a detached body never writes into a destroyed object.
    struct State
    {
        std::atomic<bool> terminated{false};
        std::atomic<bool> running{false};
    };
    std::shared_ptr<State> m_State = std::make_shared<State>();
    bool m_WaitOnTerminate;
    std::string m_Name;
    std::thread m_Handle;
};
