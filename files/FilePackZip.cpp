/*
 * Gives a libzip-backed zip archive the pack interface. Open indexes each member that passes the
 * size checks, and CreateFileReader reads a whole member into a new buffer owned by its reader.
 * OnCloseFile copies a closed writer's bytes into a buffer kept in m_PendingBuffers, hands it to
 * libzip as a source, and points the entry's m_Pending at it so the member can be read before it
 * reaches the file. Close lets libzip write the pending changes first and frees the buffers only
 * afterwards, because libzip reads them during zip_close.
 */
#include "files/FilePackZip.h"

#include "core/Check.h"
#include "files/MemoryReader.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

namespace
{
// Readers hold a member whole in memory, so what a member claims is checked before it is believed:
// no member above this, none packed tighter than deflate can pack (about 1032:1), none stored whose
// size differs from its stored bytes, and none whose stored bytes exceed the archive.
constexpr uint64_t kMaxMemberSize = 256ull << 20;
// A member of 1,032,064 bytes needs at least (1,032,064 - 64) / 1032 = 1000 stored bytes; with 999
// it is skipped.
constexpr uint64_t kMaxPackingRatio = 1032;

// Turns a libzip error code from zip_open into readable text for log lines.
std::string ZipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}
}

CFilePackZip::CFilePackZip() = default;

CFilePackZip::~CFilePackZip()
{
    Close();
}

