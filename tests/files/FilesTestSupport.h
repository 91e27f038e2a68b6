#pragma once
// Shared by the file tests: a fixture with a private folder per test and the log recorded, and makers of
// test bytes. The binary's environment starts the core services the file layer uses (names, log,
// platform IO).
#include "files/File.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace FilesTest
{
namespace fs = std::filesystem;

// A private, empty folder per test, which is also the working directory and the per-user data home.
class FilesFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& relative) const { return m_Folder.Path(relative); }

    void WriteDisk(const std::string& path, const std::string& bytes) const { m_Folder.Write(path, bytes); }
    std::string ReadDisk(const std::string& path) const { return m_Folder.Read(path); }
    // The whole stream from its start; the stream is deleted.
    static std::string ReadAndDelete(IFile* file);
    static void WriteAndDelete(IFile* file, const std::string& bytes, bool compress = false);

    CTempFolder m_Folder{"vesk_files"};
    CLogCapture m_Log;

private:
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
