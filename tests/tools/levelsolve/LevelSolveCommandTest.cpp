// levelsolve through the real game on two tiny levels with known answers. They are built into a private
// data folder (the built data, linked, with the two levels standing in for table levels), and what the
// solver writes is played back by the game's own replay, as a designer would.
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace
{
struct SCommandResult
{
    int m_ExitCode = -1;
    std::string m_Output; // standard output and error together
};

SCommandResult RunCommand(const std::string& command)
{
    SCommandResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[512];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        result.m_Output.append(buffer, got);
    const int status = ::pclose(pipe);
    result.m_ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The table names the fixtures stand in for: the level table knows only its own levels.
constexpr const char* OneThrowLevel = "level_a1_f3";
constexpr const char* NeverLevel = "level_a2_f6";

std::string ReadText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

class LevelSolveCommandTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Folder = new CTempFolder("skeinly_levelsolve");
        const fs::path data = s_Folder->Path("data");
        fs::create_directories(data / "scenes");
        for (const fs::directory_entry& entry : fs::directory_iterator(SKEINLY_DATA_DIR))
            if (entry.path().filename() != "scenes" && entry.path().extension() != ".pack")
                fs::create_directory_symlink(entry.path(), data / entry.path().filename());
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(SKEINLY_DATA_DIR) / "scenes"))
            fs::create_symlink(entry.path(), data / "scenes" / entry.path().filename());
        const std::pair<const char*, const char*> fixtures[] = {{"level_one_throw", OneThrowLevel}, {"level_never", NeverLevel}};
        for (const auto& [source, name] : fixtures)
        {
            const fs::path zip = data / "scenes" / (std::string(name) + ".zip");
            fs::remove(zip);
            const SCommandResult built = RunCommand(std::string(SKEINLY_LEVELBUILD) + " --templates " +
                                                    Quoted(std::string(SKEINLY_DATA_DIR) + "/templates") + " " +
                                                    Quoted(std::string(FIXTURE_DIR) + "/" + source + ".level") + " " +
                                                    Quoted(zip.string()));
            ASSERT_EQ(built.m_ExitCode, 0) << built.m_Output;
        }
        s_Solve = new SCommandResult(RunCommand(Solver("--budget 30 --passes 4 --max-throws 2 --out " + Quoted(s_Folder->Path("out")) +
                                                       " " + OneThrowLevel + " " + NeverLevel + " level_nowhere")));
    }
    static void TearDownTestSuite()
    {
        delete s_Solve;
        delete s_Folder;
    }
    static std::string Solver(const std::string& arguments)
    {
        return std::string(SKEINLY_LEVELSOLVE) + " --data " + Quoted(s_Folder->Path("data")) + " --loose " + arguments;
    }
    // The table row of `level` in the solver's output.
    static std::string Row(const std::string& level)
    {
        std::istringstream lines(s_Solve->m_Output);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(level + " ", 0) == 0)
                return line;
        return "";
    }
    static std::vector<std::string> Words(const std::string& line)
    {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        return words;
    }

    static inline CTempFolder* s_Folder = nullptr;
    static inline SCommandResult* s_Solve = nullptr;
};
}

// The one-throw level is won in one throw, and the solution written plays back as a win in the game,
// also with every pull off as the verifier moves it.
TEST_F(LevelSolveCommandTest, WinsTheOneThrowLevelWithASolutionTheGameReplays)
{
    const std::vector<std::string> row = Words(Row(OneThrowLevel));
    ASSERT_GE(row.size(), 7u) << s_Solve->m_Output;
    EXPECT_EQ(row[1], "won");
    EXPECT_EQ(row[2], "1");
    EXPECT_EQ(row[6], "4/4");
    const std::string path = s_Folder->Path("out") + "/" + OneThrowLevel + "-fewest.solution";
    ASSERT_TRUE(fs::exists(path)) << s_Solve->m_Output;
    EXPECT_NE(ReadText(path).find("settle"), std::string::npos);
    const std::string game = std::string(SKEINLY_EXECUTABLE) + " --data " + Quoted(s_Folder->Path("data")) + " --loose --replay " +
                             Quoted(path);
    for (const char* perturb : {"", " --perturb 0.02,0", " --perturb 0,-0.02"})
    {
        const SCommandResult replay = RunCommand(game + perturb);
        EXPECT_EQ(replay.m_ExitCode, 0) << perturb << "\n" << replay.m_Output;
        EXPECT_NE(replay.m_Output.find(std::string("replay ") + OneThrowLevel + ": won"), std::string::npos) << replay.m_Output;
    }
}

// The level that cannot be won gets no win and no solution file; a name the table lacks is reported,
// and the exit status says that not every level was won.
TEST_F(LevelSolveCommandTest, ReportsNoWinForTheHopelessLevelAndAnUnknownName)
{
    const std::vector<std::string> never = Words(Row(NeverLevel));
    ASSERT_GE(never.size(), 2u) << s_Solve->m_Output;
    EXPECT_EQ(never[1], "nowin");
    EXPECT_FALSE(fs::exists(s_Folder->Path("out") + "/" + NeverLevel + "-fewest.solution"));
    const std::vector<std::string> unknown = Words(Row("level_nowhere"));
    ASSERT_GE(unknown.size(), 2u) << s_Solve->m_Output;
    EXPECT_EQ(unknown[1], "nolevel");
    EXPECT_EQ(s_Solve->m_ExitCode, 3) << s_Solve->m_Output;
}

TEST(LevelSolveArgumentsTest, RefusesBadArguments)
{
    for (const char* arguments : {"", "--budget", "--budget -3 level_a1_f3", "--max-throws many level_a1_f3", "--fast level_a1_f3"})
        EXPECT_EQ(RunCommand(std::string(SKEINLY_LEVELSOLVE) + " " + arguments).m_ExitCode, 2) << arguments;
}
