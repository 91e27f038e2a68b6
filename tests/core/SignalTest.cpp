/*
 * Tests Gallant signals with member-function handlers: duplicate connections, removing one handler
 * or all of an object's handlers, a handler removing itself during Emit, and a signal with no
 * arguments. Each Listener writes one string per call into a journal vector that the test owns.
 * The tests then compare the journal's size and contents with what they expect.
 */
#include "core/Signal.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace
{
// The journal must outlive the listener. The signal pointer is needed only by DisconnectSelf,
// which uses it to remove its own connection.
struct Listener
{
    std::vector<std::string>* journal;
    std::string name;
    Gallant::Signal2<const std::string&, unsigned>* signal = nullptr;

    void OnMessage(const std::string& text, unsigned value) { journal->push_back(name + ":" + text + std::to_string(value)); }
    void OnOther(const std::string& text, unsigned) { journal->push_back(name + ":other:" + text); }
    void DisconnectSelf(const std::string&, unsigned)
    {
        journal->push_back(name + ":leaving");
        // This removes the connection that is running right now, in the middle of Emit. The second
        // test expects the emission to finish normally and later emissions to skip this handler.
        signal->Disconnect(this, &Listener::DisconnectSelf);
    }
};
}

TEST(Signal, SamePairCountsOnceAndPairsAreDistinct)
{
    std::vector<std::string> journal;
    Listener a{&journal, "a"}, b{&journal, "b"};
    Gallant::Signal2<const std::string&, unsigned> signal;
    signal.Connect(&a, &Listener::OnMessage);
    // Connecting the same object and method twice is expected to count once. That leaves three
    // pairs: (a, OnMessage), (a, OnOther) and (b, OnMessage).
    signal.Connect(&a, &Listener::OnMessage);
    signal.Connect(&a, &Listener::OnOther);
    signal.Connect(&b, &Listener::OnMessage);
    EXPECT_EQ(signal.Count(), 3u);
    signal.Emit("x", 1);
    EXPECT_EQ(journal.size(), 3u);

    signal.Disconnect(&a, &Listener::OnMessage);
    journal.clear();
    signal("y", 2);
    // The test does not rely on the order handlers are called in, so it sorts the journal before
    // comparing.
    std::sort(journal.begin(), journal.end());
    // "b:y2" is built as name + ":" + text + to_string(value).
    EXPECT_EQ(journal, (std::vector<std::string>{"a:other:y", "b:y2"}));

    // Only b's connection should be left.
    signal.DisconnectAll(&a);
    EXPECT_EQ(signal.Count(), 1u);
}

TEST(Signal, HandlersMayDisconnectDuringEmission)
{
    std::vector<std::string> journal;
    Gallant::Signal2<const std::string&, unsigned> signal;
    Listener leaver{&journal, "l", &signal};
    signal.Connect(&leaver, &Listener::DisconnectSelf);
    signal.Emit("", 0);
    // If the handler had stayed connected, this second emission would add another "l:leaving".
    signal.Emit("", 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"l:leaving"}));
    EXPECT_TRUE(signal.Empty());
}

TEST(Signal, ZeroArgumentSignal)
{
    struct Counter
    {
        int calls = 0;
        void Tick() { ++calls; }
    } counter;
    Gallant::Signal0 signal;
    // Emitting before anything is connected must do nothing, so only the two later emissions
    // count.
    signal.Emit();
    signal.Connect(&counter, &Counter::Tick);
    signal.Emit();
    signal.Emit();
    EXPECT_EQ(counter.calls, 2);
}
