// The real executable reading its cooked packs: a copy of it in a private folder with nothing beside it
// but the packs, against the build's loose data tree.
#include "resources/Image.h"
#include "tests/app/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
// Deadline for each run of the executable; it only matters when the run hangs.
constexpr double kRunSeconds = 180.0;
// Every pack the game reads; the tests copy these from the build or replace one with garbage.
const char* const kPacks[] = {"data.pack", "music.pack", "textures.pack"};

class PackedGameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // data.pack stands in for all three packs being built.
        if (!fs::exists(BuiltData() / "data.pack"))
            GTEST_SKIP() << "the packs are not built (target packs)";
        for (const char* folder : {"run", "xdg", "game/data"})
            fs::create_directories(m_Folder.Root() / folder);
        // The runtime folder gets owner-only permissions, as in the executable tests.
        fs::permissions(m_Folder.Root() / "run", fs::perms::owner_all, fs::perm_options::replace);
        // The copied executable sits alone in game/, with only what the tests put into game/data
        // beside it.
        fs::copy_file(SKEINLY_EXECUTABLE, Game() / "skeinly");
        // Relative data paths must not find the build's loose files.
        m_Folder.MakeWorkingDirectory();
        // With game/ as the working folder, relative data paths resolve inside the private folder.
        fs::current_path(Game());
    }

    static fs::path BuiltData() { return fs::path(SKEINLY_EXECUTABLE).parent_path() / "data"; }
    fs::path Game() const { return m_Folder.Root() / "game"; }
    void CopyPack(const char* name) const { fs::copy_file(BuiltData() / name, Game() / "data" / name); }
    void WritePack(const char* name, const std::string& bytes) const
    {
        std::ofstream(Game() / "data" / name, std::ios::binary) << bytes;
    }

    // Runs `executable` headless for a few fixed-length frames and returns its exit status text.
    std::string Run(const std::string& executable, std::vector<std::string> extra, const std::string& logName,
                    std::string& log)
    {
        // A fixed step and 20 frames let the run end on its own; the caller's arguments go after
        // these.
        std::vector<std::string> argv = {executable, "--headless=offscreen", "--fixed-step", "--frames", "20"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        CChildProcess run;
        CChildProcess::Environment env = {{"XDG_RUNTIME_DIR", m_Folder.Path("run")},
                                          {"XDG_DATA_HOME", m_Folder.Path("xdg")}};
        if (!run.Start(argv, env, m_Folder.Path(logName)))
            return "not started";
        // A run still going at the deadline yields "still running", and `run` kills and reaps it
        // when it goes out of scope.
        std::string status = DescribeStatus(run.WaitForExit(kRunSeconds));
        log = run.Log();
        return status;
    }

    CTempFolder m_Folder{"skeinly_packs"};
};
} // namespace

TEST_F(PackedGameTest, PacksAloneDrawTheViewerSceneAsTheLooseFilesDo)
{
    for (const char* pack : kPacks)
        CopyPack(pack);
    const std::string loosePng = m_Folder.Path("loose.png"), packedPng = m_Folder.Path("packed.png");
    std::string looseLog, packedLog;
    // The loose run uses the build's own executable, which has the loose data tree beside it.
    ASSERT_EQ(Run(SKEINLY_EXECUTABLE, {"--loose", "--scene", "viewer_test", "--screenshot", loosePng}, "loose.log",
                  looseLog),
              "exit code 0")
        << looseLog;
    // No screenshot with a clean exit means this machine offers no offscreen OpenGL context, so
    // the comparison cannot run.
    if (!fs::exists(loosePng))
        GTEST_SKIP() << "no offscreen OpenGL context here:\n" << looseLog;
    EXPECT_NE(looseLog.find("developer override"), std::string::npos) << looseLog;

    ASSERT_EQ(Run((Game() / "skeinly").string(), {"--scene", "viewer_test", "--screenshot", packedPng}, "packed.log",
                  packedLog),
              "exit code 0")
        << packedLog;
    EXPECT_EQ(packedLog.find("No data pack"), std::string::npos) << packedLog;
    EXPECT_EQ(packedLog.find("cannot"), std::string::npos) << packedLog;

    Image loose, packed;
    ASSERT_TRUE(loose.Load(loosePng.c_str()));
    ASSERT_TRUE(packed.Load(packedPng.c_str())) << packedLog;
    ASSERT_EQ(loose.GetWidth(), packed.GetWidth());
    ASSERT_EQ(loose.GetHeight(), packed.GetHeight());
    unsigned differing = 0;
    for (unsigned y = 0; y < loose.GetHeight(); ++y)
        for (unsigned x = 0; x < loose.GetWidth(); ++x)
        {
            ColorRGBA a = loose.GetPixel(x, y), b = packed.GetPixel(x, y);
            // Only red, green and blue are compared; alpha is ignored.
            if (a.r != b.r || a.g != b.g || a.b != b.b)
                ++differing;
        }
    EXPECT_EQ(differing, 0u) << "compare " << loosePng << " with " << packedPng;
    // Something was drawn: not one flat colour.
    EXPECT_NE(loose.GetPixel(0, 0), loose.GetPixel(loose.GetWidth() / 2, loose.GetHeight() - 40));
}

TEST_F(PackedGameTest, AMissingOrDamagedPackIsNamedAndFallsBackOrEndsCleanly)
{
    struct Case
    {
        // Label shown by SCOPED_TRACE when a case fails.
        const char* what;
        const char* damaged;  // written as garbage
        bool copyOthers;      // the good packs beside it
        bool looseData;       // --data pointing at the build's loose tree
        // Expected DescribeStatus text, and below it a fragment the log must contain.
        const char* status;
        const char* logged;
    };
    const Case cases[] = {
        {"nothing at all", nullptr, false, false, "exit code 1", "No game data"},
        {"damaged data pack, no loose data", "data.pack", false, false, "exit code 1", "data.pack' is damaged"},
        {"damaged data pack, loose data", "data.pack", false, true, "exit code 0", "data.pack' is damaged"},
        {"damaged texture pack", "textures.pack", true, false, "exit code 0", "textures.pack' is damaged"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The data folder is rebuilt for each case so that packs from the previous case do not
        // carry over.
        fs::remove_all(Game() / "data");
        fs::create_directories(Game() / "data");
        for (const char* pack : kPacks)
            if (c.damaged && std::string(pack) == c.damaged)
                WritePack(pack, std::string("\x40\x00\x00\x00garbage", 11));
            else if (c.copyOthers)
                CopyPack(pack);
        std::vector<std::string> extra = {"--scene", "viewer_test"};
        if (c.looseData)
            extra.insert(extra.end(), {"--data", BuiltData().string()});
        std::string log;
        // Every case reuses one log name; Start truncates the file, so each log holds only its own
        // run.
        EXPECT_EQ(Run((Game() / "skeinly").string(), extra, "damaged.log", log), c.status) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(log.find("signal"), std::string::npos) << log;
    }
}
