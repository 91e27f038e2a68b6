/*
 * Holds a pack's entries in three forms. m_Entries owns them in insertion order, m_Index maps each
 * normalised name to its entry, and a DirDesc tree, built by OptimizeDirectory, chains folders and
 * files for listing. Until OptimizeDirectory has run once, m_Root is null and FindFiles returns
 * nothing; after that, entries added with AddEntry are linked as they arrive. Writers are memory
 * streams tracked in m_OpenWriters until TakeClosedWriter claims them.
 */
#include "files/FilePack.h"

#include "core/Check.h"
#include "core/STLString.h"
#include "files/FileManager.h"
#include "files/FileWriter.h"
#include "files/MemoryWriter.h"

#include <algorithm>

namespace
{
// The empty key of the name tables: a name equal to it cannot be indexed.
const char kEmptyKey[] = ":";

// "tex/ui/a.png" gives "tex/ui", and "a.png" gives "", the root's key.
std::string DirectoryOf(const std::string& key)
{
    size_t slash = key.rfind('/');
    return slash == std::string::npos ? std::string() : key.substr(0, slash);
}
}

// dense_hash_map needs its empty key before any insert or lookup.
IFilePack::IFilePack()
{
    m_Index.set_empty_key(kEmptyKey);
    m_Directories.set_empty_key(kEmptyKey);
}

IFilePack::~IFilePack()
{
    // Detached writers no longer reach this pack when deleted later.
    for (IFile* writer : m_OpenWriters)
        writer->SetOwner(nullptr);
    if (!m_OpenWriters.empty())
        VeskLog(LOG_General, "Pack '%s' destroyed with %zu writers open: their data are dropped", m_Path.c_str(),
                m_OpenWriters.size());
}

// "Tex\UI\Button.PNG" becomes "tex/ui/button.png", so names differing only in case or separator
// share one key.
std::string IFilePack::NormalizeName(const std::string& name)
{
    std::string key = STLString::lowercase(name);
    std::replace(key.begin(), key.end(), '\\', '/');
    return key;
}

// ---------------------------------------------------------------------------------------------------
// Entries and the directory tree

const IFilePack::SEntry* IFilePack::FindEntry(const std::string& name) const
{
    std::string key = NormalizeName(name);
    // The empty key itself may not be looked up, so ":" is reported as not found.
    if (key == kEmptyKey)
        return nullptr;
    auto it = m_Index.find(key);
    return it == m_Index.end() ? nullptr : it->second;
}

bool IFilePack::ExistFile(const std::string& name) const
{
    return FindEntry(name) != nullptr;
}

bool IFilePack::AddEntry(std::unique_ptr<SEntry> entry)
{
    std::string key = NormalizeName(entry->m_Name);
    // ":" is the tables' empty key, as a name or as a top-level directory.
    bool usable = !key.empty() && key != kEmptyKey && key.rfind(":/", 0) != 0 && key.back() != '/';
    VESK_CHECK_V(usable, false, "Pack '%s': entry name '%s' is not usable, skipped", m_Path.c_str(),
                 entry->m_Name.c_str());
    VESK_CHECK_V(m_Index.find(key) == m_Index.end(), false,
                 "Pack '%s': entry '%s' appears twice, the first one is kept", m_Path.c_str(), entry->m_Name.c_str());
    SEntry* raw = entry.get();
    m_Entries.push_back(std::move(entry));
    m_Index[key] = raw;
    if (m_Root)
        LinkIntoDirectory(raw);
    return true;
}

void IFilePack::ClearEntries()
{
    m_Index.clear();
    m_Directories.clear();
    m_DirStorage.clear();
    m_Entries.clear();
    m_Root = nullptr;
}

