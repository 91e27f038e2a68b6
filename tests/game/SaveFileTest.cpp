#include "tests/game/GameTestSupport.h"

#include "game/progress/ProfilesFile.h"
#include "game/progress/ProgressFile.h"
#include "platform/AtomicFile.h"
#include "tests/support/LogCapture.h"

#include <cmath>
#include <functional>
#include <limits>

namespace
{
// A version-5 progress file as the game writes it, with the given level records.
CSaveBytes ProgressHeader(uint16_t version = 5)
{
    CSaveBytes bytes;
    bytes.U16(version).U8(0).U8(1).U32(7).U32(4);
    if (version > 4)
        bytes.F32(0.25f).F32(0.75f).U8(0);
    return bytes;
}

CSaveBytes& Record(CSaveBytes& bytes, const std::string& name, int32_t best, float value = 0.0f, int32_t stamp = 0)
{
    return bytes.LevelName(name).I32(best).F32(value).I32(stamp);
}

std::string ProfilesBytes(uint8_t current, uint32_t count, const std::vector<std::pair<std::string, std::string>>& rows)
{
    CSaveBytes bytes;
    bytes.U8(current).U32(count);
    for (const auto& [name, file] : rows)
        bytes.Str(name).Str(file);
    return bytes.Bytes();
}

const std::vector<std::pair<std::string, std::string>> kFourProfiles = {
    {"Ada", "profile1.dat"}, {"Bo", "profile2.dat"}, {"Cy", "profile3.dat"}, {"Di", "profile4.dat"}};
}

using SaveFiles = GameDataTest;

TEST_F(SaveFiles, EverythingSavedComesBackAfterARestart)
{
    CGameData& data = Reload();
    data.RenameProfile(0, "Ada");
    data.RecordScore(0, 45, 1.5f);
    data.RecordScore(1, 130, 0.0f);
    data.RecordScore(9, 9, 4.0f);
    data.m_Counters.m_Beams = 17;
    data.m_SkipChances = 6;
    data.m_Settings = {true, false, 0.3f, 0.9f, false};
    ASSERT_TRUE(data.SaveProgress());
    const std::vector<SLevelEntry> saved = data.GetLevelTable().GetLevels();

    CGameData& again = Reload();
    EXPECT_EQ(again.GetProfiles()[0].m_Name, "Ada");
    for (int i = 0; i < 100; ++i)
    {
        const SLevelEntry& before = saved[size_t(i)];
        const SLevelEntry& after = again.GetLevelTable().GetLevel(i);
        EXPECT_EQ(after.m_BestScore, before.m_BestScore) << i;
        EXPECT_EQ(after.m_RecordValue, before.m_RecordValue) << i;
        EXPECT_EQ(after.m_TimeStamp, before.m_TimeStamp) << i;
    }
    EXPECT_EQ(again.m_Counters.m_Beams, 17u);
    EXPECT_EQ(again.m_SkipChances, 6u);
    EXPECT_TRUE(again.m_Settings.m_MusicOff);
    EXPECT_FALSE(again.m_Settings.m_SoundsOff);
    EXPECT_FLOAT_EQ(again.m_Settings.m_MusicVolume, 0.3f);
    EXPECT_FLOAT_EQ(again.m_Settings.m_SoundVolume, 0.9f);
    EXPECT_FALSE(again.m_Settings.m_FullScreen);
    EXPECT_EQ(again.GetTotalScore(), 184u);
    EXPECT_FALSE(UserFileExists("profile1.dat.tmp")) << "no temporary file is left behind";
}

TEST_F(SaveFiles, TheFileLayoutIsTheOneOtherCopiesOfTheGameRead)
{
    SProgressData data;
    data.m_MusicOff = true;
    data.m_Beams = 5;
    data.m_SkipChances = 9;
    data.m_Levels.push_back({"level_a1_f3", 45, 2.0f, 1234});
    CSaveBytes expected;
    expected.U16(5).U8(1).U8(0).U32(5).U32(9).F32(0.6f).F32(1.0f).U8(1).U32(1);
    Record(expected, "level_a1_f3", 45, 2.0f, 1234);
    EXPECT_EQ(CProgressFile::Encode(data), expected.Bytes());
    // Names are scrambled, not stored in the clear.
    EXPECT_EQ(expected.Bytes().find("level_a1_f3"), std::string::npos);
}

