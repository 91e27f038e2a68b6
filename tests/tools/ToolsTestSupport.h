#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class ToolsFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& relative) const { return (m_Root / relative).string(); }
    void WriteFile(const std::string& relative, const std::string& text) const;

    fs::path m_Root;
};

struct SCommandResult
{
    int m_ExitCode = -1;
    std::string m_Output; // standard output and error together
};
// Runs a shell command line and collects what it prints.
SCommandResult RunCommand(const std::string& command);
