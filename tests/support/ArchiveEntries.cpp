/*
 * Lists all entry names under the archive's root through CFilePackZip, closing it whether or not
 * it opened.
 */
#include "ArchiveEntries.h"

#include "files/FilePackZip.h"

std::vector<std::string> ArchiveEntries(const std::string& path)
{
    CFilePackZip archive;
    std::vector<std::string> entries;
    if (archive.Open(path))
        archive.FindFiles("", "*", entries, true);
    archive.Close();
    return entries;
}
