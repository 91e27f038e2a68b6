#pragma once
#include "platform/PlatformIO.h"
#include "core/Log.h"
#include "core/Name.h"
#include "files/File.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace FilesTest
{
namespace fs = std::filesystem;

// The log, recording its lines instead of printing them.
class CRecordingLog : public CDebuggerOutput
{
public:
    void Write(ELogName, const char* text) override { m_Lines.push_back(text); }
    bool Contains(const std::string& part) const
    {
        for (const auto& line : m_Lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> m_Lines;
};

// The services the file layer uses (names, log, platform IO) and a private, empty folder per test,
// which is also the working directory and the per-user data home.
class FilesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedNames = GNames;
        m_SavedLog = GLog;
        m_SavedIO = GIO;
        GNames = &m_Names;
        GLog = &m_Log;
        GIO = &m_IO;
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        m_Root = fs::path(testing::TempDir()) / ("vesk_files_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(m_Root);
        fs::create_directories(m_Root);
        m_SavedCwd = fs::current_path();
        fs::current_path(m_Root);
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        m_HadDataHome = dataHome != nullptr;
        if (dataHome)
            m_SavedDataHome = dataHome;
        ::setenv("XDG_DATA_HOME", Path("home").c_str(), 1);
        m_OpenedFilesAtStart = IFile::s_OpenedFiles;
    }

    void TearDown() override
    {
        EXPECT_EQ(IFile::s_OpenedFiles, m_OpenedFilesAtStart) << "every stream handed out was deleted";
        if (m_HadDataHome)
            ::setenv("XDG_DATA_HOME", m_SavedDataHome.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        fs::current_path(m_SavedCwd);
        fs::remove_all(m_Root);
        GNames = m_SavedNames;
        GLog = m_SavedLog;
        GIO = m_SavedIO;
    }

    std::string Path(const std::string& relative) const { return (m_Root / relative).string(); }

    static void WriteDisk(const std::string& path, const std::string& bytes)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    static std::string ReadDisk(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The whole stream from its start; the stream is deleted.
    static std::string ReadAndDelete(IFile* file)
    {
        if (!file)
            return "<null>";
        std::string bytes(file->GetSize(), '\0');
        file->SetPointer(0);
        unsigned got = bytes.empty() ? 0 : file->Serialize(bytes.data(), unsigned(bytes.size()));
        bytes.resize(got);
        delete file;
        return bytes;
    }
    static void WriteAndDelete(IFile* file, const std::string& bytes, bool compress = false)
    {
        ASSERT_NE(file, nullptr);
        if (!bytes.empty())
            file->Serialize(const_cast<char*>(bytes.data()), unsigned(bytes.size()));
        if (compress)
            file->SetFlags(file->GetFlags() | IFile::FF_Compressed);
        delete file;
    }

    CNamesMap m_Names;
    CRecordingLog m_Log;
    CPlatformIO m_IO;
    fs::path m_Root;

private:
    CNamesMap* m_SavedNames = nullptr;
    CDebuggerOutput* m_SavedLog = nullptr;
    CPlatformIO* m_SavedIO = nullptr;
    fs::path m_SavedCwd;
    std::string m_SavedDataHome;
    bool m_HadDataHome = false;
    int m_OpenedFilesAtStart = 0;
};

// Text that compresses somewhat: words from a small vocabulary, picked by a fixed generator.
inline std::string CompressibleText(unsigned size, unsigned seed)
{
    static const char* words[] = {"web ", "acorn ", "strand ", "hedgehog ", "berry ", "sling ", "owl ", "0x3F7 ",
                                  "pinecone ", "knot "};
    std::string text;
    uint32_t state = seed * 2654435761u + 1;
    while (text.size() < size)
    {
        state = state * 1664525u + 1013904223u;
        text += words[(state >> 16) % 10];
        if ((state >> 8) % 7 == 0)
            text += char('A' + (state >> 24) % 26);
    }
    text.resize(size);
    return text;
}

// Bytes LZ4 cannot shrink.
inline std::string NoiseBytes(unsigned size, unsigned seed)
{
    std::string bytes(size, '\0');
    uint32_t state = seed | 1;
    for (auto& b : bytes)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = char(state & 0xFF);
    }
    return bytes;
}
}
