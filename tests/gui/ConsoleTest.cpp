// The debug console: the view filter, the line limit, expiry one line per second, screenshots, and
// the scene's "Template not found" lines.
#include "GuiTestSupport.h"

#include "gui/Console.h"
#include "scene/World.h"

namespace
{
// Each test gets a fresh console after the GuiFixture setup, and the console is destroyed before
// that fixture's teardown.
class ConsoleTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_Console = std::make_unique<CConsole>();
    }
    void TearDown() override
    {
        m_Console.reset();
        GuiFixture::TearDown();
    }
    std::unique_ptr<CConsole> m_Console;
};

TEST_F(ConsoleTest, HiddenConsoleDropsMessages)
{
    // View filter 4 gates the console. With the filter removed, lines are dropped rather than
    // held, as the count after re-adding it shows.
    GWorld->RemoveViewFilter(4);
    m_Console->AddLine("one");
    m_Console->AddArgsLine("two %d", 2);
    EXPECT_EQ(m_Console->GetNumLines(), 0u);
    GWorld->AddViewFilter(4);
    m_Console->AddArgsLine("two %d", 2);
    // An empty line is not added, so only "two 2" remains.
    m_Console->AddLine("");
    ASSERT_EQ(m_Console->GetNumLines(), 1u);
    EXPECT_EQ(m_Console->GetLine(0), "two 2");
}

TEST_F(ConsoleTest, KeepsTheLast19Lines)
{
    GWorld->AddViewFilter(4);
    for (int i = 0; i < 25; ++i)
        m_Console->AddArgsLine("line %d", i);
    ASSERT_EQ(m_Console->GetNumLines(), CConsole::MaxLines);
    EXPECT_EQ(m_Console->GetLine(0), "line 6");
    EXPECT_EQ(m_Console->GetLine(18), "line 24");
    // A 500-character line is cut to MaxMessage characters.
    m_Console->AddLine(std::string(500, 'x').c_str());
    EXPECT_EQ(m_Console->GetLine(18).size(), CConsole::MaxMessage);
}

TEST_F(ConsoleTest, LinesExpireFiveSecondsAfterTheLastThenOnePerSecond)
{
    GWorld->AddViewFilter(4);
    m_Console->AddLine("a");
    m_Console->AddLine("b");
    m_Console->AddLine("c");
    for (int i = 0; i < 49; ++i)
        m_Console->OnTick(0.1f); // 4.9 s
    EXPECT_EQ(m_Console->GetNumLines(), 3u);
    m_Console->OnTick(0.2f); // 5.1 s
    ASSERT_EQ(m_Console->GetNumLines(), 2u);
    EXPECT_EQ(m_Console->GetLine(0), "b") << "oldest first";
    // The clock reads 5.6 s here: the next line is not due until 6 s. At 6.2 s one more goes, and
    // at 7.21 s the last.
    m_Console->OnTick(0.5f);
    EXPECT_EQ(m_Console->GetNumLines(), 2u);
    m_Console->OnTick(0.6f);
    EXPECT_EQ(m_Console->GetNumLines(), 1u);
    m_Console->OnTick(1.01f);
    EXPECT_EQ(m_Console->GetNumLines(), 0u);
}

TEST_F(ConsoleTest, AutomaticScreenshotsEmptyTheConsole)
{
    GWorld->AddViewFilter(4);
    m_Console->AddLine("a");
    // While screenshots run, the next tick empties the console whatever the lines' age.
    m_Console->SetScreenshotsRunning(true);
    m_Console->OnTick(0.01f);
    EXPECT_EQ(m_Console->GetNumLines(), 0u);
}

TEST_F(ConsoleTest, MissingTemplatesAndStylesArePostedThroughTheSceneSeam)
{
    GWorld->AddViewFilter(4);
    // The failed lookup returns null and posts one line to both the console and the log.
    EXPECT_EQ(GWorld->CreateTemplateInstance("no_such_template", false), nullptr);
    ASSERT_EQ(m_Console->GetNumLines(), 1u);
    EXPECT_EQ(m_Console->GetLine(0), "Template not found: no_such_template");
    EXPECT_TRUE(m_Log.Contains("Template not found: no_such_template")) << "and to the log";
}
} // namespace
