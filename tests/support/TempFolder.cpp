/*
 * Creates a uniquely named folder under the system temp folder with mkdtemp. It writes and reads
 * files below that folder and can make it the working directory. The destructor first restores any
 * saved working directory, then removes the folder and everything in it, ignoring errors.
 */
#include "TempFolder.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <vector>

namespace fs = std::filesystem;

CTempFolder::CTempFolder(const std::string& prefix)
{
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp rewrites the six X's in place, so it needs a writable, null-terminated copy of the
    // pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data()))
        throw std::runtime_error("cannot make a folder like " + pattern + ": " + std::strerror(errno));
    m_Root = name.data();
}

CTempFolder::~CTempFolder()
{
    std::error_code ignored;
    if (!m_SavedWorkingDirectory.empty())
        fs::current_path(m_SavedWorkingDirectory, ignored);
    // The working directory is restored first, so the process is never left inside a directory
    // that no longer exists.
    fs::remove_all(m_Root, ignored);
}

std::string CTempFolder::Path(const std::string& relative) const
{
    return (m_Root / relative).string();
}

void CTempFolder::Write(const std::string& relative, const std::string& bytes) const
{
    const fs::path path = m_Root / relative;
    fs::create_directories(path.parent_path());
    // The file is opened in binary mode and truncated, so it ends up holding exactly bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string CTempFolder::Read(const std::string& relative) const
{
    std::ifstream in(m_Root / relative, std::ios::binary);
    std::stringstream bytes;
    // A file that cannot be opened copies nothing, and the result is an empty string.
    bytes << in.rdbuf();
    return bytes.str();
}

void CTempFolder::MakeWorkingDirectory()
{
    // Only the first call saves the directory, so repeated calls still restore the one that was
    // current before the first call.
    if (m_SavedWorkingDirectory.empty())
        m_SavedWorkingDirectory = fs::current_path();
    fs::current_path(m_Root);
}
