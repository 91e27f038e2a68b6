#pragma once
#include "files/File.h"

#include <sparsehash/dense_hash_map>

#include <memory>
#include <string>
#include <vector>

// An archive of named files read like a directory: the common part of zip and linked packs. It keeps
// the entries indexed by normalised name (lower case, "\" turned into "/"), a directory tree for
// listing, and the writing side, which collects a written file in memory and hands it to the concrete
// pack when the stream is deleted. Main thread only (readers handed out may move to other threads).
class IFilePack : public IFileOwner
{
public:
    // One file of the pack; concrete packs add their own fields.
    struct SEntry
    {
        virtual ~SEntry() = default;
        std::string m_Name;        // as listed: stored case, "/" separators
        unsigned m_Size = 0;       // bytes after decompression
        unsigned m_StoredSize = 0; // bytes in the archive
        SEntry* m_NextFile = nullptr;
    };

    // A node of the directory tree.
    struct DirDesc
    {
        DirDesc* m_FirstDir = nullptr;
        DirDesc* m_LastDir = nullptr;
        SEntry* m_FirstFile = nullptr;
        SEntry* m_LastFile = nullptr;
        DirDesc* m_NextDir = nullptr;
    };

    IFilePack();
    IFilePack(const IFilePack&) = delete;
    IFilePack& operator=(const IFilePack&) = delete;
    // Writers still open lose their pack: their bytes are dropped (with a log line) when deleted.
    ~IFilePack() override;

    // Creates an empty pack to be written at `path`; complete only after Close.
    virtual bool New(const std::string& path) = 0;
    // False, with a log line, when the file is missing, unreadable or damaged.
    virtual bool Open(const std::string& path) = 0;
    // Finishes writing (if any) and releases the file. False when pending data could not be written.
    virtual bool Close() = 0;
    // A memory writer (flags 0x9) named `name` whose bytes reach the pack when it is deleted.
    // Set FF_Compressed on it to ask for compression. The caller deletes it.
    virtual IFile* CreateFileWriter(const std::string& name, unsigned flags = 0);
    // A memory reader over the entry's bytes, or null. The caller deletes it.
    virtual IFile* CreateFileReader(const std::string& name, unsigned flags = 0) = 0;
    // Appends the listing names of the entries of `directory` (children first when recursive) that
    // match `pattern` ("*" and "*.*" match everything; others are matched against the whole name).
    virtual void FindFiles(const std::string& directory, const std::string& pattern, std::vector<std::string>& out,
                           bool recursive);
    // Stores every file on disk below `sourceDirectory` matching `pattern` (recursively) under
    // prefix + its path relative to `sourceDirectory`. False when some file could not be stored.
    virtual bool PackPath(const std::string& sourceDirectory, const std::string& pattern, const std::string& prefix,
                          bool compress);
    // Stores the whole content of `source` under `name`.
    virtual bool PackFile(IFile* source, const std::string& name, bool compress);

    bool ExistFile(const std::string& name) const;
    const std::string& GetPath() const { return m_Path; }
    unsigned GetNumEntries() const { return unsigned(m_Entries.size()); }

    // Writes every entry below `directory`, under its own name or, with `bareNames`, under its file name
    // only. Names that would leave `directory` ("..", absolute, drive letters) are refused with a log
    // line. False when any entry was refused or could not be written.
    bool Unpack(const std::string& directory, bool bareNames);

    // Rebuilds the directory tree from the entries.
    void OptimizeDirectory();
    // Logs the entry names of `dir` (the root when null) on the general channel.
    void PrintDirectory(const DirDesc* dir = nullptr, bool recursive = true) const;

    // Lower case, "\" turned into "/": the key of every lookup.
    static std::string NormalizeName(const std::string& name);

protected:
    const SEntry* FindEntry(const std::string& name) const;
    // Indexes and takes the entry. A duplicate or unusable name is dropped with a log line.
    bool AddEntry(std::unique_ptr<SEntry> entry);
    void ClearEntries();
    // True (and forgotten) when `file` is a writer this pack handed out and still waits for.
    bool TakeClosedWriter(IFile* file);

    std::string m_Path;

private:
    void LinkIntoDirectory(SEntry* entry);
    DirDesc* GetDirectory(const std::string& key);
    void Collect(const DirDesc* dir, const std::string& pattern, std::vector<std::string>& out, bool recursive) const;

    google::dense_hash_map<std::string, SEntry*> m_Index;
    google::dense_hash_map<std::string, DirDesc*> m_Directories;
    DirDesc* m_Root = nullptr;
    std::vector<std::unique_ptr<SEntry>> m_Entries;
    std::vector<std::unique_ptr<DirDesc>> m_DirStorage;
    std::vector<IFile*> m_OpenWriters;
};
