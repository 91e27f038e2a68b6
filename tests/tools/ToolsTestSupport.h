#pragma once
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class ToolsFixture : public ::testing::Test
{
protected:
    std::string Path(const std::string& relative) const { return m_Folder.Path(relative); }
    void WriteFile(const std::string& relative, const std::string& text) const { m_Folder.Write(relative, text); }

    CTempFolder m_Folder{"skeinly_tools"};
};

struct SCommandResult
{
    int m_ExitCode = -1;
    std::string m_Output; // standard output and error together
};
// Runs a shell command line and collects what it prints.
SCommandResult RunCommand(const std::string& command);
