// The cook command as the build runs it: packs in data_<class>/, its log, and the depfile that decides
// when the build cooks again.
#include "ToolsTestSupport.h"

#include <fstream>
#include <sstream>

namespace
{
// Reads the whole file as bytes. A file that cannot be opened gives an empty string, so the
// expectations that follow fail instead of the test crashing.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CookToolTest : public ToolsFixture
{
protected:
    SCommandResult Cook(const std::string& arguments) const
    {
        // --root points the cook at the test's tree folder. Output and errors are merged so that
        // messages can be searched.
        return RunCommand(std::string(SKEINLY_COOK) + " --root " + Path("tree") + " " + arguments + " 2>&1");
    }
};
} // namespace

TEST_F(CookToolTest, WritesThePacksTheLogAndADepfileOfEveryDataFileButThePacks)
{
    WriteFile("tree/data/definitions/crate.aspr", "<sprite/>");
    WriteFile("tree/data/scenes/level.gmap", "map");
    // A pack lying inside the data folder itself. The depfile must not list it, or the build would
    // take its own output for an input.
    WriteFile("tree/data/data.pack", "the game's copy from last time");
    // This textures folder is empty, and the test still expects textures.pack next to the other
    // packs.
    fs::create_directories(Path("tree/data/textures"));

    // No --class is given, and the packs land in data_pc and the log in tmp_pc, so pc is the class
    // used by default.
    SCommandResult run = Cook("--depfile " + Path("cook.d") + " --target " + Path("tree/data_pc/data.pack"));
    ASSERT_EQ(run.m_ExitCode, 0) << run.m_Output;
    for (const char* pack : {"data.pack", "textures.pack", "music.pack"})
        EXPECT_TRUE(fs::exists(Path(std::string("tree/data_pc/") + pack))) << pack;
    EXPECT_NE(ReadAll(Path("tree/tmp_pc/cook.log")).find("COOK COMPLETED"), std::string::npos);

    const std::string depfile = ReadAll(Path("cook.d"));
    // rfind(x, 0) == 0 is a prefix test. The depfile must begin with the target and a colon, as a
    // make rule does.
    EXPECT_EQ(depfile.rfind(Path("tree/data_pc/data.pack") + ":", 0), 0u) << depfile;
    EXPECT_NE(depfile.find(Path("tree/data/definitions/crate.aspr")), std::string::npos) << depfile;
    // The trailing space makes this match the scenes folder listed as a path of its own, not only
    // files inside it. A folder listed this way lets a new or removed file trigger a new cook.
    EXPECT_NE(depfile.find(Path("tree/data/scenes") + " "), std::string::npos) << "folders count: " << depfile;
    EXPECT_EQ(depfile.find(Path("tree/data/data.pack")), std::string::npos) << "an output is no input: " << depfile;
}

TEST_F(CookToolTest, RefusesAClassThatWouldLeaveItsFolderAndATreeWithoutData)
{
    fs::create_directories(Path("tree/data"));
    // These are, in order: a class that climbs out of the tree, one with a slash, an empty one,
    // --class with no value, and an unknown option. Each must be refused with exit code 2 before
    // anything is written.
    for (const char* arguments : {"--class ../../x", "--class a/b", "--class ''", "--class", "--unknown"})
    {
        SCommandResult run = Cook(arguments);
        EXPECT_EQ(run.m_ExitCode, 2) << arguments << ": " << run.m_Output;
    }
    // Proves that the climbing class created no folder outside the tree.
    EXPECT_FALSE(fs::exists(Path("x")));
    // With the data folder gone, the arguments are fine but the tree is not, so the command fails
    // with exit code 1 instead of 2.
    fs::remove_all(Path("tree/data"));
    SCommandResult run = Cook("");
    EXPECT_EQ(run.m_ExitCode, 1) << run.m_Output;
    EXPECT_NE(run.m_Output.find("has no data folder"), std::string::npos) << run.m_Output;
}
