/*
 * Checks the save files byte for byte: a full round trip through CGameData, the exact version-5
 * progress layout from CProgressFile::Encode, loading of versions 3 and 4, damaged progress files
 * and profile lists being set aside, detection of every cut, CSaveFolder's names for set-aside
 * copies, and CAtomicFile's reads and writes. The helpers build file images with CSaveBytes, whose
 * field order follows the layout test: version, music off, sounds off, beams, skip chances, and
 * from version 5 two volumes and a window byte, then a level count and the records. Damage tests
 * write bytes straight into the user folder and call Reload, then check for defaults, a single
 * set-aside copy and a log line.
 */
#include "tests/game/GameTestSupport.h"

#include "game/progress/ProfilesFile.h"
#include "game/progress/ProgressFile.h"
#include "platform/AtomicFile.h"
#include "tests/support/LogCapture.h"

#include <cmath>
#include <limits>

namespace
{
// A version-5 progress file as the game writes it, with the given level records.
CSaveBytes ProgressHeader(uint16_t version = 5)
{
    CSaveBytes bytes;
    // A header with music on, sounds off, 7 beams and 4 skip chances; callers add the level count
    // and the records.
    bytes.U16(version).U8(0).U8(1).U32(7).U32(4);
    if (version > 4)
        bytes.F32(0.25f).F32(0.75f).U8(0);
    return bytes;
}

CSaveBytes& Record(CSaveBytes& bytes, const std::string& name, int32_t best, float value = 0.0f, int32_t stamp = 0)
{
    // One level record: the level name, best score, record value and time stamp, in that order.
    return bytes.LevelName(name).I32(best).F32(value).I32(stamp);
}

std::string ProfilesBytes(uint8_t current, uint32_t count, const std::vector<std::pair<std::string, std::string>>& rows)
{
    CSaveBytes bytes;
    // A profile list: the current index, the number of profiles, then a name and file name for
    // each profile.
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
    // In field order: music off, sounds off, music volume 0.3, sound volume 0.9, and full screen
    // off, as the checks below confirm.
    data.m_Settings = {true, false, 0.3f, 0.9f, false};
    ASSERT_TRUE(data.SaveProgress());
    // A copy of the whole table made before the reload, so each of the 100 entries can be compared
    // afterwards.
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
    // The total is 45 + 130 + 9 = 184.
    EXPECT_EQ(again.GetTotalScore(), 184u);
    // The save goes through a temporary file that is renamed over profile1.dat, so none may be
    // left behind.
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
    // Version 5, music off, sounds on, 5 beams, 9 skip chances, the default volumes 0.6 and 1.0,
    // window byte 1, then one record.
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
    // There is no profiles.dat here, so the default first profile reads this profile1.dat.
    CGameData& data = Reload();
    EXPECT_FLOAT_EQ(data.m_Settings.m_MusicVolume, 0.6f);
    EXPECT_FLOAT_EQ(data.m_Settings.m_SoundVolume, 1.0f);
    EXPECT_TRUE(data.m_Settings.m_SoundsOff);
    // The 7 beams and 4 skip chances come from ProgressHeader.
    EXPECT_EQ(data.m_Counters.m_Beams, 7u);
    EXPECT_EQ(data.m_SkipChances, 4u);
    EXPECT_EQ(data.GetLevelTable().GetLevel(0).m_BestScore, 1500) << "version 4 keeps large scores";
    // Reading an older version is not treated as damage, so nothing is set aside.
    EXPECT_TRUE(UserFilesStartingWith("profile1.dat.corrupt").empty());

    // The other edition's record survives this game's next save.
    ASSERT_TRUE(data.SaveProgress());
    SProgressData saved;
    std::string error;
    ASSERT_TRUE(CProgressFile::Decode(ReadUserFile("profile1.dat"), saved, error)) << error;
    // The 100 known levels come first and the unknown record is kept after them, at index 100.
    ASSERT_EQ(saved.m_Levels.size(), 101u);
    EXPECT_EQ(saved.m_Levels[100].m_Name, "level_from_another_edition");
    EXPECT_EQ(saved.m_Levels[100].m_BestScore, 70);
    // Saving rewrites the file as version 5 whatever version it was read from.
    EXPECT_EQ(saved.m_Version, 5);

    // Version 3: scores above 1000 were on another scale and count as 0.
    CSaveBytes v3 = ProgressHeader(3);
    v3.U32(2);
    Record(v3, "level_a1_f3", 1500);
    Record(v3, "level_a2_f6", 1000);
    WriteUserFile("profile1.dat", v3.Bytes());
    CGameData& old = Reload();
    // 1500 is above 1000 in a version-3 file, so it loads as 0, while 1000 itself is kept.
    EXPECT_EQ(old.GetLevelTable().GetLevel(0).m_BestScore, 0);
    EXPECT_EQ(old.GetLevelTable().GetLevel(1).m_BestScore, 1000);
    EXPECT_TRUE(UserFilesStartingWith("profile1.dat.corrupt").empty());
}

// Every kind of damage: the profile starts from defaults, the damaged bytes are kept aside under a
// new name and a log line says what was wrong; a later save never touches them.
TEST_F(SaveFiles, ADamagedProgressFileIsSetAsideAndTheProfileStartsFromDefaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A version-5 header with these fields and no level records.
    struct SHeader
    {
        // The defaults match a fresh profile, so each case changes only the one field it is
        // testing.
        uint8_t musicOff = 0, soundsOff = 0;
        uint32_t beams = 3, skips = 10;
        float musicVolume = 0.6f, soundVolume = 1.0f;
        uint8_t window = 1;
        std::string Bytes() const
        {
            CSaveBytes b;
            b.U16(5).U8(musicOff).U8(soundsOff).U32(beams).U32(skips);
            return b.F32(musicVolume).F32(soundVolume).U8(window).U32(0).Bytes();
        }
    };
    // A version-5 file with one level record.
    auto oneRecord = [](const std::string& name, int32_t best, float value = 0.0f, int32_t stamp = 0) {
        CSaveBytes b = ProgressHeader();
        b.U32(1);
        return Record(b, name, best, value, stamp).Bytes();
    };
    // The version is stored low byte first, so (0xFF, 0xFF) reads as 65535.
    auto withVersion = [](uint8_t low, uint8_t high) {
        std::string s = SHeader().Bytes();
        s[0] = char(low);
        s[1] = char(high);
        return s;
    };
    struct SCase
    {
        const char* what;
        std::string bytes;
        const char* reason; // in the log line
    };
    const SCase cases[] = {
        {"empty", std::string(), "cut short at byte 0"},
        {"version 0", withVersion(0, 0), "unknown version 0"},
        {"version 6", withVersion(6, 0), "unknown version 6"},
        {"version 0xFFFF", withVersion(0xFF, 0xFF), "unknown version 65535"},
        {"music flag 2", SHeader{.musicOff = 2}.Bytes(), "music off is neither"},
        {"sounds flag 255", SHeader{.soundsOff = 255}.Bytes(), "sounds off is neither"},
        {"window mode 7", SHeader{.window = 7}.Bytes(), "window mode is neither"},
        {"volume 1.5", SHeader{.musicVolume = 1.5f}.Bytes(), "music volume outside"},
        {"negative volume", SHeader{.soundVolume = -0.1f}.Bytes(), "sound volume outside"},
        {"NaN volume", SHeader{.musicVolume = nan}.Bytes(), "not a number"},
        {"beams 4e9", SHeader{.beams = 4000000000u}.Bytes(), "beams 4000000000 out of range"},
        {"skip chances 70000", SHeader{.skips = 70000}.Bytes(), "skip chances 70000 out of range"},
        {"level count 2^32-1", ProgressHeader().U32(0xFFFFFFFFu).Bytes(), "level count 4294967295"},
        {"level count past the records", oneRecord("level_a1_f3", 5).replace(21, 1, 1, char(2)), "level count 2"},
        {"level name of 65 bytes", oneRecord(std::string(65, 'l'), 5), "level name of 65 bytes"},
        {"empty level name", oneRecord("", 5), "empty level name"},
        {"best score -2", oneRecord("level_a1_f3", -2), "best score -2 out of range"},
        {"best score 10000001", oneRecord("level_a1_f3", 10000001), "best score 10000001 out of range"},
        {"NaN record value", oneRecord("level_a1_f3", 5, nan), "not a number"},
        {"negative time stamp", oneRecord("level_a1_f3", 5, 0.0f, -9), "negative time stamp"},
        {"a byte too many", oneRecord("level_a1_f3", 5) + '\0', "1 bytes left over"},
        {"larger than any save", std::string(CProgressFile::MaxFileSize + 1, '\0'), "larger than any save"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Saving a record of 99 first shows that the damaged file replaces good progress and that
        // none of that progress survives.
        CGameData& setup = Reload();
        setup.RecordScore(0, 99, 0.0f);
        setup.SaveProgress();
        const std::string& damaged = c.bytes;
        WriteUserFile("profile1.dat", damaged);
        // Copies set aside by earlier cases are removed so that each case finds exactly one.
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
        // The damaged file was moved away, not copied, so profile1.dat is gone until the next
        // save.
        EXPECT_FALSE(UserFileExists("profile1.dat"));
        EXPECT_TRUE(log.Contains("is damaged")) << "a log line names the damage";
        EXPECT_TRUE(log.Contains(c.reason)) << "the reason: " << c.reason;
        // The log line also names the set-aside copy, so the damaged bytes can be found.
        EXPECT_TRUE(log.Contains(aside[0]));

        // SkipLevel saves, which writes a new profile1.dat and leaves the set-aside copy
        // unchanged.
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
    // A file with 100 level records is well over 100 bytes, so the loop below tries many cut
    // points.
    ASSERT_GT(whole.size(), 100u);
    // Every prefix shorter than the whole file, including the empty one, must fail with an error
    // message.
    for (size_t length = 0; length < whole.size(); ++length)
    {
        SProgressData out;
        std::string error;
        EXPECT_FALSE(CProgressFile::Decode(whole.substr(0, length), out, error)) << "cut at " << length;
        EXPECT_FALSE(error.empty());
    }
    SProgressData out;
    std::string error;
    // The whole file must still decode, so the failures above come from the cuts alone.
    EXPECT_TRUE(CProgressFile::Decode(whole, out, error)) << error;
}

TEST_F(SaveFiles, ADamagedProfileListIsSetAsideAndTheFourDefaultProfilesReturn)
{
    struct SCase
    {
        const char* what;
        std::string bytes;
    };
    // Builds a four-profile list with current index 0 where only one row is replaced.
    auto withRow = [](size_t row, std::pair<std::string, std::string> replacement) {
        auto rows = kFourProfiles;
        rows[row] = std::move(replacement);
        return ProfilesBytes(0, 4, rows);
    };
    // A valid list whose current profile is 1; the check at the end uses it to show it loads as
    // written.
    const std::string good = ProfilesBytes(1, 4, kFourProfiles);
    const SCase cases[] = {
        {"empty", ""},
        {"no profiles", ProfilesBytes(0, 0, {})},
        {"five profiles",
         ProfilesBytes(0, 5, {{"A", "a.dat"}, {"B", "b.dat"}, {"C", "c.dat"}, {"D", "d.dat"}, {"E", "e.dat"}})},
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
        // After the list is set aside, the defaults come back with the first profile selected.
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
    // Two profiles with custom file names are valid; a list does not need four profiles or
    // numbered files.
    WriteUserFile("profiles.dat", ProfilesBytes(1, 2, {{"Ada", "ada.dat"}, {"Bo", "bo.dat"}}));
    CGameData& data = Reload();
    ASSERT_EQ(data.GetProfiles().size(), 2u);
    // The current index 1 selects the second profile, so its file is bo.dat.
    EXPECT_EQ(data.GetProgressFileName(), "bo.dat");
}

TEST_F(SaveFiles, DamageSeenTwiceInOneSecondKeepsBothCopies)
{
    CSaveFolder folder(UserFolder());
    // A fixed clock makes all three set-asides happen in the same second, so their names must
    // differ in some other way.
    folder.SetClock([] { return Now; });
    for (int round = 0; round < 3; ++round)
    {
        WriteUserFile("profile1.dat", "junk" + std::to_string(round));
        // SetAside returns the name of the set-aside copy, or an empty string if nothing was
        // moved.
        EXPECT_FALSE(folder.SetAside("profile1.dat", "test").empty());
    }
    const std::vector<std::string> aside = UserFilesStartingWith("profile1.dat.corrupt-");
    ASSERT_EQ(aside.size(), 3u);
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(ReadUserFile(aside[size_t(round)]), "junk" + std::to_string(round)) << aside[size_t(round)];
    // After three set-asides, the original name is still free for a new save.
    EXPECT_FALSE(folder.IsBlocked("profile1.dat"));
}

TEST_F(SaveFiles, AnUnreadableSaveIsMovedAsideToo)
{
    // A folder at the save's path cannot be read as a file, and that counts as damage.
    std::filesystem::create_directories(UserFile("profile1.dat"));
    CGameData& data = Reload();
    EXPECT_EQ(data.GetLevelTable().GetLevel(0).m_BestScore, -1);
    EXPECT_EQ(UserFilesStartingWith("profile1.dat.corrupt-").size(), 1u);
    // With the folder moved aside, saving can create the file again.
    EXPECT_TRUE(data.SaveProgress());
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    CTempFolder folder("skeinly-atomic");
    const std::string path = folder.Path("save.dat");
    ASSERT_TRUE(CAtomicFile::Write(path, "first", 5));
    std::string read;
    // The third argument is the most bytes Read will accept.
    ASSERT_EQ(CAtomicFile::Read(path, read, 100), CAtomicFile::EReadResult::Read);
    EXPECT_EQ(read, "first");
    // The file holds 5 bytes, more than the limit of 4, so it is reported as too large.
    EXPECT_EQ(CAtomicFile::Read(path, read, 4), CAtomicFile::EReadResult::TooLarge);
    EXPECT_EQ(CAtomicFile::Read(folder.Path("none"), read, 4), CAtomicFile::EReadResult::Missing);
    // Reading a folder fails, which is a different result from a missing file.
    EXPECT_EQ(CAtomicFile::Read(folder.Root().string(), read, 4), CAtomicFile::EReadResult::Failed);

    // The temporary name is taken by a folder: the write fails before touching the old file.
    std::filesystem::create_directories(CAtomicFile::TemporaryPath(path));
    std::string error;
    EXPECT_FALSE(CAtomicFile::Write(path, "second", 6, &error));
    EXPECT_FALSE(error.empty());
    ASSERT_EQ(CAtomicFile::Read(path, read, 100), CAtomicFile::EReadResult::Read);
    EXPECT_EQ(read, "first");
    std::filesystem::remove(CAtomicFile::TemporaryPath(path));

    // A missing parent folder makes the write fail; it is not created.
    EXPECT_FALSE(CAtomicFile::Write(folder.Path("missing/save.dat"), "x", 1, &error));
    ASSERT_TRUE(CAtomicFile::Write(path, "second", 6));
    ASSERT_EQ(CAtomicFile::Read(path, read, 100), CAtomicFile::EReadResult::Read);
    EXPECT_EQ(read, "second");
    // A successful write leaves no temporary file behind.
    EXPECT_FALSE(std::filesystem::exists(CAtomicFile::TemporaryPath(path)));
}
