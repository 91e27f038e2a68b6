/*
 * Checks the platform layer against the real system. It covers the clock's monotonic seconds,
 * sleep, time stamps, their text forms and day counts; the file wrapper's writer and reader modes,
 * positioning, short reads, truncation and write times; folder and file operations; and how the
 * documents path is found from environment variables. The fixture gives each test its own
 * temporary folder, builds absolute paths inside it and reads files back through it. The documents
 * test saves the variables it changes and puts them back at its end.
 */
#include "platform/PlatformClock.h"
#include "platform/PlatformFile.h"
#include "platform/PlatformIO.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
// A private, empty folder per test.
class PlatformTest : public ::testing::Test
{
protected:
    std::string Path(const std::string& relative) const { return m_Folder.Path(relative); }
    std::string ReadAll(const std::string& path) const { return m_Folder.Read(path); }

    // googletest builds a new fixture for each test, so every test gets a folder of its own.
    CTempFolder m_Folder{"vesk_platform"};
    CPlatformIO m_IO;
};

// Local time for a calendar date, so the expectations hold in any time zone.
uint32_t LocalStamp(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return uint32_t(std::mktime(&t));
}
}

TEST(PlatformClock, MonotonicSecondsAndCalendar)
{
    CPlatformClock clock;
    EXPECT_GT(clock.GetFrequency(), 0.0);
    double previous = clock.GetSeconds();
    // Ten thousand back-to-back reads must never go backwards.
    for (int i = 0; i < 10000; ++i)
    {
        double now = clock.GetSeconds();
        ASSERT_GE(now, previous);
        previous = now;
    }
    double before = clock.GetSeconds();
    clock.Sleep(20);
    // A 20 ms sleep must measure at least 19 ms, which leaves one millisecond of slack.
    EXPECT_GE(clock.GetSeconds() - before, 0.019);
    // GetTimeStamp counts in the same units as time(nullptr) and agrees with it within two
    // seconds.
    EXPECT_NEAR(double(clock.GetTimeStamp()), double(std::time(nullptr)), 2.0);
}

TEST(PlatformClock, TimeStampFormatsAndDays)
{
    uint32_t stamp = LocalStamp(2020, 1, 2, 3, 4, 5);
    // true gives the underscore form year_month_day-hour_minute_second; false gives day/month/year
    // - hour:minute:second.
    EXPECT_EQ(CPlatformClock::FormatTimeStamp(stamp, true), "2020_01_02-03_04_05");
    EXPECT_EQ(CPlatformClock::FormatTimeStamp(stamp, false), "02/01/2020 - 03:04:05");

    CPlatformClock clock;
    // GetDay counts from 1 January as day 0, so 31 December is day 365 in a leap year and day 364
    // otherwise.
    EXPECT_EQ(clock.GetDay(LocalStamp(2021, 1, 1, 12, 0, 0)), 0u);
    EXPECT_EQ(clock.GetDay(LocalStamp(2020, 12, 31, 12, 0, 0)), 365u) << "leap year";
    EXPECT_EQ(clock.GetDay(LocalStamp(2021, 12, 31, 12, 0, 0)), 364u);
    // 19 characters is the length of the underscore form, as in 2020_01_02-03_04_05.
    EXPECT_EQ(std::string(clock.GetTimeStampStr(true)).size(), 19u);
}

TEST_F(PlatformTest, WriterCreatesParentFoldersAndAppendKeepsContents)
{
    std::string path = Path("a/b/c.dat");
    CPlatformFile file;
    EXPECT_FALSE(file.IsValid());
    // The second argument is the append flag. The missing folders a/b are created on the way.
    ASSERT_TRUE(file.CreateWriter(path.c_str(), false));
    EXPECT_TRUE(fs::is_directory(Path("a/b")));
    unsigned written = 0;
    // Write returns 1 on success and stores the byte count in `written`.
    EXPECT_EQ(file.Write("hello world", 11, written), 1u);
    EXPECT_EQ(written, 11u);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsValid());

    // Append mode keeps the file and starts at 0: overwriting in place.
    ASSERT_TRUE(file.CreateWriter(path.c_str(), true));
    EXPECT_EQ(file.GetOffset(), 0u);
    EXPECT_EQ(file.Write("HELLO", 5, written), 1u);
    file.Close();
    // The five new bytes replace the first five bytes of "hello world".
    EXPECT_EQ(ReadAll(path), "HELLO world");

    // Plain writer truncates.
    ASSERT_TRUE(file.CreateWriter(path.c_str(), false));
    file.Close();
    EXPECT_EQ(ReadAll(path), "");
}

