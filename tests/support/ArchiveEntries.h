#pragma once
// What a zip archive holds, for tests that check what a writer (a tool, the world's save) put in one.
#include <string>
#include <vector>

// The entry names of the archive at `path`; none when it cannot be opened.
std::vector<std::string> ArchiveEntries(const std::string& path);