// Finds or creates the node for a folder key, creating missing ancestors. On an empty table, "a/b"
// creates "a/b", then "a", then the root "". Each node is stored before its parent is sought, and
// children are appended, so folders list in creation order.
IFilePack::DirDesc* IFilePack::GetDirectory(const std::string& key)
{
    auto it = m_Directories.find(key);
    if (it != m_Directories.end())
        return it->second;
    m_DirStorage.push_back(std::make_unique<DirDesc>());
    DirDesc* dir = m_DirStorage.back().get();
    m_Directories[key] = dir;
    // Top-level directories hang from the root, the node of the empty directory.
    DirDesc* parent = key.empty() ? nullptr : GetDirectory(DirectoryOf(key));
    if (parent)
    {
        if (parent->m_LastDir)
            parent->m_LastDir->m_NextDir = dir;
        else
            parent->m_FirstDir = dir;
        parent->m_LastDir = dir;
    }
    return dir;
}

void IFilePack::LinkIntoDirectory(SEntry* entry)
{
    DirDesc* dir = GetDirectory(DirectoryOf(NormalizeName(entry->m_Name)));
    // The entry may still point into an earlier tree, so its link is reset before it becomes the
    // tail.
    entry->m_NextFile = nullptr;
    if (dir->m_LastFile)
        dir->m_LastFile->m_NextFile = entry;
    else
        dir->m_FirstFile = entry;
    dir->m_LastFile = entry;
}

void IFilePack::OptimizeDirectory()
{
    m_Directories.clear();
    m_DirStorage.clear();
    m_Root = GetDirectory(std::string());
    // Entry order, not hash order, so listings are stable.
    for (auto& entry : m_Entries)
        LinkIntoDirectory(entry.get());
}

// Subfolders come before the folder's own files. The pattern is matched against the full stored
// name, directory and case included, without the lowering the disk listing applies.
void IFilePack::Collect(const DirDesc* dir, const std::string& pattern, std::vector<std::string>& out,
                        bool recursive) const
{
    if (recursive)
        for (const DirDesc* child = dir->m_FirstDir; child; child = child->m_NextDir)
            Collect(child, pattern, out, recursive);
    for (const SEntry* file = dir->m_FirstFile; file; file = file->m_NextFile)
        if (pattern.empty() || STLString::match_wildcard(pattern, file->m_Name))
            out.push_back(file->m_Name);
}

void IFilePack::FindFiles(const std::string& directory, const std::string& pattern, std::vector<std::string>& out,
                          bool recursive)
{
    if (!m_Root)
        return;
    std::string match = (pattern == "*" || pattern == "*.*") ? std::string() : pattern;
    std::string key = NormalizeName(directory);
    // "Tex/UI//" is trimmed to "tex/ui"; an empty directory names the root.
    while (!key.empty() && key.back() == '/')
        key.pop_back();
    if (key == kEmptyKey)
        return;
    auto it = m_Directories.find(key);
    if (it == m_Directories.end())
        return;
    Collect(it->second, match, out, recursive);
}

void IFilePack::PrintDirectory(const DirDesc* dir, bool recursive) const
{
    if (!dir)
        dir = m_Root;
    if (!dir)
        return;
    if (recursive)
        for (const DirDesc* child = dir->m_FirstDir; child; child = child->m_NextDir)
            PrintDirectory(child, recursive);
    for (const SEntry* file = dir->m_FirstFile; file; file = file->m_NextFile)
        VeskLog(LOG_General, "%s", file->m_Name.c_str());
}

// ---------------------------------------------------------------------------------------------------
// Writing

IFile* IFilePack::CreateFileWriter(const std::string& name, unsigned)
{
    auto* writer = new CMemoryWriter;
    writer->SetPath(name);
    writer->SetOwner(this);
    m_OpenWriters.push_back(writer);
    return writer;
}

bool IFilePack::TakeClosedWriter(IFile* file)
{
    auto it = std::find(m_OpenWriters.begin(), m_OpenWriters.end(), file);
    if (it == m_OpenWriters.end())
        return false;
    m_OpenWriters.erase(it);
    // A listed stream is forgotten even when it is no writer, so a second call returns false.
    return file->IsWriter();
}

