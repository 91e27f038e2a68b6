/*
 * Tests CFilePackLinked, a single-file archive laid out as a record count, then directory records
 * (name length, XOR-scrambled name, raw size, stored size, data offset), then the entry data back
 * to back. Each test builds a pack with New, one writer per entry and Close, inspects the
 * resulting bytes with ParseDirectory, a reader independent of the pack code, and reads entries
 * back through Open and CreateFileReader. Further tests cover lookup rules, wildcard listing, what
 * Close writes, how long readers and writers stay usable, PackPath, and packs that are damaged
 * byte by byte or carry unusable names. The stored size is 0 for an entry kept raw and nonzero for
 * an LZ4-compressed one, and offsets count from the end of the directory.
 */
#include "FilesTestSupport.h"

#include "core/STLString.h"
#include "files/BuiltInKeys.h"
#include "files/FileManager.h"
#include "files/FilePackLinked.h"
#include "files/MemoryReader.h"

#include <cstring>
#include <functional>
#include <memory>

using namespace FilesTest;

namespace
{
// One entry to put into a pack. m_Compress asks the writer to compress, but the tests expect
// compression to be kept only when it shrinks the data.
struct PackedFile
{
    std::string m_Name;
    std::string m_Bytes;
    bool m_Compress;
};

// One directory record as found in the file, read independently of the pack code.
struct RawRecord
{
    std::string m_Name; // unscrambled
    unsigned m_Size, m_StoredSize, m_Offset;
    size_t m_At; // where the record's name length field starts
};

// Reads four bytes in host order through memcpy, so no alignment is needed. The caller keeps at +
// 4 within the string.
unsigned Get32(const std::string& bytes, size_t at)
{
    unsigned value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Overwrites four bytes in place; the string keeps its size, so at + 4 must already lie within it.
void Set32(std::string& bytes, size_t at, unsigned value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// Walks the directory from a 4-byte count. Each record holds a 2-byte name length, the scrambled
// name, then raw size, stored size and offset at 4 bytes each, so a record named "a.txt" takes 2 +
// 5 + 12 = 19 bytes. It assumes well-formed input and is only run on packs just built or before
// they are damaged.
std::vector<RawRecord> ParseDirectory(const std::string& bytes, size_t* dataStart = nullptr)
{
    std::vector<RawRecord> records;
    unsigned count = Get32(bytes, 0);
    size_t at = 4;
    for (unsigned i = 0; i < count; ++i)
    {
        RawRecord record;
        record.m_At = at;
        unsigned short length = 0;
        std::memcpy(&length, bytes.data() + at, 2);
        record.m_Name = STLString::XOR(bytes.substr(at + 2, length), BuiltInKeys::PackKey);
        at += 2 + length;
        record.m_Size = Get32(bytes, at);
        record.m_StoredSize = Get32(bytes, at + 4);
        record.m_Offset = Get32(bytes, at + 8);
        at += 12;
        records.push_back(record);
    }
    // The position after the last record is where entry data begins, and every record offset is
    // counted from there.
    if (dataStart)
        *dataStart = at;
    return records;
}

class LinkedPackTest : public FilesFixture
{
protected:
    // Uses EXPECT rather than ASSERT so the helper can still return a value: the pack's bytes as
    // written to disk.
    std::string BuildPack(const std::string& path, const std::vector<PackedFile>& files)
    {
        CFilePackLinked pack;
        EXPECT_TRUE(pack.New(path));
        for (const auto& file : files)
            WriteAndDelete(pack.CreateFileWriter(file.m_Name), file.m_Bytes, file.m_Compress);
        EXPECT_TRUE(pack.Close());
        return ReadDisk(path);
    }

    // The order matters: the tests index these entries by position (2 and 3 are the empty entry
    // and the one after it). The set covers compressed text, the same kind of text stored raw, an
    // empty entry, noise that LZ4 cannot shrink, and a large entry under a deep path.
    const std::vector<PackedFile> m_Files = {
        {"data/scenes/Level_A1/Scene.CWorld", CompressibleText(5000, 1), true},
        {"data/sounds/pop.wav", CompressibleText(3000, 2), false},
        {"data/empty.txt", "", true},
        {"data/after_empty.bin", "xyz", false},
        {"data/noise.bin", NoiseBytes(4096, 3), true},
        {"data/templates/deep/er/Node.CNode", CompressibleText(70000, 4), true},
    };
};
}

TEST_F(LinkedPackTest, RoundTripOfStoredAndCompressedEntries)
{
    std::string bytes = BuildPack(Path("round.pack"), m_Files);

    // The layout: scrambled names, stored sizes only where LZ4 helps, offsets back to back.
    size_t dataStart = 0;
    auto records = ParseDirectory(bytes, &dataStart);
    ASSERT_EQ(records.size(), m_Files.size());
    unsigned expectedOffset = 0;
    for (size_t i = 0; i < records.size(); ++i)
    {
        SCOPED_TRACE(m_Files[i].m_Name);
        EXPECT_EQ(records[i].m_Name, m_Files[i].m_Name);
        EXPECT_NE(bytes.substr(records[i].m_At + 2, records[i].m_Name.size()), m_Files[i].m_Name) << "names are scrambled";
        EXPECT_EQ(records[i].m_Size, m_Files[i].m_Bytes.size());
        // Only a non-empty entry that asked for compression and is not noise is expected to have a
        // nonzero stored size.
        bool shrinks = m_Files[i].m_Compress && m_Files[i].m_Name != "data/noise.bin" && !m_Files[i].m_Bytes.empty();
        if (shrinks)
            EXPECT_GT(records[i].m_StoredSize, 0u);
        else
            EXPECT_EQ(records[i].m_StoredSize, 0u) << "empty, raw and incompressible entries are stored raw";
        EXPECT_EQ(records[i].m_Offset, expectedOffset);
        // Each entry moves the running offset by its stored size if that is nonzero, otherwise by
        // its raw size; the empty entry adds 0.
        expectedOffset += records[i].m_StoredSize ? records[i].m_StoredSize : records[i].m_Size;
    }
    // The file ends exactly where the last entry's data ends, with nothing after it.
    EXPECT_EQ(bytes.size(), dataStart + expectedOffset);
    EXPECT_EQ(records[2].m_Offset, records[3].m_Offset) << "an empty entry takes no room";

    CFilePackLinked pack;
    ASSERT_TRUE(pack.Open(Path("round.pack")));
    // The pack's own data start must match the independent parse.
    EXPECT_EQ(pack.GetDataStart(), dataStart);
    EXPECT_EQ(pack.GetNumEntries(), m_Files.size());
    for (const auto& file : m_Files)
    {
        SCOPED_TRACE(file.m_Name);
        IFile* reader = pack.CreateFileReader(file.m_Name);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->GetFlags(), 0xA);
        EXPECT_EQ(reader->GetPath(), file.m_Name);
        EXPECT_EQ(ReadAndDelete(reader), file.m_Bytes);
    }
    EXPECT_EQ(pack.CreateFileReader("data/missing.txt"), nullptr);
}

// A name is found whatever its case and whatever mix of slashes and backslashes it uses, but a
// leading slash, a truncated name, ":" and "" are not found.
TEST_F(LinkedPackTest, LookupIgnoresCaseAndBackslashes)
{
    BuildPack(Path("case.pack"), m_Files);
    CFilePackLinked pack;
    ASSERT_TRUE(pack.Open(Path("case.pack")));
    const struct
    {
        const char* m_Asked;
        bool m_Found;
    } cases[] = {
        {"data/scenes/Level_A1/Scene.CWorld", true},
        {"data/scenes/level_a1/scene.cworld", true},
        {"DATA\\SCENES\\LEVEL_A1\\SCENE.CWORLD", true},
        {"data\\sounds/POP.wav", true},
        {"data/scenes/level_a1/scene.cworl", false},
        {"/data/sounds/pop.wav", false},
        {":", false},
        {"", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_Asked);
        EXPECT_EQ(pack.ExistFile(c.m_Asked), c.m_Found);
        IFile* reader = pack.CreateFileReader(c.m_Asked);
        EXPECT_EQ(reader != nullptr, c.m_Found);
        delete reader;
    }
}

// The entries cover a root file, direct children of data/scenes, a subfolder and a second folder,
// so both directory scoping and recursion can be observed.
TEST_F(LinkedPackTest, WildcardListingOfDirectories)
{
    BuildPack(Path("list.pack"), {{"Top.txt", "1", false},
                                  {"data/scenes/Menu.zip", "2", false},
                                  {"data/scenes/readme.txt", "3", false},
                                  {"data/scenes/intro.zip", "4", true},
                                  {"data/scenes/sub/Deep.zip", "5", false},
                                  {"data/textures/t.png", "6", false}});
    CFilePackLinked pack;
    ASSERT_TRUE(pack.Open(Path("list.pack")));
    using List = std::vector<std::string>;
    const struct
    {
        const char* m_Directory;
        const char* m_Pattern;
        bool m_Recursive;
        List m_Expected;
    } cases[] = {
        {"data/scenes", "*.zip", false, {"data/scenes/Menu.zip", "data/scenes/intro.zip"}},
        {"data/scenes", "*", false, {"data/scenes/Menu.zip", "data/scenes/readme.txt", "data/scenes/intro.zip"}},
        {"data/scenes", "*.*", false, {"data/scenes/Menu.zip", "data/scenes/readme.txt", "data/scenes/intro.zip"}},
        {"data/scenes", "*.zip", true, {"data/scenes/sub/Deep.zip", "data/scenes/Menu.zip", "data/scenes/intro.zip"}},
        {"DATA\\Scenes/", "*.zip", false, {"data/scenes/Menu.zip", "data/scenes/intro.zip"}},
        {"data/scenes", "*.ZIP", false, {}},
        {"data", "*", false, {}},
        {"data", "*.png", true, {"data/textures/t.png"}},
        {"data/music", "*", true, {}},
        {"", "*", false, {"Top.txt"}},
        {"", "*.zip", true, {"data/scenes/sub/Deep.zip", "data/scenes/Menu.zip", "data/scenes/intro.zip"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_Directory) + " | " + c.m_Pattern + (c.m_Recursive ? " | recursive" : ""));
        // The vector starts non-empty to show that FindFiles appends to it rather than replacing
        // it.
        List out = {"kept"};
        pack.FindFiles(c.m_Directory, c.m_Pattern, out, c.m_Recursive);
        List expected = {"kept"};
        expected.insert(expected.end(), c.m_Expected.begin(), c.m_Expected.end());
        EXPECT_EQ(out, expected) << "results are appended";
    }
}

TEST_F(LinkedPackTest, CloseWithoutWaitingEntriesWritesNothing)
{
    std::string original = BuildPack(Path("keep.pack"), m_Files);
    // The timestamp is taken so the test can prove Close rewrote nothing, not merely that it wrote
    // the same bytes.
    auto stamp = fs::last_write_time(Path("keep.pack"));
    {
        CFilePackLinked pack;
        ASSERT_TRUE(pack.Open(Path("keep.pack")));
        EXPECT_TRUE(pack.Close());
        EXPECT_EQ(pack.CreateFileReader(m_Files[0].m_Name), nullptr) << "a closed pack has no entries";
    }
    EXPECT_EQ(ReadDisk(Path("keep.pack")), original);
    EXPECT_EQ(fs::last_write_time(Path("keep.pack")), stamp);

    CFilePackLinked empty;
    // A new pack that is closed with no entries creates no file at all.
    ASSERT_TRUE(empty.New(Path("never.pack")));
    EXPECT_TRUE(empty.Close());
    EXPECT_FALSE(fs::exists(Path("never.pack")));
}

TEST_F(LinkedPackTest, LaterWriteOfTheSameNameWins)
{
    // Lookup ignores case, so "A.TXT" replaces "a.txt": only two records are written, and the
    // later content is read.
    std::string bytes = BuildPack(Path("twice.pack"), {{"a.txt", "first", false}, {"b.txt", "b", false}, {"A.TXT", "second", true}});
    EXPECT_EQ(ParseDirectory(bytes).size(), 2u);
    CFilePackLinked pack;
    ASSERT_TRUE(pack.Open(Path("twice.pack")));
    EXPECT_EQ(ReadAndDelete(pack.CreateFileReader("a.txt")), "second");
}

TEST_F(LinkedPackTest, ReadersOutliveTheirPack)
{
    BuildPack(Path("outlive.pack"), m_Files);
    auto pack = std::make_unique<CFilePackLinked>();
    ASSERT_TRUE(pack->Open(Path("outlive.pack")));
    IFile* raw = pack->CreateFileReader("data/sounds/pop.wav");
    IFile* unpacked = pack->CreateFileReader("data/scenes/level_a1/scene.cworld");
    ASSERT_NE(raw, nullptr);
    ASSERT_NE(unpacked, nullptr);
    // Destroying the pack before reading checks that both readers, the raw one and the
    // decompressing one, keep the data they need.
    pack.reset();
    // The mapping must survive for the raw reader (an unmapped read would fault or trip ASan).
    EXPECT_EQ(ReadAndDelete(raw), m_Files[1].m_Bytes);
    EXPECT_EQ(ReadAndDelete(unpacked), m_Files[0].m_Bytes);
}

TEST_F(LinkedPackTest, WritersOnlyWhileBuilding)
{
    std::string original = BuildPack(Path("guard.pack"), m_Files);
    {
        CFilePackLinked pack;
        ASSERT_TRUE(pack.Open(Path("guard.pack")));
        // CreateFileWriter on a pack opened for reading returns null and logs, and the file on
        // disk keeps its bytes.
        EXPECT_EQ(pack.CreateFileWriter("data/new.txt"), nullptr) << "an opened pack is not rewritten with one entry";
        EXPECT_TRUE(m_Log.Contains("not being built"));
    }
    EXPECT_EQ(ReadDisk(Path("guard.pack")), original);

    // A writer that outlives Close (or the pack) is dropped, not written into a new file.
    auto pack = std::make_unique<CFilePackLinked>();
    ASSERT_TRUE(pack->New(Path("late.pack")));
    IFile* late = pack->CreateFileWriter("late.txt");
    IFile* orphan = pack->CreateFileWriter("orphan.txt");
    // Close runs while both writers are still pending, so neither entry is part of the pack.
    EXPECT_TRUE(pack->Close());
    // Finishing a writer after Close logs "is closed" and writes nothing.
    WriteAndDelete(late, "late");
    EXPECT_TRUE(m_Log.Contains("is closed"));
    pack.reset();
    // Finishing a writer after its pack is destroyed is dropped as well. Since Close had no
    // finished entries, late.pack never exists.
    WriteAndDelete(orphan, "orphan");
    EXPECT_FALSE(fs::exists(Path("late.pack")));
}

TEST_F(LinkedPackTest, FailedWriteIsReported)
{
    // A directory in place of the pack file makes the final write fail.
    fs::create_directories(Path("taken.pack"));
    CFilePackLinked pack;
    ASSERT_TRUE(pack.New(Path("taken.pack")));
    WriteAndDelete(pack.CreateFileWriter("a.txt"), "a");
    // Close reports the failure, names the path in the log, leaves the directory alone, and leaves
    // no .tmp file behind.
    EXPECT_FALSE(pack.Close());
    EXPECT_TRUE(m_Log.Contains("taken.pack"));
    EXPECT_TRUE(fs::is_directory(Path("taken.pack")));
    EXPECT_FALSE(fs::exists(Path("taken.pack.tmp")));
}

TEST_F(LinkedPackTest, PackPathStoresTheDiskTreeUnderAPrefix)
{
    // Only the .CNode files outside .svn should be packed; notes.txt and the .svn entry are there
    // to be skipped.
    WriteDisk(Path("src/templates/a.CNode"), CompressibleText(900, 7));
    WriteDisk(Path("src/templates/menus/b.CNode"), "b");
    WriteDisk(Path("src/templates/.svn/entries"), "svn");
    WriteDisk(Path("src/templates/notes.txt"), "n");

    // Registered packs must not change what is taken from disk.
    CFileManager manager("data", Path(""));
    BuildPack(Path("other.pack"), {{"src/templates/ghost.CNode", "ghost", false}});
    ASSERT_TRUE(manager.RegisterPack(Path("other.pack")));
    // The global manager is swapped for one with a pack registered, then restored, to show that
    // PackPath reads the disk tree and never returns the pack's ghost.CNode.
    CFileManager* saved = GFileManager;
    GFileManager = &manager;

    CFilePackLinked pack;
    ASSERT_TRUE(pack.New(Path("path.pack")));
    // Each matching file is stored under the prefix plus its path relative to the source folder,
    // so menus/b.CNode becomes data/templates/menus/b.CNode.
    EXPECT_TRUE(pack.PackPath(Path("src/templates"), "*.CNode", "data/templates/", true));
    EXPECT_TRUE(pack.Close());
    GFileManager = saved;

    std::vector<std::string> names;
    for (const auto& record : ParseDirectory(ReadDisk(Path("path.pack"))))
        names.push_back(record.m_Name);
    EXPECT_EQ(names, (std::vector<std::string>{"data/templates/a.CNode", "data/templates/menus/b.CNode"}));
    // The same object, once closed, can be opened again on another file.
    ASSERT_TRUE(pack.Open(Path("path.pack")));
    EXPECT_EQ(ReadAndDelete(pack.CreateFileReader("data/templates/a.cnode")), CompressibleText(900, 7));
}

// Damaged packs: built valid, then broken byte-wise. Each either fails to open or fails to read the
// damaged entry, always with a log line, and never reads outside the file.
TEST_F(LinkedPackTest, DamagedPacksFailCleanly)
{
    const std::vector<PackedFile> files = {
        {"first.txt", CompressibleText(2000, 11), true},
        {"second.bin", CompressibleText(1500, 12), false},
        {"third.txt", CompressibleText(3000, 13), true},
    };
    // Every case damages a fresh copy of this valid pack, so only one change is tested at a time.
    std::string valid = BuildPack(Path("valid.pack"), files);
    size_t dataStart = 0;
    auto records = ParseDirectory(valid, &dataStart);
    ASSERT_EQ(records.size(), 3u);
    // The LZ4 cases below rely on the first entry being compressed.
    ASSERT_GT(records[0].m_StoredSize, 0u);
    // Gives the position of record i's raw-size field: its start, plus 2 length bytes, plus the
    // name. The stored size follows at + 4 and the offset at + 8.
    auto sizeAt = [&](int i) { return records[i].m_At + 2 + records[i].m_Name.size(); };

    // Damage either fails Open, or opens but leaves only the first entry unreadable while the raw
    // second entry still reads.
    enum EOutcome { OpenFails, FirstUnreadable };
    const struct
    {
        const char* m_What;
        std::function<void(std::string&)> m_Damage;
        EOutcome m_Outcome;
        const char* m_LogPart;
    } cases[] = {
        {"empty file", [](std::string& b) { b.clear(); }, OpenFails, "too short"},
        {"cut inside the count", [](std::string& b) { b.resize(3); }, OpenFails, "too short"},
        {"count far larger than the file", [](std::string& b) { Set32(b, 0, 0xFFFFFFFFu); }, OpenFails, "cannot fit"},
        {"count one larger", [](std::string& b) { Set32(b, 0, 4); }, OpenFails, "past the end"},
        {"cut inside the directory", [&](std::string& b) { b.resize(records[2].m_At + 5); }, OpenFails, "past the end"},
        {"cut inside the data", [&](std::string& b) { b.resize(b.size() - 10); }, OpenFails, "past the end"},
        {"name longer than the file", [&](std::string& b) { b[records[0].m_At] = char(0xFF); b[records[0].m_At + 1] = char(0xFF); }, OpenFails, "past the end"},
        {"offset past the end", [&](std::string& b) { Set32(b, sizeAt(1) + 8, 0x7FFFFFF0u); }, OpenFails, "past the end"},
        {"offset that wraps around", [&](std::string& b) { Set32(b, sizeAt(1) + 8, 0xFFFFFFF0u); }, OpenFails, "past the end"},
        {"raw size past the end", [&](std::string& b) { Set32(b, sizeAt(1), 1u << 30); }, OpenFails, "past the end"},
        {"stored size past the end", [&](std::string& b) { Set32(b, sizeAt(0) + 4, 1u << 20); }, OpenFails, "past the end"},
        {"impossible LZ4 ratio", [&](std::string& b) { Set32(b, sizeAt(0), 0x7F000000u); }, OpenFails, "claims"},
        {"LZ4 size one too large", [&](std::string& b) { Set32(b, sizeAt(0), records[0].m_Size + 1); }, FirstUnreadable, "decompress"},
        {"LZ4 size one too small", [&](std::string& b) { Set32(b, sizeAt(0), records[0].m_Size - 1); }, FirstUnreadable, "decompress"},
        {"LZ4 stored size too small", [&](std::string& b) { Set32(b, sizeAt(0) + 4, records[0].m_StoredSize / 2); }, FirstUnreadable, "decompress"},
        {"LZ4 bytes overwritten", [&](std::string& b) { std::memset(b.data() + dataStart, 0xFF, 64); }, FirstUnreadable, "decompress"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_What);
        std::string damaged = valid;
        c.m_Damage(damaged);
        WriteDisk(Path("damaged.pack"), damaged);
        m_Log.Clear();
        CFilePackLinked pack;
        bool opened = pack.Open(Path("damaged.pack"));
        if (c.m_Outcome == OpenFails)
        {
            EXPECT_FALSE(opened);
            // A failed Open leaves no entries behind, not a partial index.
            EXPECT_EQ(pack.GetNumEntries(), 0u);
            EXPECT_EQ(pack.CreateFileReader("second.bin"), nullptr);
        }
        else
        {
            ASSERT_TRUE(opened);
            EXPECT_EQ(pack.CreateFileReader("first.txt"), nullptr);
            EXPECT_EQ(ReadAndDelete(pack.CreateFileReader("second.bin")), files[1].m_Bytes) << "other entries still read";
        }
        // The log part identifies which check caught the damage, and the failure message shows the
        // last log line.
        EXPECT_TRUE(m_Log.Contains(c.m_LogPart)) << (m_Log.Lines().empty() ? "no log line" : m_Log.Lines().back());
    }
}

TEST_F(LinkedPackTest, UnusableNamesAreSkipped)
{
    // ":" is the index's reserved key; a duplicate must not replace the first entry.
    std::string bytes = BuildPack(Path("names.pack"), {{"ok.txt", "ok", false}, {":", "colon", false}, {":/x.txt", "x", false}});
    ASSERT_EQ(ParseDirectory(bytes).size(), 3u);
    // Give the second record the first one's name in another case, scrambled as the writer would.
    std::string dup = BuildPack(Path("dup.pack"), {{"same.txt", "one", false}, {"SAMF.txt", "two", false}});
    auto dupRecords = ParseDirectory(dup);
    std::string scrambled = STLString::XOR("SAME.txt", BuiltInKeys::PackKey);
    // After this change the two records differ only in case, which lookup treats as the same name.
    dup.replace(dupRecords[1].m_At + 2, scrambled.size(), scrambled);
    WriteDisk(Path("dup.pack"), dup);

    CFilePackLinked pack;
    ASSERT_TRUE(pack.Open(Path("names.pack")));
    EXPECT_EQ(pack.GetNumEntries(), 1u);
    EXPECT_EQ(ReadAndDelete(pack.CreateFileReader("ok.txt")), "ok");
    EXPECT_TRUE(m_Log.Contains("not usable"));

    // Opening again replaces the previous index, so only the dup pack's entries count. The first
    // of the two records is kept and the second is logged.
    ASSERT_TRUE(pack.Open(Path("dup.pack")));
    EXPECT_EQ(pack.GetNumEntries(), 1u);
    EXPECT_EQ(ReadAndDelete(pack.CreateFileReader("same.txt")), "one");
    EXPECT_TRUE(m_Log.Contains("appears twice"));
}
