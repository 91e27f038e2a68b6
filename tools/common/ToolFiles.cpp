/*
 * Reads a whole file as raw bytes, and writes a buffer through the engine's disk writer after
 * creating the missing folders. A write succeeds only when every byte is taken and Commit
 * succeeds, and failures come back as text.
 */
#include "tools/common/ToolFiles.h"

#include "files/FileManager.h"
#include "files/FileWriter.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

bool ToolFiles::ReadText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    // Only a hard stream error fails; an empty file reads as empty text.
    return !in.bad();
}

bool ToolFiles::WriteReplacing(const std::string& path, const void* data, unsigned size, std::string& error)
{
    const fs::path folder = fs::path(path).parent_path();
    std::error_code code;
    if (!folder.empty())
        fs::create_directories(folder, code);
    if (code)
    {
        error = "cannot create the folder " + folder.string() + ": " + code.message();
        return false;
    }
    std::unique_ptr<CFileWriter> writer(CFileManager::OpenDiskWriter(path, false));
    if (!writer)
    {
        error = "cannot write " + path;
        return false;
    }
    const bool written = writer->Serialize(const_cast<void*>(data), size) == size;
    // Commit runs even after a short write, and either failure reports the same error.
    if (!writer->Commit() || !written)
    {
        error = "writing " + path + " failed";
        return false;
    }
    return true;
}