// Example: "\data\a.txt" becomes "data/a.txt".
std::string CFilePackZip::ListingName(const std::string& archiveName)
{
    std::string name = archiveName;
    if (!name.empty() && name[0] == '\\')
        name.erase(0, 1);
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

CFilePackZip::SZipEntry* CFilePackZip::FindZipEntry(const std::string& name)
{
    return static_cast<SZipEntry*>(const_cast<SEntry*>(FindEntry(name)));
}

bool CFilePackZip::New(const std::string& path)
{
    Close();
    m_Path = path;
    m_CreatedForWriting = true;
    // libzip writes a temporary file and renames it at close, so an old archive at the path survives
    // until the new one is complete.
    int code = 0;
    m_Archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    VESK_CHECK_V(m_Archive, false, "Zip pack '%s' cannot be created: %s", path.c_str(), ZipErrorText(code).c_str());
    OptimizeDirectory();
    return true;
}

bool CFilePackZip::Open(const std::string& path)
{
    Close();
    m_Path = path;
    m_CreatedForWriting = false;
    int code = 0;
    m_Archive = zip_open(path.c_str(), 0, &code);
    VESK_CHECK_V(m_Archive, false, "Zip pack '%s' cannot be opened: %s", path.c_str(), ZipErrorText(code).c_str());
    std::error_code sizeError;
    // If the size cannot be read, sizeError is set and the check of stored size against archive
    // size is skipped rather than failing every member.
    const uint64_t archiveSize = std::filesystem::file_size(path, sizeError);
    zip_int64_t count = zip_get_num_entries(m_Archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_Archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
        {
            VeskLog(LOG_General, "Zip pack '%s': member %lld cannot be read, skipped", path.c_str(), (long long)i);
            continue;
        }
        std::string archiveName = st.name;
        // Folder records carry no data.
        if (!archiveName.empty() && (archiveName.back() == '/' || archiveName.back() == '\\'))
            continue;
        const char* doubt = nullptr;
        const bool known = (st.valid & ZIP_STAT_COMP_SIZE) && (st.valid & ZIP_STAT_COMP_METHOD);
        if (st.size > kMaxMemberSize)
            doubt = "more than a member may hold";
        else if (!known)
            doubt = "no stored size to check it against";
        else if (!sizeError && st.comp_size > archiveSize)
            doubt = "more stored bytes than the archive has";
        else if (st.comp_method == ZIP_CM_STORE && st.size != st.comp_size &&
                 (!(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method == ZIP_EM_NONE))
            doubt = "a size unlike its stored bytes";
        else if (st.size > 64 && (st.size - 64) / kMaxPackingRatio > st.comp_size)
            doubt = "more than its stored bytes can unpack to";
        if (doubt)
        {
            VeskLog(LOG_General, "Zip pack '%s': member '%s' claims %llu bytes (%llu stored), %s; skipped", path.c_str(),
                    st.name, (unsigned long long)st.size,
                    (unsigned long long)((st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0), doubt);
            continue;
        }
        auto entry = std::make_unique<SZipEntry>();
        entry->m_ArchiveName = archiveName;
        entry->m_Name = ListingName(archiveName);
        entry->m_Index = zip_uint64_t(i);
        // Checked above to be at most kMaxMemberSize, so it fits in 32 bits.
        entry->m_Size = unsigned(st.size);
        // Clamped because comp_size is 64-bit while the entry field is 32-bit.
        entry->m_StoredSize = unsigned(std::min<zip_uint64_t>(st.comp_size, 0xFFFFFFFFu));
        AddEntry(std::move(entry));
    }
    OptimizeDirectory();
    return true;
}

bool CFilePackZip::Close()
{
    bool ok = true;
    if (m_Archive)
    {
        // zip_close writes the pending changes. On failure the handle stays open, so zip_discard
        // releases it without writing.
        if (zip_close(m_Archive) != 0)
        {
            VeskLog(LOG_General, "Zip pack '%s' could not be written: %s", m_Path.c_str(), zip_strerror(m_Archive));
            zip_discard(m_Archive);
            ok = false;
        }
        m_Archive = nullptr;
    }
    // Cleared only after zip_close, because libzip reads the pending buffers while it closes.
    m_PendingBuffers.clear();
    ClearEntries();
    return ok;
}

IFile* CFilePackZip::CreateFileReader(const std::string& name, unsigned)
{
    SZipEntry* entry = FindZipEntry(name);
    if (!entry || !m_Archive)
        return nullptr;
    unsigned size = entry->m_Size;
    // One spare byte so an empty member still gets a buffer (a reader without one is invalid).
    auto* buffer = new (std::nothrow) unsigned char[size_t(size) + 1];
    VESK_CHECK_V(buffer, nullptr, "Zip pack '%s': no memory for '%s' (%u bytes)", m_Path.c_str(), name.c_str(), size);
    // A member written since opening is not in the file yet, so it is copied from its pending
    // buffer.
    if (entry->m_Pending)
        std::memcpy(buffer, entry->m_Pending, size);
    else
    {
        zip_file_t* member = zip_fopen_index(m_Archive, entry->m_Index, 0);
        zip_int64_t got = -1;
        if (member)
        {
            got = 0;
            // zip_fread may return fewer bytes than asked, so the loop repeats. A 0 before size is
            // reached leaves got short, and a negative result sets it to -1; either way the check
            // below fails.
            while (zip_uint64_t(got) < size)
            {
                zip_int64_t n = zip_fread(member, buffer + got, size - zip_uint64_t(got));
                if (n <= 0)
                {
                    got = n < 0 ? -1 : got;
                    break;
                }
                got += n;
            }
            zip_fclose(member);
        }
        if (got != zip_int64_t(size))
        {
            VeskLog(LOG_General, "Zip pack '%s': member '%s' is damaged or unreadable: %s", m_Path.c_str(),
                    entry->m_Name.c_str(), zip_strerror(m_Archive));
            delete[] buffer;
            return nullptr;
        }
    }
    auto* reader = new CMemoryReader(buffer, size, true);
    reader->SetPath(name);
    return reader;
}

void CFilePackZip::OnCloseFile(IFile* file)
{
    if (!TakeClosedWriter(file))
        return;
    const std::string& name = file->GetPath();
    VESK_CHECK(m_Archive, "Zip pack '%s' is closed: '%s' is not stored", m_Path.c_str(), name.c_str());
    unsigned size = file->GetSize();
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[size_t(size) + 1]);
    VESK_CHECK(bytes, "Zip pack '%s': no memory to store '%s'", m_Path.c_str(), name.c_str());
    if (size)
        std::memcpy(bytes.get(), file->GetData(), size);
    // libzip reads the buffer at close; it stays ours (freed after close).
    zip_source_t* source = zip_source_buffer(m_Archive, bytes.get(), size, 0);
    VESK_CHECK(source, "Zip pack '%s': cannot store '%s': %s", m_Path.c_str(), name.c_str(), zip_strerror(m_Archive));
    // The lookup uses the listing form, so "a\b" finds an entry added as "a/b".
    SZipEntry* entry = FindZipEntry(ListingName(name));
    if (entry)
    {
        if (zip_file_replace(m_Archive, entry->m_Index, source, 0) != 0)
        {
            VeskLog(LOG_General, "Zip pack '%s': cannot replace '%s': %s", m_Path.c_str(), name.c_str(),
                    zip_strerror(m_Archive));
            zip_source_free(source);
            return;
        }
    }
    else
    {
        // ZIP_FL_OVERWRITE lets libzip replace a member whose archive name matches even if the
        // listing lookup above missed it.
        zip_int64_t index = zip_file_add(m_Archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0)
        {
            VeskLog(LOG_General, "Zip pack '%s': cannot add '%s': %s", m_Path.c_str(), name.c_str(),
                    zip_strerror(m_Archive));
            zip_source_free(source);
            return;
        }
        auto added = std::make_unique<SZipEntry>();
        added->m_ArchiveName = name;
        added->m_Name = ListingName(name);
        added->m_Index = zip_uint64_t(index);
        entry = added.get();
        // When AddEntry refuses the entry, no size or pending pointer is recorded, but the bytes
        // are still kept for libzip below.
        if (!AddEntry(std::move(added)))
            entry = nullptr;
    }
    if (entry)
    {
        entry->m_Size = size;
        entry->m_StoredSize = size;
        entry->m_Pending = bytes.get();
    }
    m_PendingBuffers.push_back(std::move(bytes));
}