TEST_F(SaveFiles, OlderVersionsAndUnknownLevelsLoad)
{
    // Version 4: no volumes, no window mode.
    CSaveBytes v4 = ProgressHeader(4);
    v4.U32(2);
    Record(v4, "level_a1_f3", 1500);
    Record(v4, "level_from_another_edition", 70);
    WriteUserFile("profile1.dat", v4.Bytes());
    CGameData& data = Reload();
    EXPECT_FLOAT_EQ(data.m_Settings.m_MusicVolume, 0.6f);
    EXPECT_FLOAT_EQ(data.m_Settings.m_SoundVolume, 1.0f);
    EXPECT_TRUE(data.m_Settings.m_SoundsOff);
    EXPECT_EQ(data.m_Counters.m_Beams, 7u);
    EXPECT_EQ(data.m_SkipChances, 4u);
    EXPECT_EQ(data.GetLevelTable().GetLevel(0).m_BestScore, 1500) << "version 4 keeps large scores";
    EXPECT_TRUE(UserFilesStartingWith("profile1.dat.corrupt").empty());

    // Version 3: scores above 1000 were on another scale and count as 0.
    CSaveBytes v3 = ProgressHeader(3);
    v3.U32(2);
    Record(v3, "level_a1_f3", 1500);
    Record(v3, "level_a2_f6", 1000);
    WriteUserFile("profile1.dat", v3.Bytes());
    CGameData& old = Reload();
    EXPECT_EQ(old.GetLevelTable().GetLevel(0).m_BestScore, 0);
    EXPECT_EQ(old.GetLevelTable().GetLevel(1).m_BestScore, 1000);
    EXPECT_TRUE(UserFilesStartingWith("profile1.dat.corrupt").empty());
}

