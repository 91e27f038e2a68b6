/*
 * Tests VeskLog, VeskLogV, VESK_CHECK_V, VESK_CHECK and VESK_ASSERT against a log head that
 * records instead of printing. The fixture swaps the process-wide GLog, GError and
 * IErrorSystem::s_BreakOnAssert for each test and restores them afterwards, so tests can point
 * them at locals or null. The helper functions put counters inside the condition and the message
 * arguments, which shows that each macro evaluates its condition once and builds its message only
 * when the condition fails. Recorded lines have the form "channel:text", so the expectations check
 * the channel as well as the formatted message.
 */
#include "core/Check.h"
#include "core/ErrorSystem.h"
#include "core/Log.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

namespace
{
// The log head itself records, so nothing reaches standard error.
class CRecordingLog : public CDebuggerOutput
{
public:
    // Receives one message that is already formatted. Putting the channel number in front of the
    // text lets an expectation such as "2:n=7 x" check both at once.
    void Write(ELogName channel, const char* text) override
    {
        m_Lines.push_back(std::to_string(int(channel)) + ":" + text);
    }
    std::vector<std::string> m_Lines;
};

// Keeps what reaches AssertImp instead of logging it.
class CRecordingErrors : public IErrorSystem
{
public:
    // One recorded AssertImp call. The file and line are kept so a test can compare them with the
    // __FILE__ and __LINE__ of its own VESK_ASSERT.
    struct SAssert
    {
        std::string file;
        unsigned line;
        std::string message;
    };
    std::vector<SAssert> m_Asserts;

protected:
    // Only the protected hook is overridden, and the message arrives already formatted. This
    // override logs nothing, which is why the assert test expects the log to stay empty.
    void AssertImp(const char* file, unsigned line, const char* message) override
    {
        m_Asserts.push_back({file, line, message});
    }
};

// Installs a recording log and no error system; puts the globals back afterwards.
class CheckTest : public testing::Test
{
protected:
    // The old values are saved before they are overwritten so that TearDown can restore them.
    // s_BreakOnAssert is cleared so that the failing asserts these tests trigger do not break.
    void SetUp() override
    {
        m_SavedLog = GLog;
        m_SavedErrors = GError;
        m_SavedBreak = IErrorSystem::s_BreakOnAssert;
        GLog = &m_Log;
        GError = nullptr;
        IErrorSystem::s_BreakOnAssert = false;
    }
    // Tests that point GLog or GError at locals rely on this step. Those locals go away when the
    // test ends, and the globals must not be left pointing at them.
    void TearDown() override
    {
        GLog = m_SavedLog;
        GError = m_SavedErrors;
        IErrorSystem::s_BreakOnAssert = m_SavedBreak;
    }

    CRecordingLog m_Log;

private:
    CDebuggerOutput* m_SavedLog = nullptr;
    IErrorSystem* m_SavedErrors = nullptr;
    bool m_SavedBreak = true;
};

// Forwards its own variable arguments as a va_list, so each case also goes through VeskLogV.
// va_end comes after the call because args is only valid between va_start and va_end.
void LogThroughV(int channel, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VeskLogV(channel, format, args);
    va_end(args);
}

// The checks count how often their condition and their message arguments are evaluated.
struct SCounts
{
    int conditions = 0;
    int arguments = 0;
};

// Returns -1 when value is odd. The comma expression increments counts.conditions on each
// evaluation. ++counts.arguments sits in the message list, so it only runs if the message is
// built. For example, Halve(3) logs "3 is odd (1)" because arguments goes from 0 to 1 while the
// message is formatted.
int Halve(int value, SCounts& counts)
{
    VESK_CHECK_V((++counts.conditions, value % 2 == 0), -1, "%d is odd (%d)", value, ++counts.arguments);
    return value / 2;
}

// For 0 the else branch stores -1, and then 0 is appended, giving {-1, 0}. For a negative value
// the failing check returns before the last push_back, so out stays empty.
void Append(int value, SCounts& counts, std::vector<int>& out)
{
    // Used as the single statement of an if: the macro must not swallow the else.
    if (value != 0)
        VESK_CHECK((++counts.conditions, value > 0), "%d is negative (%d)", value, ++counts.arguments);
    else
        out.push_back(-1);
    out.push_back(value);
}

// Counts its calls so the assert test can see the condition evaluated exactly once, whether it
// holds or fails.
bool IsEven(int value, int& evaluations)
{
    ++evaluations;
    return value % 2 == 0;
}
} // namespace

// After GLog is restored only the later message appears. The two calls made with no log were
// therefore dropped, not buffered.
TEST_F(CheckTest, VeskLogWithoutALogNeitherFormatsNorFails)
{
    GLog = nullptr;
    // A bogus pointer for %s would crash if the message were formatted.
    VeskLog(LOG_General, "%s", reinterpret_cast<const char*>(16));
    LogThroughV(LOG_Reflection, "%s", reinterpret_cast<const char*>(16));
    GLog = &m_Log;
    VeskLog(LOG_General, "after");
    EXPECT_EQ(m_Log.m_Lines, (std::vector<std::string>{"1:after"})) << "nothing is kept for a later log";
}

