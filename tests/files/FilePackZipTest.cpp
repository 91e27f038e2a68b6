/*
 * Tests the zip pack by building archives with its own writer or with libzip, then reopening them
 * and checking readers, member counts, listings and unpacking. BuildZip creates an archive, writes
 * each member through a writer that is deleted at once, and closes it. Damaged and size-patched
 * archives come from editing the archive bytes on disk between writing and Open. Every test relies
 * on the fixture's folder, its log capture and its end check that every stream handed out was
 * deleted.
 */
#include "FilesTestSupport.h"

#include "files/FilePackZip.h"

#include <zip.h>

#include <functional>
#include <memory>
#include <tuple>

using namespace FilesTest;

namespace
{
class ZipPackTest : public FilesFixture
{
protected:
    // Members are written in the given order, and each writer is deleted before the next is made.
    // A failing ASSERT here only leaves this helper, so the calling test goes on.
    void BuildZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members)
    {
        CFilePackZip zip;
        ASSERT_TRUE(zip.New(path));
        for (const auto& [name, bytes] : members)
            WriteAndDelete(zip.CreateFileWriter(name), bytes);
        ASSERT_TRUE(zip.Close());
    }
};
}

TEST_F(ZipPackTest, WriteCloseReopenReadAndReplace)
{
    const std::string big = CompressibleText(200000, 5);
    // A short member, a 200000-byte text that deflates, and an empty one, so reads cover small,
    // large and zero-length data.
    BuildZip(Path("scene.zip"), {{"Scene.CWorld", "<world/>"}, {"Root.CEntity", big}, {"empty.txt", ""}});

    CFilePackZip zip;
    ASSERT_TRUE(zip.Open(Path("scene.zip")));
    EXPECT_EQ(zip.GetNumEntries(), 3u);
    // The lookup ignores case: the member is stored as Scene.CWorld, yet the reader reports the
    // spelling that was asked for.
    IFile* reader = zip.CreateFileReader("scene.cworld");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetFlags(), 0xA);
    EXPECT_EQ(reader->GetPath(), "scene.cworld");
    EXPECT_EQ(ReadAndDelete(reader), "<world/>");
    EXPECT_EQ(ReadAndDelete(zip.CreateFileReader("Root.CEntity")), big);
    EXPECT_EQ(ReadAndDelete(zip.CreateFileReader("empty.txt")), "");
    EXPECT_EQ(zip.CreateFileReader("missing"), nullptr);

    // Replace one member (asked in another case), add one, and read both before closing.
    WriteAndDelete(zip.CreateFileWriter("SCENE.CWORLD"), "<world version='2'/>");
    WriteAndDelete(zip.CreateFileWriter("New.txt"), "new");
    // Both readers see the new bytes while the archive is still open, before Close has written
    // anything.
    EXPECT_EQ(ReadAndDelete(zip.CreateFileReader("scene.cworld")), "<world version='2'/>");
    EXPECT_EQ(ReadAndDelete(zip.CreateFileReader("new.txt")), "new");
    // Taken before Close and read after it, so a reader must not depend on the archive staying
    // open.
    IFile* early = zip.CreateFileReader("Root.CEntity");
    ASSERT_TRUE(zip.Close());
    EXPECT_EQ(ReadAndDelete(early), big) << "readers own their bytes";

    ASSERT_TRUE(zip.Open(Path("scene.zip")));
    // Three original members plus New.txt: the upper-case write replaced Scene.CWorld rather than
    // adding a second entry.
    EXPECT_EQ(zip.GetNumEntries(), 4u) << "the replaced member is not duplicated";
    EXPECT_EQ(ReadAndDelete(zip.CreateFileReader("Scene.CWorld")), "<world version='2'/>");
    EXPECT_EQ(ReadAndDelete(zip.CreateFileReader("New.txt")), "new");
    EXPECT_EQ(ReadAndDelete(zip.CreateFileReader("Root.CEntity")), big);
    std::vector<std::string> listed;
    zip.FindFiles("", "*", listed, false);
    // The listing keeps each member's stored spelling and the order of first insertion, with
    // New.txt last.
    EXPECT_EQ(listed, (std::vector<std::string>{"Scene.CWorld", "Root.CEntity", "empty.txt", "New.txt"}));
}

