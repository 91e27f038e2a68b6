/*
 * Reads and builds the engine's linked pack. Open maps the file, and ReadDirectory parses every
 * record with CCursor and checks it against the file before any entry is added. CreateFileReader
 * then serves raw entries straight from the mapping and decompresses LZ4 entries into a buffer of
 * their own. Building runs New, then CreateFileWriter, then OnCloseFile, which compresses or
 * copies each closed writer's bytes into m_Waiting. Close ends the build: WriteWaiting lays out
 * the directory and the data and writes them through a committing disk writer. Both modes share
 * m_Path and the entry table, and Close resets both.
 */
#include "files/FilePackLinked.h"

#include "core/Check.h"
#include "core/STLString.h"
#include "files/BuiltInKeys.h"
#include "files/FileManager.h"
#include "files/FileWriter.h"
#include "files/MappedFileReader.h"
#include "files/MemoryReader.h"
#include "files/MemoryWriter.h"

#include <lz4.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
// name length + size + stored size + offset, for an empty name
constexpr uint64_t kMinRecordSize = 2 + 4 + 4 + 4;
// An LZ4 block expands at most about 255 times; a larger claimed size is a damaged directory.
constexpr uint64_t kMaxLz4Ratio = 256;

// A raw entry served straight from the mapping; holding the mapping keeps the bytes valid even if
// the pack is closed first.
class CMappedEntryReader : public CMemoryReader
{
public:
    CMappedEntryReader(const unsigned char* data, unsigned size, std::shared_ptr<const CPlatformFileMapping> mapping)
        : CMemoryReader(data, size, false), m_Mapping(std::move(mapping))
    {
    }

private:
    std::shared_ptr<const CPlatformFileMapping> m_Mapping;
};

// Bounds-checked little-endian reads over the mapped directory.
class CCursor
{
public:
    CCursor(const unsigned char* data, uint64_t size) : m_Data(data), m_Size(size) {}

    // Written as a subtraction so a huge count cannot overflow. m_Position never passes m_Size,
    // because every read calls Has first and advances only when it succeeds.
    bool Has(uint64_t count) const { return count <= m_Size - m_Position; }
    bool Read16(unsigned& value)
    {
        if (!Has(2))
            return false;
        // Low byte first: the bytes 0x34 0x12 read as 0x1234, matching what Put16 writes.
        value = unsigned(m_Data[m_Position]) | unsigned(m_Data[m_Position + 1]) << 8;
        m_Position += 2;
        return true;
    }
    bool Read32(unsigned& value)
    {
        if (!Has(4))
            return false;
        value = unsigned(m_Data[m_Position]) | unsigned(m_Data[m_Position + 1]) << 8 |
                unsigned(m_Data[m_Position + 2]) << 16 | unsigned(m_Data[m_Position + 3]) << 24;
        m_Position += 4;
        return true;
    }
    bool ReadText(unsigned length, std::string& text)
    {
        if (!Has(length))
            return false;
        text.assign(reinterpret_cast<const char*>(m_Data + m_Position), length);
        m_Position += length;
        return true;
    }
    uint64_t GetPosition() const { return m_Position; }

private:
    const unsigned char* m_Data;
    uint64_t m_Size;
    uint64_t m_Position = 0;
};

// Writes the low byte first, the mirror of CCursor::Read16, so a directory written here reads back
// unchanged.
void Put16(std::vector<unsigned char>& out, unsigned value)
{
    out.push_back((unsigned char)(value & 0xFF));
    out.push_back((unsigned char)((value >> 8) & 0xFF));
}

void Put32(std::vector<unsigned char>& out, unsigned value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back((unsigned char)((value >> shift) & 0xFF));
}
}

CFilePackLinked::CFilePackLinked() = default;

CFilePackLinked::~CFilePackLinked()
{
    Close();
}

// ---------------------------------------------------------------------------------------------------
// Reading

