#pragma once
#include <optional>

class CDebuggerOutput;

// What the core start-up makes. Every program of ours (the game's system object, the tools, the viewer,
// the tests and the benchmarks) starts the engine through CEngineCore with the parts it needs.
struct EngineCoreOptions
{
    // The head of the log chain, owned by the core from here on. Null: a CDebuggerOutput (standard error).
    CDebuggerOutput* log = nullptr;
    // Whether a failed assertion stops the process (in the debugger); off where a run must go on (tests,
    // tools). None: left as it is (true unless someone turned it off).
    std::optional<bool> breakOnAssert;
    // The clock (GClock) and the operating-system services (GIO).
    bool platform = true;
    // GRand with this seed; none: seeded from the clock (a fixed seed when there is no clock).
    bool random = true;
    std::optional<int> randomSeed;
    // The type registry (GRTTI) and the classes: registerClasses is the top layer's Register…Classes, which
    // registers the layers below it first (see the folders' *Registration.h).
    bool typeRegistry = true;
    void (*registerClasses)() = nullptr;
};

// The one start-up and shut-down path of the engine's core services, always in this order:
//   "C" number formats → GNames → GLog → GError → GClock, GIO → GRand → GRTTI → class registration.
// A service that exists already (a caller further out started it) is adopted, not replaced, and is left
// to its maker; the destructor releases destroyed objects, takes out the registry's hooks and deletes, in
// reverse order, exactly the services this core made. Runtime services (files, resources, renderer, audio,
// window) are the system object's. Main thread; cores nest, and each must end before the one outside it.
class CEngineCore
{
public:
    explicit CEngineCore(const EngineCoreOptions& options = {});
    ~CEngineCore();
    CEngineCore(const CEngineCore&) = delete;
    CEngineCore& operator=(const CEngineCore&) = delete;

private:
    enum : unsigned
    {
        MadeNamesBit = 1u << 0,
        MadeLogBit = 1u << 1,
        MadeErrorBit = 1u << 2,
        MadeClockBit = 1u << 3,
        MadeIOBit = 1u << 4,
        MadeRandomBit = 1u << 5,
        MadeRegistryBit = 1u << 6,
    };
    unsigned m_Made = 0;
    bool m_PreviousBreakOnAssert = true;
};
