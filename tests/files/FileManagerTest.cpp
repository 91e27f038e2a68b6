/*
 * Tests CFileManager, which resolves an app directory, a data directory and a per-user documents
 * directory, reads a name from loose disk files first and then from registered linked packs, and
 * hands out owning reader and writer objects. SetUp builds a fresh manager rooted at the fixture's
 * Path("app"), and each test then lays out disk files with the fixture helpers or builds packs
 * through CFilePackLinked. A pack has to exist on disk before RegisterPack is called, because
 * registering a missing file returns false. TearDown destroys the manager, along with whatever it
 * has registered, before the fixture's own teardown runs.
 */
#include "FilesTestSupport.h"

#include "files/FileManager.h"
#include "files/FilePackLinked.h"

#include <chrono>
#include <memory>

using namespace FilesTest;

namespace
{
class FileManagerTest : public FilesFixture
{
protected:
    void SetUp() override
    {
        FilesFixture::SetUp();
        // With data subfolder "data" and resource path Path("app"), the app directory becomes
        // Path("app") + "/" and the data directory Path("app") + "/data/", as
        // DirectoriesAtConstruction checks.
        m_Manager = std::make_unique<CFileManager>("data", Path("app"));
    }
    void TearDown() override
    {
        m_Manager.reset();
        FilesFixture::TearDown();
    }

    // Every entry is written with the compression flag set. Because ASSERT_TRUE in a void helper
    // only returns from the helper, a failed New or Close is recorded as a failure, but the
    // calling test keeps running.
    void BuildPack(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files)
    {
        CFilePackLinked pack;
        ASSERT_TRUE(pack.New(path));
        for (const auto& [name, bytes] : files)
            WriteAndDelete(pack.CreateFileWriter(name), bytes, true);
        ASSERT_TRUE(pack.Close());
    }

    std::unique_ptr<CFileManager> m_Manager;
};
}

TEST_F(FileManagerTest, DirectoriesAtConstruction)
{
    // Each directory the manager reports ends with a slash, and the initial data directory equals
    // the data directory until packs change it.
    EXPECT_EQ(m_Manager->GetAppDirectory(), Path("app") + "/");
    EXPECT_EQ(m_Manager->GetDataDirectory(), Path("app") + "/data/");
    EXPECT_EQ(m_Manager->GetInitialDataDirectory(), m_Manager->GetDataDirectory());
    EXPECT_EQ(m_Manager->GetDocumentsDirectory(), Path("home/Quillforge/Skeinly/"));
    // Construction creates the documents folder on disk, so a save can be written there at once.
    EXPECT_TRUE(fs::is_directory(Path("home/Quillforge/Skeinly")));

    // Without a resource path the data live beside the executable.
    CFileManager platform("data");
    // With no resource path the app directory is the folder of the running executable, found here
    // through the Linux /proc/self/exe link.
    std::string exeDir = fs::canonical("/proc/self/exe").parent_path().string() + "/";
    EXPECT_EQ(platform.GetAppDirectory(), exeDir);
    EXPECT_EQ(platform.GetDataDirectory(), exeDir + "data/");

    // With a resource path ending in Contents/Resources, the app directory is the folder two
    // levels above it, with a trailing slash.
    CFileManager bundle("data", "/games/Skeinly.app/Contents/Resources");
    EXPECT_EQ(bundle.GetAppDirectory(), "/games/Skeinly.app/");
}