bool CFilePackLinked::Open(const std::string& path)
{
    // Finishes any earlier pack first, and writes it if it was being built, before this one takes
    // over m_Path and the entry table.
    Close();
    // The path keeps its case: lower-casing it would name another file on this platform.
    m_Path = path;
    auto reader = std::make_unique<CMappedFileReader>();
    reader->SetFlags(reader->GetFlags() | IFile::FF_MappedPack);
    VESK_CHECK_V(reader->Open(path), false, "Pack '%s' cannot be opened or mapped", path.c_str());
    const auto* data = static_cast<const unsigned char*>(reader->GetData());
    // On failure the local reader is destroyed at the end of scope, which releases the mapping.
    // m_Reader stays null, so CreateFileReader returns null until a later Open succeeds.
    if (!ReadDirectory(data, reader->GetSize()))
    {
        ClearEntries();
        m_DataStart = 0;
        return false;
    }
    m_Reader = std::move(reader);
    // Runs only after ReadDirectory has added every entry.
    OptimizeDirectory();
    return true;
}

bool CFilePackLinked::ReadDirectory(const unsigned char* data, uint64_t size)
{
    CCursor cursor(data, size);
    unsigned count = 0;
    VESK_CHECK_V(cursor.Read32(count), false, "Pack '%s' is damaged: %llu bytes, too short for a directory",
                 m_Path.c_str(), (unsigned long long)size);
    // Each record takes at least kMinRecordSize (14) bytes. A 60-byte file leaves 56 bytes after
    // the count, so it can hold at most 4 entries; a count of 5 fails here, before any memory is
    // reserved for it.
    VESK_CHECK_V(uint64_t(count) * kMinRecordSize <= size - 4, false,
                 "Pack '%s' is damaged: %u entries cannot fit in %llu bytes", m_Path.c_str(), count,
                 (unsigned long long)size);
    // Records are gathered locally and added only after all of them pass. A failure part way
    // through therefore leaves the pack's table with no entry from this file.
    std::vector<std::unique_ptr<SLinkedEntry>> entries;
    entries.reserve(count);
    for (unsigned i = 0; i < count; ++i)
    {
        unsigned length = 0;
        std::string scrambled;
        auto entry = std::make_unique<SLinkedEntry>();
        bool complete = cursor.Read16(length) && cursor.ReadText(length, scrambled) && cursor.Read32(entry->m_Size) &&
                        cursor.Read32(entry->m_StoredSize) && cursor.Read32(entry->m_Offset);
        VESK_CHECK_V(complete, false, "Pack '%s' is damaged: directory record %u runs past the end of the file",
                     m_Path.c_str(), i);
        // Names are stored scrambled and are unscrambled with the same key WriteWaiting uses.
        // Backslashes become '/' so lookups see one separator.
        entry->m_Name = STLString::XOR(scrambled, BuiltInKeys::PackKey);
        std::replace(entry->m_Name.begin(), entry->m_Name.end(), '\\', '/');
        entries.push_back(std::move(entry));
    }
    // Entry offsets are counted from here, the first byte after the directory.
    m_DataStart = unsigned(cursor.GetPosition());
    uint64_t dataSize = size - m_DataStart;
    // Every entry is checked against the file before any is handed out, so reads never leave the mapping.
    for (const auto& entry : entries)
    {
        // A stored size of 0 marks a raw entry, whose bytes on disk are m_Size long.
        bool compressed = entry->m_StoredSize != 0;
        uint64_t stored = compressed ? entry->m_StoredSize : entry->m_Size;
        VESK_CHECK_V(uint64_t(entry->m_Offset) + stored <= dataSize, false,
                     "Pack '%s' is damaged: entry '%s' (%llu bytes at %u) runs past the end of the file",
                     m_Path.c_str(), entry->m_Name.c_str(), (unsigned long long)stored, entry->m_Offset);
        // An LZ4 entry is rejected if either size exceeds what LZ4 accepts, or if it claims more
        // than 256 times its stored bytes. For example, 10 stored bytes claiming 3000 fails,
        // because 3000 > 2560.
        if (compressed && (entry->m_StoredSize > unsigned(LZ4_MAX_INPUT_SIZE) || entry->m_Size > unsigned(LZ4_MAX_INPUT_SIZE) ||
                           uint64_t(entry->m_Size) > stored * kMaxLz4Ratio))
        {
            VeskLog(LOG_General, "Pack '%s' is damaged: entry '%s' claims %u bytes from %u compressed",
                    m_Path.c_str(), entry->m_Name.c_str(), entry->m_Size, entry->m_StoredSize);
            return false;
        }
    }
    for (auto& entry : entries)
        AddEntry(std::move(entry));
    return true;
}

