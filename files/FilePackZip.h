#pragma once
#include "files/FilePack.h"

#include <memory>
#include <vector>

struct zip;

// A pack over a standard zip archive, read and written through libzip. Members are read whole into
// memory when a reader is created, so readers stay valid after the pack closes. Written members are
// visible (readable, listed) at once and reach the file when the pack is closed.
class CFilePackZip : public IFilePack
{
public:
    CFilePackZip();
    ~CFilePackZip() override;

    // A new archive at `path`. An existing file there is replaced only when Close writes the new one.
    bool New(const std::string& path) override;
    // Opens an existing archive read-write and indexes its members (folder records are skipped).
    bool Open(const std::string& path) override;
    // Writes pending changes. False, with a log line, when libzip could not write them.
    bool Close() override;
    IFile* CreateFileReader(const std::string& name, unsigned flags = 0) override;
    // Stores a closed writer's bytes: replaces the member of the same name or adds a new one.
    void OnCloseFile(IFile* file) override;

    bool IsOpen() const { return m_Archive != nullptr; }
    bool IsCreatedForWriting() const { return m_CreatedForWriting; }

private:
    struct SZipEntry : SEntry
    {
        std::string m_ArchiveName; // the member's own name
        uint64_t m_Index = 0;
        const unsigned char* m_Pending = nullptr; // written since opening, not yet in the file
    };

    // The member name as listed: a leading "\" dropped, "\" turned into "/".
    static std::string ListingName(const std::string& archiveName);
    SZipEntry* FindZipEntry(const std::string& name);

    zip* m_Archive = nullptr;
    bool m_CreatedForWriting = false;
    // Bytes handed to libzip; it reads them when the archive is closed.
    std::vector<std::unique_ptr<unsigned char[]>> m_PendingBuffers;
};