TEST_F(ZipPackTest, NewMemberWrittenTwiceKeepsTheLastBytes)
{
    // Before, the second add of a name not yet in the archive was refused and its bytes were lost.
    CFilePackZip zip;
    ASSERT_TRUE(zip.New(Path("twice.zip")));
    WriteAndDelete(zip.CreateFileWriter("a.txt"), "first");
    WriteAndDelete(zip.CreateFileWriter("a.txt"), "second");
    ASSERT_TRUE(zip.Close());
    ASSERT_TRUE(zip.Open(Path("twice.zip")));
    EXPECT_EQ(zip.GetNumEntries(), 1u);
    EXPECT_EQ(ReadAndDelete(zip.CreateFileReader("a.txt")), "second");
}

// Members stored with backslashes, a leading separator and mixed case are found and listed with
// forward slashes and no leading separator.
TEST_F(ZipPackTest, BackslashedCapitalisedMembersAreNormalised)
{
    BuildZip(Path("odd.zip"), {{"\\Data\\Scenes\\Menu.zip", "m"}, {"\\Data\\Scenes\\Intro.ZIP", "i"},
                               {"\\Data\\Scenes\\notes.txt", "n"}, {"Data/Scenes/Sub/", ""}});
    CFilePackZip zip;
    ASSERT_TRUE(zip.Open(Path("odd.zip")));
    EXPECT_EQ(ReadAndDelete(zip.CreateFileReader("data/scenes/menu.zip")), "m");
    EXPECT_EQ(zip.GetNumEntries(), 3u) << "folder records are not files";

    using List = std::vector<std::string>;
    // Directory matching ignores case and a trailing slash, but the pattern keeps case: *.zip
    // picks Menu.zip and not Intro.ZIP. A partial folder such as data/sc matches nothing, and the
    // Sub folder record is never listed.
    const struct
    {
        const char* m_Directory;
        const char* m_Pattern;
        List m_Expected;
    } cases[] = {
        {"data/scenes", "*.zip", {"Data/Scenes/Menu.zip"}},
        {"data/scenes", "*", {"Data/Scenes/Menu.zip", "Data/Scenes/Intro.ZIP", "Data/Scenes/notes.txt"}},
        {"Data/Scenes/", "*.*", {"Data/Scenes/Menu.zip", "Data/Scenes/Intro.ZIP", "Data/Scenes/notes.txt"}},
        {"data/sc", "*", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_Directory) + " | " + c.m_Pattern);
        List out;
        zip.FindFiles(c.m_Directory, c.m_Pattern, out, false);
        EXPECT_EQ(out, c.m_Expected);
    }
}

// New on an existing path leaves the old file unchanged on disk until Close, even when that file
// is not an archive.
TEST_F(ZipPackTest, NewKeepsTheOldFileUntilClose)
{
    WriteDisk(Path("old.zip"), "not a zip at all");
    CFilePackZip zip;
    ASSERT_TRUE(zip.New(Path("old.zip")));
    WriteAndDelete(zip.CreateFileWriter("a.txt"), "a");
    EXPECT_EQ(ReadDisk(Path("old.zip")), "not a zip at all");
    ASSERT_TRUE(zip.Close());
    ASSERT_TRUE(zip.Open(Path("old.zip")));
    EXPECT_EQ(ReadAndDelete(zip.CreateFileReader("a.txt")), "a");
}