IFile* CFilePackLinked::CreateFileReader(const std::string& name, unsigned)
{
    const auto* entry = static_cast<const SLinkedEntry*>(FindEntry(name));
    if (!entry || !m_Reader)
        return nullptr;
    // The offset check in ReadDirectory keeps this pointer and the entry's stored bytes inside the
    // mapping.
    const auto* bytes = static_cast<const unsigned char*>(m_Reader->GetData()) + m_DataStart + entry->m_Offset;
    IFile* reader = nullptr;
    if (entry->m_StoredSize == 0)
        reader = new CMappedEntryReader(bytes, entry->m_Size, m_Reader->GetMapping());
    else
    {
        // One spare byte so a (damaged) entry of size 0 still gets a buffer.
        auto* buffer = new (std::nothrow) unsigned char[size_t(entry->m_Size) + 1];
        // LZ4_decompress_safe returns the number of bytes it produced, or a negative value for a
        // malformed block, and writes no more than m_Size. Any result other than exactly m_Size
        // counts as damage, and so does a failed allocation (-1).
        int got = buffer ? LZ4_decompress_safe(reinterpret_cast<const char*>(bytes), reinterpret_cast<char*>(buffer),
                                               int(entry->m_StoredSize), int(entry->m_Size))
                         : -1;
        if (got != int(entry->m_Size))
        {
            VeskLog(LOG_General, "Pack '%s' is damaged: entry '%s' does not decompress to %u bytes",
                    m_Path.c_str(), entry->m_Name.c_str(), entry->m_Size);
            delete[] buffer;
            return nullptr;
        }
        // The reader receives the decompressed buffer with true, so the buffer's lifetime is tied
        // to the reader.
        reader = new CMemoryReader(buffer, entry->m_Size, true);
    }
    reader->SetPath(name);
    return reader;
}

// ---------------------------------------------------------------------------------------------------
// Building

bool CFilePackLinked::New(const std::string& path)
{
    // Nothing is written to disk here. The file is created only when Close finds entries waiting.
    Close();
    m_Path = path;
    m_Waiting.clear();
    m_Building = true;
    return true;
}

IFile* CFilePackLinked::CreateFileWriter(const std::string& name, unsigned flags)
{
    // Writing into an opened pack would replace it with only the new entries at Close.
    VESK_CHECK_V(m_Building, nullptr, "Pack '%s' is not being built: '%s' cannot be written", m_Path.c_str(),
                 name.c_str());
    return IFilePack::CreateFileWriter(name, flags);
}