// Precedence: a loose disk file beats any pack, and among packs the one registered first wins.
// Lookups in packs ignore case and backslashes.
TEST_F(FileManagerTest, DiskFirstThenPacksInRegistrationOrder)
{
    BuildPack(Path("first.pack"), {{"data/both.txt", "first pack"}, {"data/all.txt", "first pack"}});
    BuildPack(Path("second.pack"), {{"data/both.txt", "second pack"}, {"data/all.txt", "second pack"},
                                    {"data/second_only.txt", "second pack"}});
    WriteDisk(Path("data/all.txt"), "disk");
    ASSERT_TRUE(m_Manager->RegisterPack(Path("first.pack")));
    ASSERT_TRUE(m_Manager->RegisterPack(Path("second.pack")));
    EXPECT_FALSE(m_Manager->RegisterPack(Path("missing.pack")));
    EXPECT_EQ(m_Manager->NumRegisteredPacks(), 2u);

    // Tracing the cases: all.txt is on disk and in both packs, so the disk copy is read. both.txt
    // exists only in packs, so the first pack answers. "$data" expands to the loose
    // Path("app/data/"), which holds no both.txt.
    const struct
    {
        const char* m_Asked;
        const char* m_Expected;
    } cases[] = {
        {"data/all.txt", "disk"},
        {"data/both.txt", "first pack"},
        {"data/second_only.txt", "second pack"},
        {"DATA\\Second_Only.TXT", "second pack"},
        {"$data/both.txt", "<null>"}, // the data directory is still the loose one
        {"data/none.txt", "<null>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_Asked);
        EXPECT_EQ(ReadAndDelete(m_Manager->CreateFileReader(c.m_Asked)), c.m_Expected);
        // ExistFile agrees with CreateFileReader; the test's "<null>" marker stands for a null
        // reader.
        EXPECT_EQ(m_Manager->ExistFile(c.m_Asked), std::string(c.m_Expected) != "<null>");
    }
    IFile* disk = m_Manager->CreateFileReader("data/all.txt");
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(disk->GetFlags(), 0x6);
    EXPECT_EQ(disk->GetPath(), "data/all.txt");
    // The caller owns the reader and frees it with delete.
    delete disk;
    EXPECT_EQ(m_Manager->GetFileSize("data/all.txt"), 4u);
    // GetFileSize looks only at disk, so an entry that lives in a pack reports 0 rather than its
    // packed size.
    EXPECT_EQ(m_Manager->GetFileSize("data/both.txt"), 0u) << "sizes come from disk only";

    m_Manager->UnregisterPacks();
    EXPECT_EQ(m_Manager->NumRegisteredPacks(), 0u);
    // Once UnregisterPacks has run, entries found only in packs can no longer be opened.
    EXPECT_EQ(m_Manager->CreateFileReader("data/both.txt"), nullptr);
}

TEST_F(FileManagerTest, ListingUsesPacksOnceAnyIsRegistered)
{
    // The disk layout mixes matching and non-matching extensions, an upper-case extension, a
    // subfolder and a .svn folder, so the listing rules below can each be observed.
    WriteDisk(Path("data/scenes/disk.zip"), "d");
    WriteDisk(Path("data/scenes/Upper.ZIP"), "u");
    WriteDisk(Path("data/scenes/notes.txt"), "n");
    WriteDisk(Path("data/scenes/sub/deep.zip"), "s");
    WriteDisk(Path("data/scenes/.svn/svn.zip"), "v");
    std::vector<std::string> out;
    m_Manager->FindFiles("data/scenes", "*.zip", out, false);
    // On disk, "*.zip" matches Upper.ZIP regardless of case, skips sub/ when not recursive, and
    // returns results in byte order, so upper-case names come first.
    EXPECT_EQ(out, (std::vector<std::string>{"data/scenes/Upper.ZIP", "data/scenes/disk.zip"}));
    out.clear();
    // A trailing slash on the directory is accepted. The recursive listing descends into sub/ but
    // never into .svn.
    m_Manager->FindFiles("data/scenes/", "*.*", out, true);
    EXPECT_EQ(out, (std::vector<std::string>{"data/scenes/Upper.ZIP", "data/scenes/disk.zip", "data/scenes/notes.txt",
                                             "data/scenes/sub/deep.zip"}));
    std::vector<std::string> dirs = {"stale"};
    // FindDirectories replaces the vector's contents rather than appending, so "stale" is gone. It
    // returns bare folder names and leaves out .svn.
    m_Manager->FindDirectories("data/scenes", dirs);
    EXPECT_EQ(dirs, (std::vector<std::string>{"sub"}));

    BuildPack(Path("data.pack"), {{"data/scenes/packed.zip", "p"}, {"data/scenes/packed.txt", "t"}});
    ASSERT_TRUE(m_Manager->RegisterPack(Path("data.pack")));
    out.clear();
    // Once any pack is registered, listings come from packs only, so disk.zip and Upper.ZIP no
    // longer appear.
    m_Manager->FindFiles("data/scenes", "*.zip", out, false);
    EXPECT_EQ(out, (std::vector<std::string>{"data/scenes/packed.zip"}));
}

TEST_F(FileManagerTest, WritersCreateAppendAndReplace)
{
    // Cases cover each combination of an existing target and the append flag. Appending to a
    // missing file behaves the same as creating it.
    const struct
    {
        const char* m_What;
        bool m_Exists;
        unsigned m_Flags;
        const char* m_Expected;
    } cases[] = {
        {"create", false, 0, "new"},
        {"truncate", true, 0, "new"},
        {"append to a missing file", false, CFileManager::FWF_Append, "new"},
        {"append", true, CFileManager::FWF_Append, "oldnew"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_What);
        std::string path = Path(std::string("out/") + c.m_What + "/file.dat");
        if (c.m_Exists)
            WriteDisk(path, "old");
        // The writer is owned by the caller; WriteAndDelete writes the bytes and then deletes it.
        IFile* writer = m_Manager->CreateFileWriter(path, c.m_Flags);
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(writer->GetFlags(), 0x5);
        EXPECT_EQ(writer->GetPath(), path);
        WriteAndDelete(writer, "new");
        EXPECT_EQ(ReadDisk(path), c.m_Expected);
        // Whatever temporary file the writer uses next to the target is gone once the writer is
        // deleted.
        EXPECT_FALSE(fs::exists(path + ".tmp"));
    }

    // A replacing writer leaves the old file whole until it is done.
    WriteDisk(Path("save.dat"), "previous save");
    IFile* writer = m_Manager->CreateFileWriter(Path("save.dat"));
    std::string half = "half written";
    // Serialize buffers the bytes away from the target, so the old content is still read back
    // until the writer is deleted.
    writer->Serialize(half.data(), unsigned(half.size()));
    EXPECT_EQ(ReadDisk(Path("save.dat")), "previous save");
    // Deleting the writer is the step that puts the new content in place of the old.
    delete writer;
    EXPECT_EQ(ReadDisk(Path("save.dat")), "half written");

    // A target that cannot be replaced keeps what it was, and says so.
    fs::create_directories(Path("folder.dat"));
    WriteAndDelete(m_Manager->CreateFileWriter(Path("folder.dat")), "x");
    EXPECT_TRUE(fs::is_directory(Path("folder.dat")));
    EXPECT_TRUE(m_Log.Contains("previous file is kept"));
}

TEST_F(FileManagerTest, DocumentsPathsStayInsideTheUserFolder)
{
    // GetDocumentsFilePath formats printf-style and prefixes the documents directory;
    // "profile%d.dat" with 2 gives "profile2.dat".
    std::string path = m_Manager->GetDocumentsFilePath("profile%d.dat", 2);
    EXPECT_EQ(path, Path("home/Quillforge/Skeinly/profile2.dat"));
    WriteAndDelete(m_Manager->CreateFileWriter(path), "progress");
    EXPECT_EQ(ReadDisk(Path("home/Quillforge/Skeinly/profile2.dat")), "progress");
    // "%04d" with 7 pads the number to "0007", and a subfolder in the name is kept.
    EXPECT_EQ(m_Manager->GetDocumentsFilePath("screenshots/screen_%04d.png", 7),
              Path("home/Quillforge/Skeinly/screenshots/screen_0007.png"));
    EXPECT_EQ(m_Manager->GetDataFilePath("scenes/%s.zip", "menu"), Path("app/data/scenes/menu.zip"));
    // "..hidden" is an ordinary name, not a parent reference, so it is allowed.
    EXPECT_EQ(m_Manager->GetDocumentsFilePath("%s", "..hidden"), Path("home/Quillforge/Skeinly/..hidden"));

    const std::string longName(1008, 'n');
    // Each candidate either climbs out through "..", is rooted with a slash or backslash, carries
    // a drive letter, or is 1008 characters long.
    for (const std::string& outside : {std::string("../escape.dat"), std::string("saves/../../escape.dat"),
                                       std::string("..\\escape.dat"), std::string("/etc/escape.dat"),
                                       std::string("\\escape.dat"), std::string("C:escape.dat"),
                                       std::string("C:\\escape.dat"), std::string(".."), longName})
    {
        SCOPED_TRACE(outside.substr(0, 40));
        m_Log.Clear();
        EXPECT_EQ(m_Manager->GetDocumentsFilePath("%s", outside.c_str()), "");
        EXPECT_EQ(m_Manager->GetDataFilePath("%s", outside.c_str()), "");
        // Each rejected call logs exactly one line, so the two calls made for each candidate give
        // two lines.
        EXPECT_EQ(m_Log.Lines().size(), 2u);
    }
    EXPECT_EQ(m_Manager->CreateFileWriter(""), nullptr);
    // A 1007-character name is still accepted, which puts the length limit between 1007 and 1008
    // characters for the formatted part.
    EXPECT_EQ(m_Manager->GetDocumentsFilePath("%s", std::string(1007, 'n').c_str()).size(),
              Path("home/Quillforge/Skeinly/").size() + 1007);
}

// "$data" at the start of a name expands to the current data directory, and any other name is left
// as it is.
TEST_F(FileManagerTest, DataPrefixExpandsToTheDataDirectory)
{
    WriteDisk(Path("app/data/definitions/owl.aspr"), "loose owl");
    EXPECT_EQ(m_Manager->ExpandPath("$data/definitions/owl.aspr"), Path("app/data/definitions/owl.aspr"));
    EXPECT_EQ(m_Manager->ExpandPath("data/x"), "data/x");
    EXPECT_EQ(ReadAndDelete(m_Manager->CreateFileReader("$data/definitions/owl.aspr")), "loose owl");
    EXPECT_TRUE(m_Manager->ExistFile("$data/definitions/owl.aspr"));
    // A ".." after "$data" is refused with an empty result, even when it would land back inside
    // the data folder, as the next line shows.
    EXPECT_EQ(m_Manager->ExpandPath("$data/../../etc/passwd"), "");
    EXPECT_EQ(m_Manager->CreateFileReader("$data/../data/definitions/owl.aspr"), nullptr);

    // Setting the data directory to "data/", the prefix used inside packs, makes "$data" names
    // resolve to packed entries.
    m_Manager->SetDataDirectory("data/");
    BuildPack(Path("data.pack"), {{"data/definitions/bear.aspr", "packed bear"}});
    ASSERT_TRUE(m_Manager->RegisterPack(Path("data.pack")));
    EXPECT_EQ(ReadAndDelete(m_Manager->CreateFileReader("$data/definitions/bear.aspr")), "packed bear");
}

TEST_F(FileManagerTest, StartUpRegistersMusicOnlyWithTheDataPack)
{
    const struct
    {
        bool m_Data, m_Music;
        unsigned m_Packs;
        bool m_Registered;
    } cases[] = {{false, false, 0, false}, {false, true, 0, false}, {true, false, 1, true}, {true, true, 2, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.m_Data) + std::to_string(c.m_Music));
        // The app tree is wiped for each case so that packs built by an earlier case cannot be
        // found.
        fs::remove_all(Path("app"));
        fs::create_directories(Path("app/data"));
        if (c.m_Data)
            BuildPack(Path("app/data/data.pack"), {{"data/scenes/menu/Scene.CWorld", "w"}});
        if (c.m_Music)
            BuildPack(Path("app/data/music.pack"), {{"data/music/theme.ogg", "m"}});
        CFileManager manager("data", Path("app"));
        EXPECT_EQ(manager.RegisterDataPacks(), c.m_Registered);
        EXPECT_EQ(manager.NumRegisteredPacks(), c.m_Packs);
        EXPECT_EQ(manager.GetDataDirectory(), c.m_Registered ? std::string("data/") : Path("app/data/"));
        EXPECT_EQ(manager.GetInitialDataDirectory(), Path("app/data/"));
    }
}