// Each damage is applied to a fresh copy of a valid two-member archive. Broken structure must make
// Open fail, broken compressed bytes must refuse only that member, and each case must log
// something.
TEST_F(ZipPackTest, DamagedArchivesFailCleanly)
{
    const std::string payload = CompressibleText(20000, 9);
    BuildZip(Path("valid.zip"), {{"data.txt", payload}, {"other.txt", "other"}});
    const std::string valid = ReadDisk(Path("valid.zip"));
    // The local header is 30 bytes plus the name; the deflated bytes follow.
    const size_t dataAt = 30 + std::string("data.txt").size();

    enum EOutcome { OpenFails, DataUnreadable };
    // The overwrite flips 200 bytes starting 20 past dataAt. dataAt holds only while data.txt is
    // the first member and its local header has no extra field.
    const struct
    {
        const char* m_What;
        std::function<void(std::string&)> m_Damage;
        EOutcome m_Outcome;
    } cases[] = {
        {"empty file", [](std::string& b) { b.clear(); }, OpenFails},
        {"garbage", [](std::string& b) { b = std::string(300, 'G'); }, OpenFails},
        {"cut in half", [](std::string& b) { b.resize(b.size() / 2); }, OpenFails},
        {"cut before the end record", [](std::string& b) { b.resize(b.size() - 4); }, OpenFails},
        {"compressed bytes overwritten", [&](std::string& b) { for (size_t i = 0; i < 200; ++i) b[dataAt + 20 + i] ^= char(0x5A); }, DataUnreadable},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_What);
        std::string damaged = valid;
        c.m_Damage(damaged);
        WriteDisk(Path("damaged.zip"), damaged);
        // Cleared for each case, so the final check sees only this case's log lines.
        m_Log.Clear();
        CFilePackZip zip;
        bool opened = zip.Open(Path("damaged.zip"));
        if (c.m_Outcome == OpenFails)
            EXPECT_FALSE(opened);
        else
        {
            ASSERT_TRUE(opened);
            EXPECT_EQ(zip.CreateFileReader("data.txt"), nullptr);
            EXPECT_EQ(ReadAndDelete(zip.CreateFileReader("other.txt")), "other");
        }
        EXPECT_FALSE(m_Log.Lines().empty());
        // Called even after a failed Open, and its result is ignored.
        zip.Close();
    }
    CFilePackZip missing;
    EXPECT_FALSE(missing.Open(Path("nowhere.zip")));
}

// Unpack writes the members whose paths stay inside the target and skips the others. It returns
// false when any member was skipped, yet still writes the rest.
TEST_F(ZipPackTest, UnpackRefusesNamesThatLeaveTheTarget)
{
    // Escapes by parent steps, by a backslash, by an absolute path and by a drive prefix, plus a
    // name ending in a parent step. Only sub/ok.txt resolves inside the target.
    BuildZip(Path("hostile.zip"), {{"sub/ok.txt", "ok"},
                                   {"../escape.txt", "e1"},
                                   {"sub/../../escape2.txt", "e2"},
                                   {"..\\escape3.txt", "e3"},
                                   {"/tmp/absolute.txt", "abs"},
                                   {"C:drive.txt", "drive"},
                                   {"sub/..", "dots"}});
    CFilePackZip zip;
    ASSERT_TRUE(zip.Open(Path("hostile.zip")));

    fs::create_directories(Path("out/target"));
    EXPECT_FALSE(zip.Unpack(Path("out/target"), false));
    EXPECT_EQ(ReadDisk(Path("out/target/sub/ok.txt")), "ok");
    EXPECT_FALSE(fs::exists(Path("out/escape.txt")));
    EXPECT_FALSE(fs::exists(Path("escape2.txt")));
    EXPECT_FALSE(fs::exists(Path("out/escape3.txt")));
    EXPECT_TRUE(m_Log.Contains("would be written outside"));
    size_t files = 0;
    for (const auto& item : fs::recursive_directory_iterator(Path("out")))
        files += item.is_regular_file();
    EXPECT_EQ(files, 1u) << "only the safe member was written";

    // Bare names drop the folders, so only the ".." leaf is left to refuse.
    fs::create_directories(Path("flat"));
    // Still false because a member is refused; no file named C:drive.txt appears in the flat
    // folder.
    EXPECT_FALSE(zip.Unpack(Path("flat"), true));
    EXPECT_EQ(ReadDisk(Path("flat/ok.txt")), "ok");
    EXPECT_EQ(ReadDisk(Path("flat/escape.txt")), "e1");
    EXPECT_EQ(ReadDisk(Path("flat/absolute.txt")), "abs");
    EXPECT_FALSE(fs::exists(Path("flat/C:drive.txt")));
}

namespace
{
// A small archive made with libzip: "good.txt" deflated, "packed.txt" deflated, "stored.txt" stored.
std::string CraftArchive(const std::string& path)
{
    int code = 0;
    // ZIP_TRUNCATE replaces any archive already at the path, so each case in the loop starts from
    // the same three untouched members.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return "cannot create";
    // Static, because the buffer source is given no free flag and libzip reads the bytes only at
    // zip_close, after this loop.
    static const std::string good = "good bytes";
    static const std::string packed(4096, 'p');
    static const std::string stored = "stored bytes";
    // Compression is set for each member after it is added: stored.txt keeps its 12 bytes
    // uncompressed, and the two others are deflated.
    for (const auto& [name, bytes, method] : {std::tuple{"good.txt", &good, ZIP_CM_DEFLATE},
                                               std::tuple{"packed.txt", &packed, ZIP_CM_DEFLATE},
                                               std::tuple{"stored.txt", &stored, ZIP_CM_STORE}})
    {
        zip_source_t* source = zip_source_buffer(archive, bytes->data(), bytes->size(), 0);
        const zip_int64_t index = source ? zip_file_add(archive, name, source, 0) : -1;
        if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), method, 0) != 0)
            return std::string("cannot add ") + name;
    }
    // Empty on success; otherwise the text names the step that failed.
    return zip_close(archive) == 0 ? "" : "cannot write";
}

