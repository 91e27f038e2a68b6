#pragma once
// Whole-file reads and writes for the tools.
#include <string>

namespace ToolFiles
{
// False when the file cannot be read.
bool ReadText(const std::string& path, std::string& text);
// Writes through a temporary file renamed over `path`, creating missing folders, so a failed or
// interrupted build never leaves a half-written output that looks up to date. False with `error` set.
bool WriteReplacing(const std::string& path, const void* data, unsigned size, std::string& error);
}
