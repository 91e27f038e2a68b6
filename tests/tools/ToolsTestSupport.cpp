/*
 * Creates the tool services once for the whole test program, through a gtest global environment
 * set up before the first test and torn down after the last. It also runs shell commands for
 * tests, capturing combined output and exit status.
 */
#include "ToolsTestSupport.h"

#include "tools/common/ToolServices.h"

#include <cstdio>
#include <memory>
#include <sys/wait.h>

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
    // A command that ended on a signal, or whose pipe could not be opened, reports -1.
    result.m_ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