TEST_F(PlatformTest, ReaderPositionsSizesAndEndOfFile)
{
    std::string path = Path("data.bin");
    {
        std::ofstream(path, std::ios::binary) << "0123456789";
    }
    CPlatformFile file;
    EXPECT_FALSE(file.CreateReader(Path("missing.bin").c_str()));
    // Opening a folder path as a reader must fail as well.
    EXPECT_FALSE(file.CreateReader(m_Folder.Root().string().c_str())) << "a folder is not a readable file";
    ASSERT_TRUE(file.CreateReader(path.c_str()));
    EXPECT_EQ(file.GetSize(), 10u);

    char buffer[16] = {};
    // `read` here and `written` below start non-zero, so the checks show the calls store 0.
    unsigned read = 99;
    EXPECT_EQ(file.SetPointerBegin(4), 4u);
    EXPECT_EQ(file.Read(buffer, 3, read), 3u);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(std::string(buffer, 3), "456");
    // After reading 3 bytes from offset 4, the position is 7. Moving back 2 gives 5, so the next
    // read returns the 5 bytes 56789.
    EXPECT_EQ(file.SetPointerCurrent(-2), 5u);
    EXPECT_EQ(file.Read(buffer, 16, read), 5u) << "a short read returns what there was";
    EXPECT_EQ(file.Read(buffer, 16, read), 0u);
    EXPECT_EQ(read, 0u) << "end of file stores 0";

    unsigned written = 7;
    EXPECT_EQ(file.Write("x", 1, written), 0u) << "a reader cannot write";
    EXPECT_EQ(written, 0u);
    EXPECT_GT(file.GetLastWriteTime().GetValue(), 116444736000000000ull) << "after 1970 in 1601-based units";
    EXPECT_FALSE(CPlatformFile::CTime(5) > CPlatformFile::CTime(5));
    EXPECT_TRUE(CPlatformFile::CTime(6) > CPlatformFile::CTime(5));
    file.Close();
}

TEST_F(PlatformTest, SetEndOfFileTruncatesAtPosition)
{
    std::string path = Path("t.bin");
    CPlatformFile file;
    ASSERT_TRUE(file.CreateWriter(path.c_str(), false));
    unsigned written = 0;
    file.Write("abcdef", 6, written);
    // Six bytes are written and the pointer moves back to 2, so SetEndOfFile cuts the file there.
    file.SetPointerBegin(2);
    EXPECT_TRUE(file.SetEndOfFile());
    EXPECT_TRUE(file.FlushBuffers());
    EXPECT_EQ(file.GetSize(), 2u);
    file.Close();
    EXPECT_EQ(ReadAll(path), "ab");
}

TEST_F(PlatformTest, FolderAndFileOperations)
{
    std::string dir = Path("one");
    // CreateDirectoryA makes one level only, while CreatePath below makes every missing level.
    EXPECT_TRUE(m_IO.CreateDirectoryA(dir.c_str()));
    EXPECT_FALSE(m_IO.CreateDirectoryA(dir.c_str())) << "exists already";
    EXPECT_FALSE(m_IO.CreateDirectoryA(Path("x/y").c_str())) << "parent missing";

    std::string deep = Path("p/q/r");
    EXPECT_TRUE(m_IO.CreatePath(deep.c_str()));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(m_IO.CreatePath(deep.c_str())) << "an existing path is fine";

    std::string a = Path("one/a.txt"), b = Path("one/b.txt"), c = Path("one/c.txt");
    {
        std::ofstream(a) << "A";
    }
    // When the last argument is true, an existing target is refused; when it is false, the target
    // is overwritten.
    EXPECT_TRUE(m_IO.CopyFileA(a.c_str(), b.c_str(), true));
    EXPECT_FALSE(m_IO.CopyFileA(a.c_str(), b.c_str(), true)) << "target exists";
    EXPECT_TRUE(m_IO.CopyFileA(a.c_str(), b.c_str(), false));
    EXPECT_EQ(ReadAll(b), "A");

    EXPECT_FALSE(m_IO.MoveFileA(a.c_str(), b.c_str())) << "move never replaces";
    EXPECT_TRUE(m_IO.MoveFileA(a.c_str(), c.c_str()));
    EXPECT_FALSE(fs::exists(a));

    // The folder still holds b.txt and c.txt, and it can be removed only once both are deleted.
    EXPECT_FALSE(m_IO.RemoveDirectoryA(dir.c_str())) << "not empty";
    EXPECT_FALSE(m_IO.DeleteFileA(dir.c_str())) << "folders are not files";
    EXPECT_TRUE(m_IO.DeleteFileA(b.c_str()));
    EXPECT_TRUE(m_IO.DeleteFileA(c.c_str()));
    // A second delete of the same file fails.
    EXPECT_FALSE(m_IO.DeleteFileA(c.c_str()));
    EXPECT_TRUE(m_IO.RemoveDirectoryA(dir.c_str()));
}

TEST_F(PlatformTest, DocumentsPathFollowsDataHome)
{
    // The values are copied into strings because setenv and unsetenv may invalidate pointers
    // returned by getenv. Afterwards the pointers serve only as flags.
    const char* savedData = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    std::string keepData = savedData ? savedData : "", keepHome = savedHome ? savedHome : "";

    setenv("XDG_DATA_HOME", Path("xdg").c_str(), 1);
    // With XDG_DATA_HOME set, the documents path is two fixed subfolders below it, and they are
    // created if missing.
    EXPECT_EQ(m_IO.GetDocumentsPath(), Path("xdg/Quillforge/Skeinly"));
    EXPECT_TRUE(fs::is_directory(Path("xdg/Quillforge/Skeinly")));

    unsetenv("XDG_DATA_HOME");
    setenv("HOME", Path("home").c_str(), 1);
    EXPECT_EQ(m_IO.GetDocumentsPath(), Path("home/.local/share/Quillforge/Skeinly"));

    // A relative XDG_DATA_HOME is ignored, and the HOME fallback is used instead.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(m_IO.GetDocumentsPath(), Path("home/.local/share/Quillforge/Skeinly"));

    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    EXPECT_EQ(m_IO.GetDocumentsPath(), "") << "no user folder: empty";

    // Each variable is restored, or unset if it was unset before, so later tests see the
    // environment they started with.
    savedData ? setenv("XDG_DATA_HOME", keepData.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    savedHome ? setenv("HOME", keepHome.c_str(), 1) : unsetenv("HOME");
}
