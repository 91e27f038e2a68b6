// The core start-up: a core makes what is missing, adopts what a caller further out made, and at its end
// deletes exactly what it made. The entry and the system object nest two cores this way.
#include "core/DebuggerOutput.h"
#include "core/Log.h"
#include "core/Name.h"
#include "core/RandomGenerator.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformIO.h"
#include "reflection/EngineCore.h"
#include "reflection/RTTISystem.h"

#include <gtest/gtest.h>

namespace
{
// A log device that says when it goes.
class CWatchedLog : public CDebuggerOutput
{
public:
    explicit CWatchedLog(bool& deleted) : m_Deleted(deleted) {}
    ~CWatchedLog() override { m_Deleted = true; }
    void Write(ELogName, const char*) override {}

private:
    bool& m_Deleted;
};
} // namespace

// This binary's environment already runs a core with names, log, errors and the registry, without the
// clock, the OS services and random numbers.
TEST(EngineCore, NestedCoreAdoptsWhatExistsAndDeletesOnlyWhatItMade)
{
    CNamesMap* names = GNames;
    CDebuggerOutput* log = GLog;
    CRTTISystem* registry = GRTTI;
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(GClock, nullptr);
    ASSERT_EQ(GRand, nullptr);

    bool handedLogDeleted = false;
    int registrations = 0;
    static int* s_Registrations = nullptr;
    s_Registrations = &registrations;
    {
        EngineCoreOptions options;
        options.log = new CWatchedLog(handedLogDeleted);
        options.randomSeed = 7;
        options.registerClasses = [] { ++*s_Registrations; };
        CEngineCore inner(options);
        EXPECT_TRUE(handedLogDeleted) << "a log handed over while one exists is not leaked";
        EXPECT_EQ(GNames, names);
        EXPECT_EQ(GLog, log);
        EXPECT_EQ(GRTTI, registry);
        EXPECT_NE(GClock, nullptr);
        EXPECT_NE(GIO, nullptr);
        ASSERT_NE(GRand, nullptr);
        EXPECT_EQ(GRand->RandomInt(), RandomGenerator(7).RandomInt()) << "seeded as asked";
        EXPECT_EQ(registrations, 1) << "classes are registered in the adopted registry too";
    }
    EXPECT_EQ(GClock, nullptr) << "what the inner core made goes with it";
    EXPECT_EQ(GIO, nullptr);
    EXPECT_EQ(GRand, nullptr);
    EXPECT_EQ(GNames, names) << "what it adopted stays with its maker";
    EXPECT_EQ(GLog, log);
    EXPECT_EQ(GRTTI, registry);
}

TEST(EngineCore, PartsLeftOutAreNotMade)
{
    EngineCoreOptions options;
    options.platform = false;
    options.random = false;
    options.typeRegistry = false;
    static bool s_Registered = false;
    options.registerClasses = [] { s_Registered = true; };
    {
        CEngineCore core(options);
        EXPECT_EQ(GClock, nullptr);
        EXPECT_EQ(GRand, nullptr);
    }
    EXPECT_FALSE(s_Registered) << "no registry asked for, no registration";
}