// Uses the source's memory when GetData provides it; otherwise reads everything from position 0
// and refuses a short read. The result compares the writer's size before deletion, which is when
// its bytes reach the pack. The source stays with the caller.
bool IFilePack::PackFile(IFile* source, const std::string& name, bool compress)
{
    if (!source || !source->IsReader())
        return false;
    unsigned size = source->GetSize();
    std::vector<unsigned char> copy;
    const void* bytes = source->GetData();
    if (!bytes && size)
    {
        copy.resize(size);
        source->SetPointer(0);
        VESK_CHECK_V(source->Serialize(copy.data(), size) == size, false,
                     "Pack '%s': '%s' could not be read completely, not stored", m_Path.c_str(),
                     source->GetPath().c_str());
        bytes = copy.data();
    }
    IFile* writer = CreateFileWriter(name);
    if (!writer)
        return false;
    if (size)
        writer->Serialize(const_cast<void*>(bytes), size);
    if (compress)
        writer->SetFlags(writer->GetFlags() | IFile::FF_Compressed);
    bool complete = writer->GetSize() == size;
    delete writer;
    return complete;
}

bool IFilePack::PackPath(const std::string& sourceDirectory, const std::string& pattern, const std::string& prefix,
                         bool compress)
{
    // The disk itself, whatever packs the file manager has registered.
    std::vector<std::string> files;
    CFileManager::FindFilesOnDisk(sourceDirectory, pattern, files, true);
    // "art" and "art/" both skip four characters, so with prefix "data/", "art/tex/a.png" is
    // stored as "data/tex/a.png".
    size_t skip = sourceDirectory.size();
    if (skip && !STLString::is_path_separator(sourceDirectory.back()))
        ++skip;
    bool ok = true;
    for (const std::string& path : files)
    {
        IFile* source = CFileManager::OpenDiskReader(path);
        if (!source)
        {
            VeskLog(LOG_General, "Pack '%s': cannot read '%s'", m_Path.c_str(), path.c_str());
            ok = false;
            continue;
        }
        // PackFile is evaluated first so that one failure does not stop the remaining files.
        ok = PackFile(source, prefix + path.substr(std::min(skip, path.size())), compress) && ok;
        delete source;
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------------
// Unpacking

bool IFilePack::Unpack(const std::string& directory, bool bareNames)
{
    bool ok = true;
    std::string base = directory;
    if (!base.empty() && !STLString::is_path_separator(base.back()))
        base += '/';
    for (const auto& entry : m_Entries)
    {
        // With bareNames, "tex/a.png" and "ui/a.png" both target base + "a.png".
        std::string name = bareNames ? STLString::filename_part(entry->m_Name) : entry->m_Name;
        bool usable = !name.empty() && name != "." && name != ".." && !STLString::is_path_separator(name.back());
        if (!usable || !CFileManager::IsSafeRelativePath(name))
        {
            VeskLog(LOG_General, "Pack '%s': entry '%s' would be written outside '%s', refused", m_Path.c_str(),
                    entry->m_Name.c_str(), directory.c_str());
            ok = false;
            continue;
        }
        IFile* reader = CreateFileReader(entry->m_Name);
        if (!reader)
        {
            ok = false;
            continue;
        }
        std::string target = base + name;
        CFileWriter* writer = CFileManager::OpenDiskWriter(target, false);
        bool written = false;
        if (writer)
        {
            unsigned size = reader->GetSize();
            const void* bytes = reader->GetData();
            written = size == 0 || writer->Serialize(const_cast<void*>(bytes), size) == size;
            // Commit runs even after a failed write, because it comes before `&&`.
            written = writer->Commit() && written;
            delete writer;
        }
        delete reader;
        if (!written)
        {
            VeskLog(LOG_General, "Pack '%s': cannot write '%s'", m_Path.c_str(), target.c_str());
            ok = false;
        }
    }
    return ok;
}
