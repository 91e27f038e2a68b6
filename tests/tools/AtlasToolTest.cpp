// The atlas command as the build runs it: pages and table written, pages of an older layout removed,
// and a picture it cannot read named and refused.
#include "ToolsTestSupport.h"

#include "resources/Image.h"

#include <fstream>
#include <sstream>

namespace
{
// Each test gets a textures folder for the pictures and the pages, and a definitions folder for
// the table; every run of the command is pointed at both.
class AtlasToolTest : public ToolsFixture
{
protected:
    void SetUp() override
    {
        fs::create_directories(Path("textures"));
        fs::create_directories(Path("definitions"));
    }

    // Writes a width x height RGBA png of one colour under textures/. Because this is a void
    // helper, a failed ASSERT_TRUE here leaves only the helper; the calling test goes on.
    void WritePicture(const std::string& name, unsigned width, unsigned height) const
    {
        Image image;
        ASSERT_TRUE(image.Create(width, height, 4));
        image.Clear(Color(0.2f, 0.4f, 0.6f, 1.0f));
        ASSERT_TRUE(image.Save(Path("textures/" + name + ".png").c_str()));
    }

    SCommandResult Atlas(const std::string& arguments) const
    {
        // The trailing "2>&1" merges the tool's error stream into m_Output, so the tests can
        // search the messages whatever stream they are printed to.
        return RunCommand(std::string(SKEINLY_ATLAS) + " --textures " + Path("textures") + " --definitions " +
                          Path("definitions") + " " + arguments + " 2>&1");
    }
};
} // namespace

TEST_F(AtlasToolTest, WritesEveryPageAndTheTableAndRemovesPagesOfAnOlderLayout)
{
    for (const char* name : {"a", "b", "c", "d", "e"})
        WritePicture(name, 60, 60);
    // Named like a third page of this atlas, but it is no picture at all. Five cells fill only
    // atlas_t and atlas_t_2, so the command must delete this file as left over from a larger
    // layout, without reading it.
    WriteFile("textures/atlas_t_3.png", "a page of a larger layout");

    // 64 texels a cell with the border: four fill a 128 page, the fifth needs a second one.
    SCommandResult run = Atlas("--name atlas_t --max-side 128 --extrude 2 a b c d e");
    ASSERT_EQ(run.m_ExitCode, 0) << run.m_Output;
    // The command prints a summary with the counts of pictures and pages it placed.
    EXPECT_NE(run.m_Output.find("5 pictures on 2 page(s)"), std::string::npos) << run.m_Output;
    Image first, second;
    ASSERT_TRUE(first.Load(Path("textures/atlas_t.png").c_str()));
    ASSERT_TRUE(second.Load(Path("textures/atlas_t_2.png").c_str()));
    EXPECT_EQ(first.GetWidth(), 128u);
    EXPECT_FALSE(fs::exists(Path("textures/atlas_t_3.png")));

    std::ifstream in(Path("definitions/atlas_t.atex"));
    std::stringstream table;
    table << in.rdbuf();
    // Two entries are checked by file name. The atlas="atlas_t_2" entry proves that a picture was
    // placed on the second page.
    for (const char* entry : {"filename=\"a\"", "filename=\"e\"", "atlas=\"atlas_t_2\""})
        EXPECT_NE(table.str().find(entry), std::string::npos) << entry << " in " << table.str();
}

TEST_F(AtlasToolTest, RefusesPicturesItCannotReadAndBadArguments)
{
    WritePicture("good", 16, 16);
    WriteFile("textures/broken.png", "not a picture");
    // Each run must fail with exit code 1 and name the atlas it could not build: once for a name
    // with no file, once for a png that does not load. Neither run may leave a table behind.
    for (const char* names : {"good missing", "good broken"})
    {
        SCommandResult run = Atlas(std::string("--name atlas_bad ") + names);
        EXPECT_EQ(run.m_ExitCode, 1) << names << ": " << run.m_Output;
        EXPECT_NE(run.m_Output.find("cannot go into atlas_bad"), std::string::npos) << run.m_Output;
        EXPECT_FALSE(fs::exists(Path("definitions/atlas_bad.atex"))) << names;
    }
    // Exit code 2 marks arguments the command refuses before reading any picture: no --name, a
    // name with a path part, a --max-side of 10, and an unknown option.
    for (const char* arguments : {"good", "--name ../up good", "--name x --max-side 10 good", "--name x --bogus good"})
    {
        SCommandResult run = Atlas(arguments);
        EXPECT_EQ(run.m_ExitCode, 2) << arguments << ": " << run.m_Output;
    }
}
