/*
 * Tests the chain of IOutputDevice objects and the devices built on it. A head device writes a
 * message first and then passes it to the devices added to it, newest first. Removed devices go
 * back to the caller. Channel 0 is never formatted, and the plain Log form cuts text at 1,023
 * characters. IErrorSystem messages reach the chain through GLog, and CFileOutput writes one
 * flushed line per message to a file it truncates on open.
 */
#include "core/ErrorSystem.h"
#include "core/FileOutput.h"
#include "core/Log.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Records what reaches it, tagged with its own label so the chain order is visible.
class CRecordingOutput : public IOutputDevice
{
public:
    // The journal is held by reference and shared by every device in a test, so a single list
    // shows the order in which the chain reached them. Each test declares it before its devices,
    // so it outlives them.
    CRecordingOutput(std::vector<std::string>& journal, std::string label) : m_Journal(journal), m_Label(std::move(label)) {}
    void Write(ELogName channel, const char* text) override
    {
        m_Journal.push_back(m_Label + ":" + std::to_string(int(channel)) + ":" + text);
    }

private:
    std::vector<std::string>& m_Journal;
    std::string m_Label;
};
}

TEST(OutputDevice, ChainWritesHeadThenLatestAdditionFirst)
{
    std::vector<std::string> journal;
    CRecordingOutput head(journal, "head");
    auto* a = new CRecordingOutput(journal, "a");
    auto* b = new CRecordingOutput(journal, "b");
    // The head takes ownership of a and b. Because the newest addition comes first, a message
    // reaches head, then b, then a.
    head.AddOutput(a);
    head.AddOutput(b);
    head.Log(LOG_Reflection, "n=%d", 7);
    EXPECT_EQ(journal, (std::vector<std::string>{"head:2:n=7", "b:2:n=7", "a:2:n=7"}));

    journal.clear();
    // The plain Log overload writes on channel 1, as the expected "head:1:x" shows.
    head.RemoveOutput(b);
    head.Log("x");
    EXPECT_EQ(journal, (std::vector<std::string>{"head:1:x", "a:1:x"}));
    delete b; // removed devices belong to the caller again; the head still owns a
}

TEST(OutputDevice, RemovingAnUnchainedDeviceChangesNothing)
{
    std::vector<std::string> journal;
    CRecordingOutput head(journal, "head");
    auto* a = new CRecordingOutput(journal, "a");
    CRecordingOutput stranger(journal, "stranger");
    head.AddOutput(a);
    // Neither a device that was never added nor null is found in the chain, so a stays in place.
    head.RemoveOutput(&stranger);
    head.RemoveOutput(nullptr);
    head.Log(LOG_General, "%s", "still");
    EXPECT_EQ(journal, (std::vector<std::string>{"head:1:still", "a:1:still"}));
}

TEST(OutputDevice, ChannelZeroNeitherFormatsNorWrites)
{
    std::vector<std::string> journal;
    CRecordingOutput head(journal, "head");
    // A bogus pointer for %s would crash if the format were evaluated.
    head.Log(0, "%s", reinterpret_cast<const char*>(16));
    EXPECT_TRUE(journal.empty());
}

TEST(OutputDevice, LengthLimitsPerEntryPoint)
{
    std::vector<std::string> journal;
    CRecordingOutput head(journal, "");
    std::string big(5000, 'k');

    head.Log(LOG_General, "%s", big.c_str());
    head.Log("%s", big.c_str());
    ASSERT_EQ(journal.size(), 2u);
    // The recorder's label is empty, so each entry adds only ":1:" to the message.
    EXPECT_EQ(journal[0].size(), std::string(":1:").size() + 5000) << "channel form has no limit";
    EXPECT_EQ(journal[1].size(), std::string(":1:").size() + 1023) << "plain form cuts at 1,023";
}

TEST(ErrorSystem, MessagesReachLogCutAndVerbatim)
{
    std::vector<std::string> journal;
    CDebuggerOutput* savedLog = GLog;
    // The head is the debugger device that writes to standard error. That stream is captured so
    // the test output stays clean and the added line end can be checked. The recorder is removed
    // and deleted before GLog is restored.
    CDebuggerOutput head;
    GLog = &head;
    auto* recorder = new CRecordingOutput(journal, "");
    head.AddOutput(recorder);
    testing::internal::CaptureStderr();

    IErrorSystem errors;
    IErrorSystem::s_BreakOnAssert = false;
    errors.Warning("%s", "100% sure");
    errors.Error(ET_Default, "Duplicated field detected '%s'", "Vector2");
    // Appears in the journal as "ASSERT: file.cpp 12 bad 3", the same format VESK_ASSERT produces.
    // s_BreakOnAssert is set back to true after the last call.
    errors.Assert("file.cpp", 12, "bad %d", 3);
    // The 3000-character warning arrives cut to 1,023 characters, so warnings go through the
    // limited plain path.
    errors.Warning("%s", std::string(3000, 'w').c_str());
    IErrorSystem::s_BreakOnAssert = true;

    std::string stderrText = testing::internal::GetCapturedStderr();
    head.RemoveOutput(recorder);
    delete recorder;
    GLog = savedLog;

    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal[0], ":1:100% sure") << "a % in the message must not be used as a format again";
    EXPECT_EQ(journal[1], ":1:Duplicated field detected 'Vector2'");
    EXPECT_EQ(journal[2], ":1:ASSERT: file.cpp 12 bad 3");
    EXPECT_EQ(journal[3].size(), 3u + 1023u);
    EXPECT_NE(stderrText.find("100% sure\n"), std::string::npos) << "the debugger device adds the line end";
}

TEST(FileOutput, TruncatesAndWritesOneLinePerMessage)
{
    CTempFolder folder("vesk_file_output");
    std::string path = folder.Path("output.log");
    {
        // Old contents are written first so the test shows that opening the file truncates it
        // instead of appending.
        std::ofstream old(path);
        old << "stale contents\n";
    }
    {
        CFileOutput file(path.c_str());
        ASSERT_TRUE(file.IsOpen());
        file.Log(LOG_General, "first %d", 1);
        file.Log("second");
        // Flushed after every line: readable before the device closes.
        std::ifstream early(path);
        std::stringstream text;
        text << early.rdbuf();
        EXPECT_EQ(text.str(), "first 1\nsecond\n");
    }
    // The device is already closed by the end of its scope, so the file can be removed here.
    std::remove(path.c_str());
}

TEST(FileOutput, UnwritablePathLosesLinesSilently)
{
    CFileOutput file("/nonexistent-folder/VeskEngine.log");
    EXPECT_FALSE(file.IsOpen());
    // Log on a device that failed to open must return without writing anything or failing.
    file.Log("lost");
}