TEST_F(FileManagerTest, MoveAndCopyNeverLoseTheTarget)
{
    WriteDisk(Path("a.txt"), "a");
    WriteDisk(Path("b.txt"), "b");
    // A move onto an existing file replaces it.
    EXPECT_TRUE(m_Manager->MoveFileA(Path("a.txt"), Path("b.txt")));
    EXPECT_EQ(ReadDisk(Path("b.txt")), "a");
    EXPECT_FALSE(fs::exists(Path("a.txt")));
    // The target used to be deleted before a move that could not happen.
    EXPECT_FALSE(m_Manager->MoveFileA(Path("missing.txt"), Path("b.txt")));
    EXPECT_EQ(ReadDisk(Path("b.txt")), "a");

    WriteDisk(Path("c.txt"), "c");
    // Copying without the overwrite flag refuses an existing target. With the flag set, the target
    // is replaced.
    EXPECT_FALSE(m_Manager->CopyFileA(Path("c.txt"), Path("b.txt"), false));
    EXPECT_EQ(ReadDisk(Path("b.txt")), "a");
    EXPECT_TRUE(m_Manager->CopyFileA(Path("c.txt"), Path("b.txt"), true));
    EXPECT_EQ(ReadDisk(Path("b.txt")), "c");
    // Copying into a folder that does not exist fails, because no folder is created.
    EXPECT_FALSE(m_Manager->CopyFileA(Path("c.txt"), Path("new/d.txt"), false)) << "no folder is created";
    EXPECT_FALSE(m_Manager->CopyFileA(Path("missing.txt"), Path("b.txt"), true));
    EXPECT_EQ(ReadDisk(Path("b.txt")), "c");
    EXPECT_FALSE(fs::exists(Path("b.txt.tmp")));
}