// Every kind of damage: the profile starts from defaults, the damaged bytes are kept aside under a
// new name and a log line says what was wrong; a later save never touches them.
TEST_F(SaveFiles, ADamagedProgressFileIsSetAsideAndTheProfileStartsFromDefaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct SCase
    {
        const char* what;
        std::function<std::string()> bytes;
    };
    const SCase cases[] = {
        {"empty", [] { return std::string(); }},
        {"version 0", [] { return ProgressHeader(0).U32(0).Bytes(); }},
        {"version 6", [] { CSaveBytes b = ProgressHeader(5); std::string s = b.U32(0).Bytes(); s[0] = 6; return s; }},
        {"version 0xFFFF", [] { std::string s = ProgressHeader(5).U32(0).Bytes(); s[0] = s[1] = char(0xFF); return s; }},
        {"music flag 2", [] { CSaveBytes b; return b.U16(5).U8(2).U8(0).U32(3).U32(10).F32(0.6f).F32(1).U8(1).U32(0).Bytes(); }},
        {"window mode 7", [] { CSaveBytes b; return b.U16(5).U8(0).U8(0).U32(3).U32(10).F32(0.6f).F32(1).U8(7).U32(0).Bytes(); }},
        {"volume 1.5", [] { CSaveBytes b; return b.U16(5).U8(0).U8(0).U32(3).U32(10).F32(1.5f).F32(1).U8(1).U32(0).Bytes(); }},
        {"negative volume", [] { CSaveBytes b; return b.U16(5).U8(0).U8(0).U32(3).U32(10).F32(0.5f).F32(-0.1f).U8(1).U32(0).Bytes(); }},
        {"NaN volume", [nan] { CSaveBytes b; return b.U16(5).U8(0).U8(0).U32(3).U32(10).F32(nan).F32(1).U8(1).U32(0).Bytes(); }},
        {"beams 4e9", [] { CSaveBytes b; return b.U16(5).U8(0).U8(0).U32(4000000000u).U32(10).F32(0.6f).F32(1).U8(1).U32(0).Bytes(); }},
        {"skip chances 70000", [] { CSaveBytes b; return b.U16(5).U8(0).U8(0).U32(3).U32(70000).F32(0.6f).F32(1).U8(1).U32(0).Bytes(); }},
        {"level count 2^32-1", [] { return ProgressHeader().U32(0xFFFFFFFFu).Bytes(); }},
        {"level count past the records", [] { CSaveBytes b = ProgressHeader(); b.U32(2); return Record(b, "level_a1_f3", 5).Bytes(); }},
        {"level name of 65 bytes", [] { CSaveBytes b = ProgressHeader(); b.U32(1); return Record(b, std::string(65, 'l'), 5).Bytes(); }},
        {"empty level name", [] { CSaveBytes b = ProgressHeader(); b.U32(1); return Record(b, "", 5).Bytes(); }},
        {"best score -2", [] { CSaveBytes b = ProgressHeader(); b.U32(1); return Record(b, "level_a1_f3", -2).Bytes(); }},
        {"best score 10000001", [] { CSaveBytes b = ProgressHeader(); b.U32(1); return Record(b, "level_a1_f3", 10000001).Bytes(); }},
        {"NaN record value", [nan] { CSaveBytes b = ProgressHeader(); b.U32(1); return Record(b, "level_a1_f3", 5, nan).Bytes(); }},
        {"negative time stamp", [] { CSaveBytes b = ProgressHeader(); b.U32(1); return Record(b, "level_a1_f3", 5, 0, -9).Bytes(); }},
        {"a byte too many", [] { CSaveBytes b = ProgressHeader(); b.U32(1); return Record(b, "level_a1_f3", 5).U8(0).Bytes(); }},
        {"larger than any save", [] { return std::string(CProgressFile::MaxFileSize + 1, '\0'); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CGameData& setup = Reload();
        setup.RecordScore(0, 99, 0.0f);
        setup.SaveProgress();
        const std::string damaged = c.bytes();
        WriteUserFile("profile1.dat", damaged);
        for (const std::string& old : UserFilesStartingWith("profile1.dat.corrupt"))
            std::filesystem::remove(UserFile(old));

        CLogCapture log;
        CGameData& data = Reload();
        EXPECT_EQ(data.GetLevelTable().GetLevel(0).m_BestScore, -1);
        EXPECT_EQ(data.m_SkipChances, 10u);
        EXPECT_EQ(data.m_Counters.m_Beams, 3u);
        EXPECT_FLOAT_EQ(data.m_Settings.m_MusicVolume, 0.6f);
        const std::vector<std::string> aside = UserFilesStartingWith("profile1.dat.corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadUserFile(aside[0]), damaged) << "the damaged bytes are kept as they were";
        EXPECT_FALSE(UserFileExists("profile1.dat"));
        EXPECT_TRUE(log.Contains("is damaged")) << "a log line names the damage";
        EXPECT_TRUE(log.Contains(aside[0]));

        data.SkipLevel(0);
        EXPECT_EQ(ReadUserFile(aside[0]), damaged) << "saving afterwards leaves the set-aside copy alone";
        EXPECT_TRUE(UserFileExists("profile1.dat"));
    }
}

TEST_F(SaveFiles, EveryCutOfAProgressFileIsNoticed)
{
    CGameData& data = Reload();
    data.RecordScore(0, 45, 1.0f);
    data.SaveProgress();
    const std::string whole = ReadUserFile("profile1.dat");
    ASSERT_GT(whole.size(), 100u);
    for (size_t length = 0; length < whole.size(); ++length)
    {
        SProgressData out;
        std::string error;
        EXPECT_FALSE(CProgressFile::Decode(whole.substr(0, length), out, error)) << "cut at " << length;
        EXPECT_FALSE(error.empty());
    }
    SProgressData out;
    std::string error;
    EXPECT_TRUE(CProgressFile::Decode(whole, out, error)) << error;
}

TEST_F(SaveFiles, ADamagedProfileListIsSetAsideAndTheFourDefaultProfilesReturn)
{
    struct SCase
    {
        const char* what;
        std::string bytes;
    };
    auto withRow = [](size_t row, std::pair<std::string, std::string> replacement) {
        auto rows = kFourProfiles;
        rows[row] = std::move(replacement);
        return ProfilesBytes(0, 4, rows);
    };
    const std::string good = ProfilesBytes(1, 4, kFourProfiles);
    const SCase cases[] = {
        {"empty", ""},
        {"no profiles", ProfilesBytes(0, 0, {})},
        {"five profiles", ProfilesBytes(0, 5, {{"A", "a.dat"}, {"B", "b.dat"}, {"C", "c.dat"}, {"D", "d.dat"}, {"E", "e.dat"}})},
        {"current profile 4 of 4", ProfilesBytes(4, 4, kFourProfiles)},
        {"current profile 255", ProfilesBytes(255, 4, kFourProfiles)},
        {"empty name", withRow(1, {"", "profile2.dat"})},
        {"name of 33 bytes", withRow(1, {std::string(33, 'n'), "profile2.dat"})},
        {"control character in a name", withRow(2, {"a\x1b[2J", "profile3.dat"})},
        {"file outside the folder", withRow(0, {"Ada", "../../.bashrc"})},
        {"absolute file", withRow(0, {"Ada", "/etc/passwd"})},
        {"hidden file", withRow(0, {"Ada", ".profile"})},
        {"the list itself as progress", withRow(3, {"Di", "profiles.dat"})},
        {"two profiles on one file", withRow(3, {"Di", "profile1.dat"})},
        {"cut short", good.substr(0, good.size() - 3)},
        {"a byte too many", good + '\0'},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const std::string& old : UserFilesStartingWith("profiles.dat.corrupt"))
            std::filesystem::remove(UserFile(old));
        WriteUserFile("profiles.dat", c.bytes);
        CGameData& data = Reload();
        ASSERT_EQ(data.GetProfiles().size(), 4u);
        EXPECT_EQ(data.GetCurrentProfile(), 0u);
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_EQ(data.GetProfiles()[i].m_FileName, "profile" + std::to_string(i + 1) + ".dat");
        const std::vector<std::string> aside = UserFilesStartingWith("profiles.dat.corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadUserFile(aside[0]), c.bytes);
    }

    // The same list undamaged loads as written.
    WriteUserFile("profiles.dat", good);
    CGameData& data = Reload();
    EXPECT_EQ(data.GetCurrentProfile(), 1u);
    EXPECT_EQ(data.GetProfiles()[3].m_Name, "Di");
}

TEST_F(SaveFiles, AProfileListWithFewerProfilesLoadsAsStored)
{
    WriteUserFile("profiles.dat", ProfilesBytes(1, 2, {{"Ada", "ada.dat"}, {"Bo", "bo.dat"}}));
    CGameData& data = Reload();
    ASSERT_EQ(data.GetProfiles().size(), 2u);
    EXPECT_EQ(data.GetProgressFileName(), "bo.dat");
}

TEST_F(SaveFiles, DamageSeenTwiceInOneSecondKeepsBothCopies)
{
    CSaveFolder folder(UserFolder());
    folder.SetClock([] { return Now; });
    for (int round = 0; round < 3; ++round)
    {
        WriteUserFile("profile1.dat", "junk" + std::to_string(round));
        EXPECT_FALSE(folder.SetAside("profile1.dat", "test").empty());
    }
    const std::vector<std::string> aside = UserFilesStartingWith("profile1.dat.corrupt-");
    ASSERT_EQ(aside.size(), 3u);
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(ReadUserFile(aside[size_t(round)]), "junk" + std::to_string(round)) << aside[size_t(round)];
    EXPECT_FALSE(folder.IsBlocked("profile1.dat"));
}

TEST_F(SaveFiles, AnUnreadableSaveIsMovedAsideToo)
{
    std::filesystem::create_directories(UserFile("profile1.dat"));
    CGameData& data = Reload();
    EXPECT_EQ(data.GetLevelTable().GetLevel(0).m_BestScore, -1);
    EXPECT_EQ(UserFilesStartingWith("profile1.dat.corrupt-").size(), 1u);
    EXPECT_TRUE(data.SaveProgress());
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    CTempFolder folder("skeinly-atomic");
    const std::string path = folder.Path("save.dat");
    ASSERT_TRUE(CAtomicFile::Write(path, "first", 5));
    std::string read;
    ASSERT_EQ(CAtomicFile::Read(path, read, 100), CAtomicFile::EReadResult::Read);
    EXPECT_EQ(read, "first");
    EXPECT_EQ(CAtomicFile::Read(path, read, 4), CAtomicFile::EReadResult::TooLarge);
    EXPECT_EQ(CAtomicFile::Read(folder.Path("none"), read, 4), CAtomicFile::EReadResult::Missing);
    EXPECT_EQ(CAtomicFile::Read(folder.Root().string(), read, 4), CAtomicFile::EReadResult::Failed);

    // The temporary name is taken by a folder: the write fails before touching the old file.
    std::filesystem::create_directories(CAtomicFile::TemporaryPath(path));
    std::string error;
    EXPECT_FALSE(CAtomicFile::Write(path, "second", 6, &error));
    EXPECT_FALSE(error.empty());
    ASSERT_EQ(CAtomicFile::Read(path, read, 100), CAtomicFile::EReadResult::Read);
    EXPECT_EQ(read, "first");
    std::filesystem::remove(CAtomicFile::TemporaryPath(path));

    EXPECT_FALSE(CAtomicFile::Write(folder.Path("missing/save.dat"), "x", 1, &error));
    ASSERT_TRUE(CAtomicFile::Write(path, "second", 6));
    ASSERT_EQ(CAtomicFile::Read(path, read, 100), CAtomicFile::EReadResult::Read);
    EXPECT_EQ(read, "second");
    EXPECT_FALSE(std::filesystem::exists(CAtomicFile::TemporaryPath(path)));
}
