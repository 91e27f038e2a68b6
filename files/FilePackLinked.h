#pragma once
#include "files/FilePack.h"

#include <memory>
#include <vector>

class CMappedFileReader;

// The engine's own pack: a directory followed by the files' bytes, memory-mapped when read. Entries
// are stored raw or as LZ4 blocks; entry names are scrambled with the built-in pack key.
//
// Layout (little-endian): u32 count; count x {u16 name length L, L scrambled name bytes, u32 size,
// u32 stored size (0 = stored raw), u32 offset from the end of the directory}; then the bytes.
//
// Reading: Open, then readers. Raw entries are served from the mapping without a copy; the mapping
// stays alive while any such reader exists, so readers may outlive the pack. Readers may be used on
// other threads. Building: New, writers (FF_Compressed asks for LZ4), Close writes the whole file.
class CFilePackLinked : public IFilePack
{
public:
    CFilePackLinked();
    // Closes, which writes a pack being built.
    ~CFilePackLinked() override;

    // Starts building a pack at `path`; nothing is written before Close.
    bool New(const std::string& path) override;
    // Maps the file and reads its directory. A missing, truncated or damaged file fails with a log line.
    bool Open(const std::string& path) override;
    // With entries waiting: writes the pack (through a temporary file, so an old pack at the path is
    // replaced only by a complete new one) and returns whether that worked. Then releases the file.
    bool Close() override;
    // Null (with a log line) unless the pack is being built.
    IFile* CreateFileWriter(const std::string& name, unsigned flags = 0) override;
    IFile* CreateFileReader(const std::string& name, unsigned flags = 0) override;
    // Takes a closed writer's bytes into the waiting list (a later write of the same name wins).
    void OnCloseFile(IFile* file) override;

    // Position of the first entry byte in the file (after the directory).
    unsigned GetDataStart() const { return m_DataStart; }

private:
    struct SLinkedEntry : SEntry
    {
        unsigned m_Offset = 0;
    };
    struct SWaitingEntry
    {
        std::string m_Name;
        unsigned m_Size = 0;
        unsigned m_StoredSize = 0;
        std::unique_ptr<unsigned char[]> m_Bytes; // stored size bytes, or size when stored raw
    };

    bool ReadDirectory(const unsigned char* data, uint64_t size);
    bool WriteWaiting();

    std::unique_ptr<CMappedFileReader> m_Reader;
    unsigned m_DataStart = 0;
    bool m_Building = false;
    std::vector<SWaitingEntry> m_Waiting;
};