void CFilePackLinked::OnCloseFile(IFile* file)
{
    // Files that TakeClosedWriter does not accept are ignored here.
    if (!TakeClosedWriter(file))
        return;
    const std::string& name = file->GetPath();
    VESK_CHECK(m_Building, "Pack '%s' is closed: '%s' is not stored", m_Path.c_str(), name.c_str());
    // The name must fit the directory's 16-bit length field, and it must not be empty.
    VESK_CHECK(!name.empty() && name.size() <= 0xFFFF, "Pack '%s': entry name of %zu bytes cannot be stored",
               m_Path.c_str(), name.size());
    SWaitingEntry entry;
    entry.m_Name = name;
    entry.m_Size = file->GetSize();
    const char* data = static_cast<const char*>(file->GetData());
    // Empty entries, and those LZ4 cannot shrink, are stored raw: smaller, and served without a copy.
    if (file->IsCompressed() && entry.m_Size > 0 && entry.m_Size <= unsigned(LZ4_MAX_INPUT_SIZE))
    {
        // LZ4_compressBound gives the worst-case output size, so compression cannot run out of
        // room. A result that is not smaller, such as 1000 bytes packing to 1010, is dropped and
        // the entry is stored raw.
        int bound = LZ4_compressBound(int(entry.m_Size));
        std::unique_ptr<unsigned char[]> packed(new (std::nothrow) unsigned char[size_t(bound)]);
        int length = packed ? LZ4_compress_default(data, reinterpret_cast<char*>(packed.get()), int(entry.m_Size), bound) : 0;
        if (length > 0 && unsigned(length) < entry.m_Size)
        {
            entry.m_StoredSize = unsigned(length);
            entry.m_Bytes = std::move(packed);
        }
    }
    if (!entry.m_Bytes)
    {
        // This branch handles raw entries, including those whose compression failed or did not
        // shrink them. The spare byte gives a size-0 entry a buffer.
        entry.m_Bytes.reset(new (std::nothrow) unsigned char[size_t(entry.m_Size) + 1]);
        VESK_CHECK(entry.m_Bytes, "Pack '%s': no memory to store '%s'", m_Path.c_str(), name.c_str());
        if (entry.m_Size)
            std::memcpy(entry.m_Bytes.get(), data, entry.m_Size);
    }
    // Names that NormalizeName maps to the same key are one entry. The later write replaces the
    // earlier one in place, so the entry keeps its position in the file.
    std::string key = NormalizeName(name);
    auto same = std::find_if(m_Waiting.begin(), m_Waiting.end(),
                             [&](const SWaitingEntry& waiting) { return NormalizeName(waiting.m_Name) == key; });
    if (same != m_Waiting.end())
        *same = std::move(entry);
    else
        m_Waiting.push_back(std::move(entry));
}

bool CFilePackLinked::WriteWaiting()
{
    std::vector<unsigned char> directory;
    // The count goes first, then one record per waiting entry in list order; the bytes follow in
    // the same order.
    Put32(directory, unsigned(m_Waiting.size()));
    uint64_t offset = 0;
    for (const SWaitingEntry& entry : m_Waiting)
    {
        std::string scrambled = STLString::XOR(entry.m_Name, BuiltInKeys::PackKey);
        Put16(directory, unsigned(scrambled.size()));
        directory.insert(directory.end(), scrambled.begin(), scrambled.end());
        Put32(directory, entry.m_Size);
        Put32(directory, entry.m_StoredSize);
        Put32(directory, unsigned(offset));
        // Offsets accumulate the on-disk size of each entry. Take a raw entry of 100 bytes and
        // then an LZ4 entry stored in 40: their offsets are 0 and 100, and the data takes 140
        // bytes.
        offset += entry.m_StoredSize ? entry.m_StoredSize : entry.m_Size;
    }
    // Readers address the pack with 32-bit positions.
    VESK_CHECK_V(directory.size() + offset <= 0xFFFFFFFFull, false, "Pack '%s' would reach 4 GiB: not written",
                 m_Path.c_str());
    CFileWriter* writer = CFileManager::OpenDiskWriter(m_Path, false);
    VESK_CHECK_V(writer, false, "Pack '%s' cannot be created", m_Path.c_str());
    // The directory is written before the entry bytes, so each offset is counted from the end of
    // the directory, as ReadDirectory expects.
    writer->Serialize(directory.data(), unsigned(directory.size()));
    for (SWaitingEntry& entry : m_Waiting)
    {
        unsigned stored = entry.m_StoredSize ? entry.m_StoredSize : entry.m_Size;
        if (stored)
            writer->Serialize(entry.m_Bytes.get(), stored);
        // Each entry's bytes are freed as soon as they are written, so the whole pack is not held
        // in memory twice.
        entry.m_Bytes.reset();
    }
    // Commit's result is what reports success; delete alone would not report a failure.
    bool ok = writer->Commit();
    delete writer;
    return ok;
}

bool CFilePackLinked::Close()
{
    bool ok = true;
    // A build that stored nothing writes no file, and any pack already at the path is left as it
    // was.
    if (m_Building && !m_Waiting.empty())
        ok = WriteWaiting();
    m_Waiting.clear();
    m_Building = false;
    m_Reader.reset();
    m_DataStart = 0;
    ClearEntries();
    return ok;
}