TEST_F(CheckTest, VeskLogWritesOnTheGivenChannel)
{
    struct SCase
    {
        int channel;
        std::vector<std::string> expected;
    };
    // Each channel with output expects two identical lines, one from VeskLog and one from
    // VeskLogV. LOG_None produces nothing through either entry point.
    const SCase cases[] = {
        {LOG_General, {"1:n=7 x", "1:n=7 x"}},
        {LOG_Reflection, {"2:n=7 x", "2:n=7 x"}},
        {LOG_None, {}},
    };
    for (const SCase& c : cases)
    {
        m_Log.m_Lines.clear();
        VeskLog(c.channel, "n=%d %s", 7, "x");
        LogThroughV(c.channel, "n=%d %s", 7, "x");
        EXPECT_EQ(m_Log.m_Lines, c.expected) << "channel " << c.channel;
    }
    m_Log.m_Lines.clear();
    // 5000 characters is well past the 1,023 the plain Log form keeps. The expected size is the
    // two characters of "1:" plus all 5000.
    const std::string big(5000, 'k');
    VeskLog(LOG_General, "%s", big.c_str());
    ASSERT_EQ(m_Log.m_Lines.size(), 1u);
    EXPECT_EQ(m_Log.m_Lines[0].size(), 2u + big.size()) << "no length limit, as GLog->Log with a channel";
}

TEST_F(CheckTest, CheckWithValueReturnsItAndLogsOnlyWhenTheConditionFails)
{
    struct SCase
    {
        int value;
        int result;
        std::vector<std::string> lines;
        int arguments;
    };
    // 0 is even, so it halves to 0 without logging. -5 fails as well, because -5 % 2 is -1, not 0.
    const SCase cases[] = {
        {4, 2, {}, 0},
        {0, 0, {}, 0},
        {3, -1, {"1:3 is odd (1)"}, 1},
        {-5, -1, {"1:-5 is odd (1)"}, 1},
    };
    for (const SCase& c : cases)
    {
        m_Log.m_Lines.clear();
        SCounts counts;
        EXPECT_EQ(Halve(c.value, counts), c.result) << c.value;
        EXPECT_EQ(m_Log.m_Lines, c.lines) << c.value;
        EXPECT_EQ(counts.conditions, 1) << c.value;
        EXPECT_EQ(counts.arguments, c.arguments) << "message arguments are evaluated only on failure: " << c.value;
    }
    GLog = nullptr;
    SCounts counts;
    EXPECT_EQ(Halve(7, counts), -1) << "without a log the check still returns its value";
}

TEST_F(CheckTest, CheckWithoutValueReturnsAndLogsOnlyWhenTheConditionFails)
{
    struct SCase
    {
        int value;
        std::vector<int> stored;
        std::vector<std::string> lines;
        int conditions;
    };
    // For 0 the if takes the else branch and the check never runs, so conditions stays 0.
    const SCase cases[] = {
        {5, {5}, {}, 1},
        {0, {-1, 0}, {}, 0},
        {-2, {}, {"1:-2 is negative (1)"}, 1},
    };
    for (const SCase& c : cases)
    {
        m_Log.m_Lines.clear();
        SCounts counts;
        std::vector<int> stored;
        Append(c.value, counts, stored);
        EXPECT_EQ(stored, c.stored) << c.value;
        EXPECT_EQ(m_Log.m_Lines, c.lines) << c.value;
        EXPECT_EQ(counts.conditions, c.conditions) << c.value;
        // One argument evaluation per logged line: one when the check fails, none otherwise.
        EXPECT_EQ(counts.arguments, int(c.lines.size())) << c.value;
    }
}

TEST_F(CheckTest, AssertReportsFileAndLineThroughTheErrorSystem)
{
    CRecordingErrors errors;
    GError = &errors;
    int evaluations = 0;
    int arguments = 0;

    VESK_ASSERT(IsEven(4, evaluations), "never %d", ++arguments);
    EXPECT_TRUE(errors.m_Asserts.empty());
    EXPECT_EQ(evaluations, 1);
    EXPECT_EQ(arguments, 0) << "a holding invariant does not format its message";

    // __LINE__ + 1 is the line of the VESK_ASSERT below. Any line inserted between the two breaks
    // the expectation.
    const unsigned line = __LINE__ + 1;
    VESK_ASSERT(IsEven(3, evaluations), "%d is odd", 3);
    EXPECT_EQ(evaluations, 2) << "the condition is evaluated once";
    ASSERT_EQ(errors.m_Asserts.size(), 1u);
    EXPECT_EQ(errors.m_Asserts[0].file, __FILE__);
    EXPECT_EQ(errors.m_Asserts[0].line, line);
    EXPECT_EQ(errors.m_Asserts[0].message, "3 is odd");
    EXPECT_TRUE(m_Log.m_Lines.empty()) << "the error system decides what to log";
}

TEST_F(CheckTest, AssertWithoutAnErrorSystemLogsTheSameLine)
{
    const unsigned line = __LINE__ + 1;
    // Both reports come from the same lambda, so they carry the same line. %% reaches the message
    // as a single %. The expected text shows the report format "ASSERT: file line message" on
    // channel 1.
    auto fail = [] { VESK_ASSERT(false, "broken %s (%d%%)", "invariant", 100); };

    // The base IErrorSystem, whose report is expected to match, character for character, the one
    // written directly to the log when GError is null.
    IErrorSystem errors;
    GError = &errors;
    fail();
    GError = nullptr;
    fail();

    const std::string expected =
        "1:ASSERT: " + std::string(__FILE__) + " " + std::to_string(line) + " broken invariant (100%)";
    EXPECT_EQ(m_Log.m_Lines, (std::vector<std::string>{expected, expected}));

    m_Log.m_Lines.clear();
    GLog = nullptr;
    fail(); // no error system and no log: nothing to report to, and nothing breaks
    GLog = &m_Log;
    EXPECT_TRUE(m_Log.m_Lines.empty());
}
