#include "ToolsTestSupport.h"

#include "tools/common/ToolServices.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
class CToolsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_Services = std::make_unique<CToolServices>(); }
    void TearDown() override { m_Services.reset(); }

private:
    std::unique_ptr<CToolServices> m_Services;
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new CToolsEnvironment);
} // namespace

void ToolsFixture::SetUp()
{
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    m_Root = fs::path(testing::TempDir()) / ("skeinly_tools_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(m_Root);
    fs::create_directories(m_Root);
}

void ToolsFixture::TearDown()
{
    fs::remove_all(m_Root);
}

void ToolsFixture::WriteFile(const std::string& relative, const std::string& text) const
{
    fs::create_directories((m_Root / relative).parent_path());
    std::ofstream out(m_Root / relative, std::ios::binary | std::ios::trunc);
    out << text;
}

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