TEST_F(FileManagerTest, CompareFilesTime)
{
    WriteDisk(Path("old.txt"), "o");
    WriteDisk(Path("new.txt"), "n");
    auto now = fs::file_time_type::clock::now();
    // The times are set an hour apart so that two files written one after the other cannot end up
    // with the same timestamp.
    fs::last_write_time(Path("old.txt"), now - std::chrono::hours(1));
    fs::last_write_time(Path("new.txt"), now);
    const struct
    {
        const char* m_A;
        const char* m_B;
        int m_Expected;
    } cases[] = {{"old.txt", "new.txt", -1}, {"new.txt", "old.txt", 1}, {"new.txt", "new.txt", 0},
                 {"missing.txt", "new.txt", -1}, {"new.txt", "missing.txt", 1}, {"missing.txt", "missing.txt", -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_A) + " vs " + c.m_B);
        EXPECT_EQ(m_Manager->CompareFilesTime(Path(c.m_A).c_str(), Path(c.m_B).c_str()), c.m_Expected);
    }
}

TEST_F(FileManagerTest, DeleteFolderRemovesNestedTreesButNotLinkedOnes)
{
    WriteDisk(Path("tree/a.txt"), "a");
    WriteDisk(Path("tree/sub/b.txt"), "b");
    WriteDisk(Path("tree/sub/deeper/c.txt"), "c");
    fs::create_directories(Path("tree/sub/empty/emptier"));
    WriteDisk(Path("keep/precious.txt"), "p");
    // A directory link inside the tree points at a folder that must survive deletion.
    fs::create_directory_symlink(Path("keep"), Path("tree/sub/link"));

    // Recursive deletion removes files, nested folders and empty folders, and removes the link
    // itself without entering it.
    EXPECT_TRUE(m_Manager->DeleteFolder(Path("tree"), true));
    EXPECT_FALSE(fs::exists(Path("tree")));
    EXPECT_EQ(ReadDisk(Path("keep/precious.txt")), "p") << "a link is removed, never followed";

    WriteDisk(Path("full/x.txt"), "x");
    // Without recursion only an empty folder is removed; a folder with files fails and is left
    // whole.
    EXPECT_FALSE(m_Manager->DeleteFolder(Path("full"), false)) << "a folder that stays is not reported gone";
    EXPECT_TRUE(fs::exists(Path("full/x.txt")));
    fs::create_directories(Path("bare"));
    EXPECT_TRUE(m_Manager->DeleteFolder(Path("bare"), false));
    // An empty path fails, and nothing else is touched.
    EXPECT_FALSE(m_Manager->DeleteFolder("", true)) << "an empty path is not the working directory";
    EXPECT_TRUE(fs::exists(Path("full/x.txt")));
}