// Lowest byte first: 0x01020304 becomes 04 03 02 01.
void Put32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// Overwrites a member's sizes in its local header and its central directory record (each given value
// that is not ~0). True when both records were found.
bool PatchSizes(std::string& bytes, const std::string& name, uint32_t stored, uint32_t size)
{
    int patched = 0;
    // Every offset is scanned for either signature. A hit counts only when the 16-bit
    // little-endian name length and the name at that record's offset both match.
    for (size_t at = 0; at + 46 <= bytes.size(); ++at)
    {
        const bool local = bytes.compare(at, 4, "PK\x03\x04", 4) == 0;
        const bool central = bytes.compare(at, 4, "PK\x01\x02", 4) == 0;
        if (!local && !central)
            continue;
        const size_t nameAt = at + (local ? 30 : 46);
        const size_t nameLength = uint8_t(bytes[at + (local ? 26 : 28)]) | uint8_t(bytes[at + (local ? 27 : 29)]) << 8;
        if (nameLength != name.size() || bytes.compare(nameAt, nameLength, name) != 0)
            continue;
        // The compressed size is at 18 in a local header and at 20 in a central record, with the
        // uncompressed size four bytes after it.
        const size_t sizesAt = at + (local ? 18 : 20);
        if (stored != ~0u)
            Put32(bytes, sizesAt, stored);
        if (size != ~0u)
            Put32(bytes, sizesAt + 4, size);
        ++patched;
    }
    // Exactly one local header and one central record must match; a third match also gives false.
    return patched == 2;
}
} // namespace

// Each case rewrites one member's sizes in both of its headers. Open must still succeed, drop only
// that member with a "claims" log line, and leave the others readable.
TEST_F(ZipPackTest, MembersClaimingMoreThanTheArchiveCanHoldAreSkipped)
{
    struct SCase
    {
        const char* m_Name;
        const char* m_Member;
        uint32_t m_Stored; // ~0: left as written
        uint32_t m_Size;
    };
    // Claims run from near 4 GB down to 100 MB for 4096 deflated bytes. Also covered are a stored
    // member claiming 1 MB while holding 12 bytes, and compressed bytes said to run 50 MB in a
    // small file.
    const SCase cases[] = {
        {"a deflated member claiming 4 GB", "good.txt", ~0u, 0xFFFFFFF0u},
        {"a deflated member claiming 300 MB", "packed.txt", ~0u, 300u << 20},
        {"a deflated member claiming 100 MB", "packed.txt", ~0u, 100u << 20},
        {"a stored member claiming more than it stores", "stored.txt", ~0u, 1u << 20},
        {"stored bytes past the archive's end", "packed.txt", 50u << 20, 60u << 20},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        const std::string path = Path("claims.zip");
        ASSERT_EQ(CraftArchive(path), "");
        std::string bytes = ReadDisk(path);
        ASSERT_TRUE(PatchSizes(bytes, c.m_Member, c.m_Stored, c.m_Size));
        WriteDisk(path, bytes);

        // Made fresh for each case, since the fixture's m_Log is not cleared inside this loop.
        CLogCapture log;
        CFilePackZip zip;
        ASSERT_TRUE(zip.Open(path));
        EXPECT_EQ(zip.GetNumEntries(), 2u) << "only the member with false sizes goes";
        EXPECT_EQ(zip.CreateFileReader(c.m_Member), nullptr);
        EXPECT_TRUE(log.Contains(std::string("member '") + c.m_Member + "' claims"))
            << (log.Lines().empty() ? "no log" : log.Lines().back());
        for (const char* other : {"good.txt", "packed.txt", "stored.txt"})
        {
            if (std::string(other) == c.m_Member)
                continue;
            // Only presence is checked: ReadAndDelete returns "<null>" for a missing reader.
            EXPECT_NE(ReadAndDelete(zip.CreateFileReader(other)), "<null>") << other;
        }
        zip.Close();
    }
}
