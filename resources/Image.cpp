/*
 * Holds one picture in memory and moves it between PNG files, cooked ".ilz" files and a shared
 * texture pack. Loading takes two calls: LoadHeader reads size and format (for PNG it also
 * allocates the buffer and keeps the parsed stream in m_Png), then LoadData fills or borrows the
 * pixels. m_Data is either owned or borrowed from a memory-backed pack entry held in m_PackFile,
 * and every writer calls PrepareToModify first so borrowed pixels are copied before they change.
 * Mip levels lie back to back in one buffer, and ComputeDataSize gives both their total size and
 * each level's offset. Pixel edits, canvas changes and conversions accept only plain formats whose
 * bytes per pixel match the format.
 */
#include "resources/Image.h"

#include "core/Check.h"
#include "files/FileManager.h"
#include "files/FilePackLinked.h"
#include "files/FileWriter.h"
#include "resources/PngCodec_internal.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// When set, EnsureTexturePack does nothing and LoadHeader skips the pack, so only loose files are
// read.
bool Image::s_CookingMode = false;
// One pack for the whole process, owned here, opened lazily by EnsureTexturePack or directly by
// OpenTexturePack.
CFilePackLinked* Image::s_TexturePack = nullptr;
unsigned Image::s_ResampleFilter = RSF_Lanczos3;
// Makes the lazy probe for the pack run once; CloseTexturePack clears it so the next LoadHeader
// probes again.
bool Image::s_TexturePackTried = false;

namespace
{
// Anything larger cannot be a picture of at most MaxSize on a side, whatever its compression.
constexpr unsigned kMaxFileSize = 512u << 20;

// Low byte first: the bytes 0x34, 0x12 read as 0x1234, the order SaveToFile writes.
unsigned ReadLE16(const unsigned char* p)
{
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}

unsigned ReadLE32(const unsigned char* p)
{
    return unsigned(p[0]) | unsigned(p[1]) << 8 | unsigned(p[2]) << 16 | unsigned(p[3]) << 24;
}

// Only the low 16 bits of value are kept; anything above is dropped.
void WriteLE16(unsigned char* p, unsigned value)
{
    p[0] = (unsigned char)value;
    p[1] = (unsigned char)(value >> 8);
}

void WriteLE32(unsigned char* p, unsigned value)
{
    WriteLE16(p, value);
    WriteLE16(p + 2, value >> 16);
}

// Case-sensitive, so "a.PNG" does not end with ".png".
bool EndsWith(const std::string& text, const char* suffix)
{
    size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// Every format value from IF_PVRTC2RGB to IF_PVRTC4RGBA counts as compressed, so these enum values
// must stay next to each other.
bool IsCompressed(unsigned format)
{
    return format >= IF_PVRTC2RGB && format <= IF_PVRTC4RGBA;
}

// Bytes per pixel each uncompressed format must have.
unsigned PlainBPP(unsigned format)
{
    // Returns 0 for compressed or unknown formats, which never equals a stored m_BPP of a plain
    // image.
    switch (format)
    {
    case IF_Grayscale:
    case IF_SingleChannel:
        return 1;
    case IF_RGB:
        return 3;
    case IF_RGBA:
        return 4;
    case IF_RGB565:
    case IF_RGBA4444:
        return 2;
    default:
        return 0;
    }
}

// Returns null instead of throwing when memory runs out, and zero-fills the buffer, so padding
// around decoded or enlarged pictures starts as transparent black. A size of 0 still gets one
// byte, so callers receive a pointer that delete[] can free.
unsigned char* NewBuffer(size_t size)
{
    return new (std::nothrow) unsigned char[size ? size : 1]();
}

// Without a global file manager (as in build tools) the file is opened straight from disk.
IFile* OpenReader(const std::string& path)
{
    return GFileManager ? GFileManager->CreateFileReader(path) : CFileManager::OpenDiskReader(path);
}

// A replacing writer only puts its bytes in place when it ends; that step can fail too.
bool Commit(IFile* file)
{
    // Any file that is not a CFileWriter counts as committed.
    auto* writer = dynamic_cast<CFileWriter*>(file);
    return !writer || writer->Commit();
}

IFile* OpenWriter(const std::string& path)
{
    if (GFileManager)
        return GFileManager->CreateFileWriter(path);
    return CFileManager::OpenDiskWriter(path, false);
}

// Keeps the top 5, 6 and 5 bits: r 255, g 128, b 0 packs to 31<<11 | 32<<5 | 0 = 0xFC00.
uint16_t Pack565(unsigned r, unsigned g, unsigned b)
{
    return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// Keeps the top 4 bits of each channel, red in the highest nibble and alpha in the lowest.
uint16_t Pack4444(unsigned r, unsigned g, unsigned b, unsigned a)
{
    return uint16_t((r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | (a >> 4));
}

// The weights add up to 1024, so equal inputs come back unchanged: 255, 255, 255 gives 255 and 15,
// 15, 15 gives 15, which lets ConvertToGrayScale use this for 4-bit channels too.
unsigned Luminance(unsigned r, unsigned g, unsigned b)
{
    return (306 * r + 601 * g + 117 * b) >> 10;
}
} // namespace

Image::Image() = default;

Image::~Image()
{
    // Frees an owned buffer, the open pack entry and any PNG stream not yet decoded.
    Clear();
}

// ---------------------------------------------------------------------------------------------------
// Buffer management

unsigned Image::GetLevelSize(unsigned format, unsigned bytesPerPixel, unsigned width, unsigned height)
{
    // PVRTC2 stores 2 bits per pixel and PVRTC4 stores 4, so a 64x64 PVRTC4 level takes 2048
    // bytes; plain formats take width * height * bytesPerPixel.
    switch (format)
    {
    case IF_PVRTC2RGB:
    case IF_PVRTC2RGBA:
        return width * height / 4;
    case IF_PVRTC4RGB:
    case IF_PVRTC4RGBA:
        return width * height / 2;
    default:
        return width * height * bytesPerPixel;
    }
}

unsigned Image::NextPowerOfTwo(unsigned value)
{
    // Smallest power of two not below value, so 0 and 1 give 1 and 300 gives 512; the cap at 2^31
    // keeps the shift from overflowing.
    unsigned power = 1;
    while (power < value && power < 0x80000000u)
        power <<= 1;
    return power;
}

unsigned Image::GetMipMapWidth(unsigned level) const
{
    // Halves once per level but never goes below 1, so a width of 100 is 12 at level 3; the level
    // < 32 test keeps the shift defined.
    return level < 32 ? std::max(1u, unsigned(m_Width) >> level) : 1;
}

unsigned Image::GetMipMapHeight(unsigned level) const
{
    return level < 32 ? std::max(1u, unsigned(m_Height) >> level) : 1;
}

unsigned Image::ComputeDataSize(unsigned levels) const
{
    // Because levels are stored back to back, the sum of the first `levels` sizes is also where
    // level `levels` begins: a 4x4 RGBA image with 2 levels takes 64 + 16 = 80 bytes.
    unsigned size = 0;
    for (unsigned level = 0; level < levels; ++level)
        size += GetLevelSize(m_Format, m_BPP, GetMipMapWidth(level), GetMipMapHeight(level));
    return size;
}

bool Image::IsPlainFormat() const
{
    // An image with only its header read has no data and so is not plain, even when its format is.
    return m_Data && !IsCompressed(m_Format) && m_Format < IF_Count && m_BPP == PlainBPP(m_Format);
}

bool Image::RequirePlain(const char* operation) const
{
    if (IsPlainFormat())
        return true;
    // A missing buffer fails without a log line; only data in the wrong format is reported.
    if (m_Data)
        VeskLog(LOG_General, "Image '%s': %s needs an uncompressed image (format %u)", m_FileName.c_str(), operation,
                m_Format);
    return false;
}

// Replaces any buffer and pack entry with one zeroed level, sets the original size to the
// allocated size (ReadPngHeader overrides it), and sets the mip count to 0. Sizes are stored in
// unsigned short fields.
bool Image::Allocate(unsigned width, unsigned height, unsigned format, unsigned bytesPerPixel)
{
    FreeData();
    unsigned size = GetLevelSize(format, bytesPerPixel, width, height);
    m_Data = NewBuffer(size);
    // On failure the old buffer is already gone and m_Data stays null.
    VESK_CHECK_V(m_Data, false, "Image '%s': out of memory for %ux%u", m_FileName.c_str(), width, height);
    m_OwnsData = true;
    m_Width = (unsigned short)width;
    m_Height = (unsigned short)height;
    m_OriginalWidth = m_Width;
    m_OriginalHeight = m_Height;
    m_Format = (unsigned char)format;
    m_BPP = (unsigned char)bytesPerPixel;
    m_Pitch = (unsigned short)(width * bytesPerPixel);
    m_MipMapCount = 0;
    m_DataSize = size;
    return true;
}

// Closing m_PackFile also ends the memory that borrowed pixels point into, so m_Data is cleared in
// the same step. Format, size and pitch fields are kept for the caller to reuse.
void Image::FreeData()
{
    if (m_OwnsData)
        delete[] m_Data;
    m_Data = nullptr;
    m_OwnsData = false;
    m_DataSize = 0;
    delete m_PackFile;
    m_PackFile = nullptr;
}

// Takes ownership of a single-level buffer in the current m_Format and m_BPP, so conversions set
// those two fields before calling. It resets the mip count and computes the size of level 0 only,
// which is why callers that keep mip levels restore both afterwards. The original size is left as
// it was.
void Image::Adopt(unsigned char* data, unsigned width, unsigned height)
{
    FreeData();
    m_Data = data;
    m_OwnsData = true;
    m_Width = (unsigned short)width;
    m_Height = (unsigned short)height;
    m_Pitch = (unsigned short)(width * m_BPP);
    m_MipMapCount = 0;
    m_DataSize = GetLevelSize(m_Format, m_BPP, width, height);
}

void Image::Clear()
{
    // Resets the image to an empty RGBA with 0 bytes per pixel, which no plain format has.
    FreeData();
    delete m_Png;
    m_Png = nullptr;
    m_MipMapCount = 0;
    m_TextureLayout = false;
    m_Width = m_Height = 0;
    m_FileName.clear();
    m_Pitch = 0;
    m_Format = IF_RGBA;
    m_OriginalWidth = m_OriginalHeight = 0;
    m_BPP = 0;
}

bool Image::Create(unsigned width, unsigned height, unsigned bytesPerPixel)
{
    Clear();
    // One byte per pixel yields IF_SingleChannel, not IF_Grayscale.
    unsigned format = bytesPerPixel == 4 ? IF_RGBA : bytesPerPixel == 3 ? IF_RGB : IF_SingleChannel;
    bool usable = (bytesPerPixel == 1 || bytesPerPixel == 3 || bytesPerPixel == 4) && width > 0 && height > 0 &&
                  width <= MaxSize && height <= MaxSize;
    VESK_CHECK_V(usable, false, "Image: cannot create %ux%u with %u bytes per pixel", width, height, bytesPerPixel);
    return Allocate(width, height, format, bytesPerPixel);
}

// Takes ownership of a non-null buffer, which must hold the current m_DataSize bytes because that
// size is carried over. Null leaves the image without data. Passing the current pointer does
// nothing, so the buffer is never freed into itself.
void Image::SetData(unsigned char* data)
{
    if (data == m_Data)
        return;
    unsigned size = m_DataSize;
    FreeData();
    m_Data = data;
    m_OwnsData = data != nullptr;
    m_DataSize = data ? size : 0;
}

// Nothing to do for an image without data or with its own buffer. Otherwise the borrowed pixels
// are copied first and only then is the pack entry closed, because the borrowed memory ends when
// it closes.
bool Image::PrepareToModify()
{
    if (!m_Data || m_OwnsData)
        return true;
    unsigned char* copy = NewBuffer(m_DataSize);
    VESK_CHECK_V(copy, false, "Image '%s': out of memory", m_FileName.c_str());
    std::memcpy(copy, m_Data, m_DataSize);
    // FreeData zeroes m_DataSize, so the size is held here.
    unsigned size = m_DataSize;
    FreeData();
    m_Data = copy;
    m_OwnsData = true;
    m_DataSize = size;
    return true;
}

// The clone always owns a copy of the pixels, even when this image borrows them. It gets no PNG
// stream and no pack entry, so a clone of a header-only image has no data and cannot run LoadData.
// Returns null when memory runs out.
Image* Image::Clone() const
{
    auto* clone = new Image;
    clone->m_DataSize = m_DataSize;
    clone->m_MipMapCount = m_MipMapCount;
    clone->m_TextureLayout = m_TextureLayout;
    clone->m_Width = m_Width;
    clone->m_Height = m_Height;
    clone->m_FileName = m_FileName;
    clone->m_Pitch = m_Pitch;
    clone->m_Format = m_Format;
    clone->m_OriginalWidth = m_OriginalWidth;
    clone->m_OriginalHeight = m_OriginalHeight;
    clone->m_BPP = m_BPP;
    if (m_Data)
    {
        clone->m_Data = NewBuffer(m_DataSize);
        if (!clone->m_Data)
        {
            delete clone;
            return nullptr;
        }
        std::memcpy(clone->m_Data, m_Data, m_DataSize);
        clone->m_OwnsData = true;
    }
    else
        clone->m_DataSize = 0;
    return clone;
}

// ---------------------------------------------------------------------------------------------------
// Texture pack

void Image::EnsureTexturePack()
{
    // Runs at most once until the pack is closed, and never in cooking mode or before the file
    // manager exists.
    if (s_TexturePackTried || s_CookingMode || !GFileManager)
        return;
    s_TexturePackTried = true;
    std::string path = GFileManager->GetAppDirectory() + "data/textures.pack";
    // Loose data has no pack: only a pack that is there but unreadable is worth a log line.
    std::unique_ptr<IFile> probe(CFileManager::OpenDiskReader(path));
    if (probe)
    {
        probe.reset();
        OpenTexturePack(path);
    }
}

// Any open pack is closed first. The tried flag is set even when opening fails, so the lazy probe
// does not retry.
bool Image::OpenTexturePack(const std::string& path)
{
    CloseTexturePack();
    s_TexturePackTried = true;
    auto* pack = new CFilePackLinked;
    if (!pack->Open(path))
    {
        delete pack;
        return false;
    }
    s_TexturePack = pack;
    return true;
}

void Image::CloseTexturePack()
{
    // Images still holding entries from this pack are not told that it closed.
    delete s_TexturePack;
    s_TexturePack = nullptr;
    s_TexturePackTried = false;
}

// ---------------------------------------------------------------------------------------------------
// Reading

bool Image::LoadHeader(const char* path, bool textureLayout)
{
    // For the pack lookup, a leading "<data directory>textures/" is stripped and a ".png" ending
    // becomes ".ilz", so "<data>textures/ui/x.png" is looked up as "ui/x.ilz". When the pack has
    // no such entry, or the entry is damaged, the loose file is read instead.
    Clear();
    m_TextureLayout = textureLayout;
    m_FileName = path ? path : "";
    // A null or empty path fails here.
    VESK_CHECK_V(!m_FileName.empty(), false, "PNG: File error: %s", "");

    EnsureTexturePack();
    if (!s_CookingMode && s_TexturePack)
    {
        std::string name = m_FileName;
        std::string prefix = (GFileManager ? GFileManager->GetDataDirectory() : std::string()) + "textures/";
        if (name.compare(0, prefix.size(), prefix) == 0)
            name.erase(0, prefix.size());
        if (EndsWith(name, ".png"))
            name.replace(name.size() - 4, 4, ".ilz");
        if (IFile* file = s_TexturePack->CreateFileReader(name))
        {
            // ReadCookedHeader takes ownership of the entry and keeps it for LoadData on success.
            if (ReadCookedHeader(file, m_FileName.c_str()))
                return true;
            // A damaged pack entry: the loose picture may still be there.
            Clear();
            m_TextureLayout = textureLayout;
            m_FileName = path;
        }
    }

    // Only a loose path ending in ".ilz" is read as cooked; any other path is parsed as PNG.
    if (EndsWith(m_FileName, ".ilz"))
    {
        IFile* file = OpenReader(m_FileName);
        VESK_CHECK_V(file, false, "ILZ: File error: %s", m_FileName.c_str());
        return ReadCookedHeader(file, m_FileName.c_str());
    }
    return ReadPngHeader(m_FileName.c_str());
}

// The header holds the format in byte 0; width, height, original width and original height as LE16
// at offsets 1, 3, 5 and 7; bytes per pixel in byte 9; the mip count in byte 10; and the data size
// as LE32 at 11. Pixels start at CookedHeaderSize. The file is owned from the first line: it is
// kept as m_PackFile on success and closed on any failure.
bool Image::ReadCookedHeader(IFile* file, const char* path)
{
    std::unique_ptr<IFile> owned(file);
    unsigned char header[CookedHeaderSize];
    unsigned size = file->GetSize();
    file->SetPointer(0);
    const char* damage = nullptr;
    // The checks run in order and only the first problem found is named in the log.
    if (size < CookedHeaderSize || file->Serialize(header, CookedHeaderSize) != CookedHeaderSize)
        damage = "shorter than its header";

    unsigned format = 0, width = 0, height = 0, originalWidth = 0, originalHeight = 0, bpp = 0, mips = 0;
    unsigned dataSize = 0;
    if (!damage)
    {
        format = header[0];
        width = ReadLE16(header + 1);
        height = ReadLE16(header + 3);
        originalWidth = ReadLE16(header + 5);
        originalHeight = ReadLE16(header + 7);
        bpp = header[9];
        mips = header[10];
        dataSize = ReadLE32(header + 11);
        if (format >= IF_Count)
            damage = "unknown format";
        else if (width == 0 || height == 0)
            damage = "zero size";
        else if (width > MaxSize || height > MaxSize)
        {
            VeskLog(LOG_General, "ILZ: Image too large (%ux%u, at most %u): %s", width, height, MaxSize, path);
            return false;
        }
        else if (originalWidth == 0 || originalHeight == 0 || originalWidth > width || originalHeight > height)
            damage = "original size outside the picture";
        else if (!IsCompressed(format) && bpp != PlainBPP(format))
            damage = "bytes per pixel do not match the format";
    }
    if (!damage)
    {
        // Counts the full mip chain: for 256x64 the levels 256, 128, ..., 1 make 9, so a header
        // claiming 10 is rejected.
        unsigned maxLevels = 1;
        while ((std::max(width, height) >> maxLevels) > 0)
            ++maxLevels;
        if (mips > maxLevels)
            damage = "too many mip levels";
    }
    if (!damage)
    {
        // ComputeDataSize reads these fields, so they are set before the size checks.
        m_Format = (unsigned char)format;
        m_BPP = (unsigned char)bpp;
        m_Width = (unsigned short)width;
        m_Height = (unsigned short)height;
        // A mip count of 0 still stands for one level.
        if (dataSize < ComputeDataSize(mips ? mips : 1))
            damage = "data smaller than its levels";
        else if (dataSize > size - CookedHeaderSize)
            damage = "declared data size exceeds the file";
    }
    if (damage)
    {
        VeskLog(LOG_General, "ILZ: Damaged cooked image: %s (%s)", path, damage);
        Clear();
        return false;
    }
    m_OriginalWidth = (unsigned short)originalWidth;
    m_OriginalHeight = (unsigned short)originalHeight;
    m_MipMapCount = (unsigned char)mips;
    // Compressed formats have no row pitch.
    m_Pitch = IsCompressed(format) ? 0 : (unsigned short)(width * bpp);
    m_DataSize = dataSize;
    // m_Data stays null until LoadData reads or borrows the pixels through this entry.
    m_PackFile = owned.release();
    return true;
}

// Only the header is parsed here; the decoding state waits in m_Png. In texture layout the buffer
// is padded to powers of two while the original size keeps the picture's size: 300x200 gives a
// 512x256 buffer with original size 300x200.
bool Image::ReadPngHeader(const char* path)
{
    std::unique_ptr<IFile> file(OpenReader(path));
    VESK_CHECK_V(file, false, "PNG: File error: %s", path);
    unsigned size = file->GetSize();
    VESK_CHECK_V(size <= kMaxFileSize, false, "PNG: File error: %s (file of %u bytes)", path, size);
    // Memory streams (pack entries) are read in place.
    std::vector<unsigned char> copy;
    // A file that exposes its memory is parsed in place; anything else is read into `copy` first.
    const auto* bytes = static_cast<const unsigned char*>(file->GetData());
    if (!bytes)
    {
        copy.resize(size);
        file->SetPointer(0);
        // An empty file skips the read and is left to PngCodec::Prepare to reject.
        VESK_CHECK_V(size == 0 || file->Serialize(copy.data(), size) == size, false,
                     "PNG: File error: %s (read failed)", path);
        bytes = copy.data();
    }

    auto source = std::make_unique<SPngSource>();
    std::string reason;
    switch (PngCodec::Prepare(bytes, size, *source, reason))
    {
    case PNG_Ok:
        break;
    case PNG_TooLarge:
        VeskLog(LOG_General, "PNG: Image too large (%s, at most %u): %s", reason.c_str(), MaxSize, path);
        return false;
    case PNG_Damaged:
        VeskLog(LOG_General, "PNG: File error: %s (%s)", path, reason.c_str());
        return false;
    }

    // The channel count becomes the bytes per pixel: 1 is grayscale, 3 is RGB and any other count
    // is RGBA.
    unsigned format = source->channels == 1 ? IF_Grayscale : source->channels == 3 ? IF_RGB : IF_RGBA;
    unsigned width = m_TextureLayout ? NextPowerOfTwo(source->width) : source->width;
    unsigned height = m_TextureLayout ? NextPowerOfTwo(source->height) : source->height;
    if (!Allocate(width, height, format, source->channels))
        return false;
    m_OriginalWidth = (unsigned short)source->width;
    m_OriginalHeight = (unsigned short)source->height;
    m_Png = source.release();
    return true;
}

// Decodes a waiting PNG stream, reads or borrows cooked pixels, or, when neither is pending,
// reports whether data is already there (as after Create).
bool Image::LoadData()
{
    if (m_Png)
        return LoadPngData();
    if (m_PackFile && !m_Data)
        return LoadCookedData();
    return m_Data != nullptr;
}

bool Image::LoadPngData()
{
    // The stream is taken over at once, so it is freed on every return and a second call does not
    // decode again.
    std::unique_ptr<SPngSource> source(m_Png);
    m_Png = nullptr;
    if (!m_Data)
        return false;
    // A padded width needs the picture decoded apart and copied row by row.
    bool direct = m_Width == source->width;
    std::unique_ptr<unsigned char[]> apart;
    if (!direct)
    {
        apart.reset(NewBuffer(size_t(source->width) * source->height * m_BPP));
        if (!apart)
        {
            VeskLog(LOG_General, "PNG: File error: %s (out of memory)", m_FileName.c_str());
            FreeData();
            return false;
        }
    }
    std::string reason;
    if (!PngCodec::Decode(*source, direct ? m_Data : apart.get(), reason))
    {
        VeskLog(LOG_General, "PNG: File error: %s (%s)", m_FileName.c_str(), reason.c_str());
        FreeData();
        return false;
    }
    if (!direct)
    {
        // Rows go to the top of the padded buffer; the columns to their right and the rows below
        // stay zero from NewBuffer.
        size_t row = size_t(source->width) * m_BPP;
        for (unsigned y = 0; y < source->height; ++y)
            std::memcpy(m_Data + size_t(y) * m_Pitch, apart.get() + y * row, row);
    }
    if (m_TextureLayout)
        FlipVertical();
    return true;
}

bool Image::LoadCookedData()
{
    // A memory-backed entry lends its pixels, which start right after the header.
    if (const void* bytes = m_PackFile->GetData())
    {
        // The pixels stay in the pack's memory, which the open entry keeps alive.
        m_Data = const_cast<unsigned char*>(static_cast<const unsigned char*>(bytes) + CookedHeaderSize);
        m_OwnsData = false;
        return true;
    }
    unsigned char* data = NewBuffer(m_DataSize);
    m_PackFile->SetPointer(CookedHeaderSize);
    if (!data || m_PackFile->Serialize(data, m_DataSize) != m_DataSize)
    {
        delete[] data;
        VeskLog(LOG_General, "ILZ: File error: %s (read failed)", m_FileName.c_str());
        FreeData();
        return false;
    }
    // FreeData closes the entry and zeroes the size; the pixels are already copied, so the entry
    // is no longer needed.
    unsigned size = m_DataSize;
    FreeData();
    m_Data = data;
    m_OwnsData = true;
    m_DataSize = size;
    return true;
}

bool Image::Load(const char* path)
{
    // Loads without texture layout, so there is no padding and no flip.
    return LoadHeader(path, false) && LoadData();
}

// ---------------------------------------------------------------------------------------------------
// Writing

bool Image::Save(const char* path)
{
    std::string target = path ? path : "";
    // The format is chosen by the path containing ".png" or ".ilz", not by its ending, and ".png"
    // is tested first, so "a.png.ilz" is written as PNG.
    if (target.find(".png") != std::string::npos)
    {
        if (!RequirePlain("saving as PNG"))
            return false;
        unsigned channels = m_BPP;
        std::vector<unsigned char> widened;
        const unsigned char* pixels = m_Data;
        // Packed 16-bit pixels are widened through GetPixel to 8 bits per channel.
        if (m_Format == IF_RGB565 || m_Format == IF_RGBA4444)
        {
            // PNG has no 16-bit packed layouts.
            channels = m_Format == IF_RGB565 ? 3 : 4;
            widened.resize(size_t(m_Width) * m_Height * channels);
            for (unsigned y = 0; y < m_Height; ++y)
                for (unsigned x = 0; x < m_Width; ++x)
                {
                    ColorRGBA c = GetPixel(x, y);
                    unsigned char* out = &widened[(size_t(y) * m_Width + x) * channels];
                    out[0] = c.r;
                    out[1] = c.g;
                    out[2] = c.b;
                    if (channels == 4)
                        out[3] = c.a;
                }
            pixels = widened.data();
        }
        std::vector<unsigned char> bytes;
        VESK_CHECK_V(PngCodec::Encode(pixels, m_Width, m_Height, channels, bytes), false, "PNG: cannot encode %s",
                     target.c_str());
        std::unique_ptr<IFile> file(OpenWriter(target));
        // A short write or a failed commit both count as failure.
        bool written =
            file && file->Serialize(bytes.data(), unsigned(bytes.size())) == bytes.size() && Commit(file.get());
        VESK_CHECK_V(written, false, "PNG: File error: %s (cannot write)", target.c_str());
        return true;
    }
    if (target.find(".ilz") != std::string::npos)
    {
        std::unique_ptr<IFile> file(OpenWriter(target));
        bool written = file && SaveToFile(file.get()) && Commit(file.get());
        VESK_CHECK_V(written, false, "ILZ: File error: %s (cannot write)", target.c_str());
        return true;
    }
    VeskLog(LOG_General, "Image: '%s' is neither a PNG nor a cooked image path", target.c_str());
    return false;
}

// Writes the header in the layout ReadCookedHeader reads, then every level. An image without data
// writes a data size of 0 and no pixels. Dimensions go into 16-bit fields.
bool Image::SaveToFile(IFile* file)
{
    if (!file)
        return false;
    unsigned char header[CookedHeaderSize];
    header[0] = m_Format;
    WriteLE16(header + 1, m_Width);
    WriteLE16(header + 3, m_Height);
    WriteLE16(header + 5, m_OriginalWidth);
    WriteLE16(header + 7, m_OriginalHeight);
    header[9] = m_BPP;
    header[10] = m_MipMapCount;
    unsigned size = m_Data ? m_DataSize : 0;
    WriteLE32(header + 11, size);
    if (file->Serialize(header, CookedHeaderSize) != CookedHeaderSize)
        return false;
    return size == 0 || file->Serialize(m_Data, size) == size;
}

// ---------------------------------------------------------------------------------------------------
// Pixels

unsigned char* Image::Scanline(unsigned y)
{
    // Returns a writable pointer to a row of level 0; borrowed pixels are copied first, and null
    // is returned for non-plain formats or rows out of range.
    if (!IsPlainFormat() || y >= m_Height || !PrepareToModify())
        return nullptr;
    return m_Data + size_t(y) * m_Pitch;
}

bool Image::GetRow(unsigned y, unsigned char* out) const
{
    if (!out || !IsPlainFormat() || y >= m_Height)
        return false;
    // Copies m_Pitch bytes of level 0, so `out` must hold width * bytes per pixel.
    std::memcpy(out, m_Data + size_t(y) * m_Pitch, m_Pitch);
    return true;
}

bool Image::GetColumn(unsigned x, unsigned char* out) const
{
    if (!out || !IsPlainFormat() || x >= m_Width)
        return false;
    // Copies one pixel from each row of level 0, so `out` must hold height * bytes per pixel.
    for (unsigned y = 0; y < m_Height; ++y)
        std::memcpy(out + size_t(y) * m_BPP, m_Data + size_t(y) * m_Pitch + size_t(x) * m_BPP, m_BPP);
    return true;
}

ColorRGBA Image::GetPixel(unsigned x, unsigned y) const
{
    // Coordinates out of range or a non-plain image give a default-constructed ColorRGBA.
    if (!IsPlainFormat() || x >= m_Width || y >= m_Height)
        return ColorRGBA();
    const unsigned char* p = m_Data + size_t(y) * m_Pitch + size_t(x) * m_BPP;
    switch (m_Format)
    {
    case IF_RGB:
        return {p[0], p[1], p[2], 255};
    case IF_RGBA:
        return {p[0], p[1], p[2], p[3]};
    case IF_RGB565:
    {
        unsigned v = ReadLE16(p);
        // The bits are repeated to fill 8 bits, so full channels stay full: red 31 becomes 248 | 7
        // = 255 and green 63 becomes 252 | 3 = 255.
        unsigned r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        return {uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4), uint8_t(b << 3 | b >> 2), 255};
    }
    case IF_RGBA4444:
    {
        unsigned v = ReadLE16(p);
        // Multiplying a 4-bit value by 17 maps 0 to 0 and 15 to 255.
        return {uint8_t((v >> 12) * 17), uint8_t(((v >> 8) & 15) * 17), uint8_t(((v >> 4) & 15) * 17),
                uint8_t((v & 15) * 17)};
    }
    default:
        // A one-byte pixel fills all four components, alpha included.
        return {p[0], p[0], p[0], p[0]};
    }
}

void Image::SetPixel(unsigned x, unsigned y, const ColorRGBA& color)
{
    unsigned char* row = Scanline(y);
    // Goes through Scanline, so it does nothing on non-plain images or out-of-range rows and
    // copies borrowed data first.
    if (!row || x >= m_Width)
        return;
    unsigned char* p = row + size_t(x) * m_BPP;
    switch (m_Format)
    {
    case IF_RGB:
        p[0] = color.r;
        p[1] = color.g;
        p[2] = color.b;
        break;
    case IF_RGBA:
        p[0] = color.r;
        p[1] = color.g;
        p[2] = color.b;
        p[3] = color.a;
        break;
    case IF_RGB565:
        WriteLE16(p, Pack565(color.r, color.g, color.b));
        break;
    case IF_RGBA4444:
        WriteLE16(p, Pack4444(color.r, color.g, color.b, color.a));
        break;
    default:
        // A one-byte pixel stores the colour's alpha.
        p[0] = color.a;
        break;
    }
}

// Copies m_BPP raw bytes, already laid out in the image's own format, into level 0.
void Image::PutPixel(unsigned x, unsigned y, const unsigned char* bytes)
{
    unsigned char* row = Scanline(y);
    if (row && bytes && x < m_Width)
        std::memcpy(row + size_t(x) * m_BPP, bytes, m_BPP);
}

const unsigned char* Image::GetDataForMipMap(unsigned level) const
{
    // Level n starts after the sizes of levels 0 to n-1: level 2 of an 8x8 RGBA image starts at
    // 256 + 64 = 320.
    if (!m_Data || level >= GetNumLevels())
        return nullptr;
    return m_Data + ComputeDataSize(level);
}

unsigned Image::GetDataSizeForMipMap(unsigned level) const
{
    if (!m_Data || level >= GetNumLevels())
        return 0;
    return GetLevelSize(m_Format, m_BPP, GetMipMapWidth(level), GetMipMapHeight(level));
}

void Image::Clear(const Color& color)
{
    // Fills every mip level, not just level 0.
    if (!RequirePlain("clearing") || !PrepareToModify())
        return;
    // Fill the first pixel in the format, then repeat its bytes over every level.
    ColorRGBA bytes = color.ToRGBA();
    unsigned levels = GetNumLevels();
    // SetPixel writes pixel 0 in the image's own format, so the same m_BPP-sized copy works for
    // 8-bit and packed formats.
    SetPixel(0, 0, bytes);
    unsigned total = ComputeDataSize(levels);
    // Stops once fewer than m_BPP bytes are left.
    for (unsigned offset = m_BPP; offset + m_BPP <= total; offset += m_BPP)
        std::memcpy(m_Data + offset, m_Data, m_BPP);
}

// ---------------------------------------------------------------------------------------------------
// Canvas

bool Image::FlipVertical()
{
    // Each mip level is flipped on its own, its rows taken as width * bytes per pixel long.
    if (!RequirePlain("flipping") || !PrepareToModify())
        return false;
    unsigned char* level = m_Data;
    std::vector<unsigned char> swap;
    for (unsigned i = 0; i < GetNumLevels(); ++i)
    {
        unsigned width = GetMipMapWidth(i), height = GetMipMapHeight(i);
        size_t row = size_t(width) * m_BPP;
        swap.resize(row);
        for (unsigned y = 0; y < height / 2; ++y)
        {
            unsigned char* top = level + y * row;
            unsigned char* bottom = level + (height - 1 - y) * row;
            std::memcpy(swap.data(), top, row);
            std::memcpy(top, bottom, row);
            std::memcpy(bottom, swap.data(), row);
        }
        level += row * height;
    }
    return true;
}

// The rectangle is clipped to the image, and one with no overlap fails and leaves the image
// unchanged. Only level 0 is kept, and the original size becomes the cropped size.
bool Image::Crop(const IRect& rect)
{
    if (!RequirePlain("cropping"))
        return false;
    IRect area;
    if (!IRect(0, 0, m_Width, m_Height).Intersect(rect, area))
        return false;
    unsigned char* data = NewBuffer(size_t(area.width) * area.height * m_BPP);
    if (!data)
        return false;
    size_t row = size_t(area.width) * m_BPP;
    for (int y = 0; y < area.height; ++y)
        std::memcpy(data + y * row, m_Data + size_t(area.y + y) * m_Pitch + size_t(area.x) * m_BPP, row);
    Adopt(data, unsigned(area.width), unsigned(area.height));
    m_OriginalWidth = m_Width;
    m_OriginalHeight = m_Height;
    return true;
}

bool Image::CopyRect(int x, int y, const Image& source, const IRect& rect)
{
    // Source and target need the same format and bytes per pixel; no conversion is done.
    if (!RequirePlain("copying") || !source.IsPlainFormat() || source.m_Format != m_Format ||
        source.m_BPP != m_BPP)
        return false;
    // Copying from itself would read rows already overwritten when the areas overlap, so a
    // snapshot is copied instead.
    if (&source == this)
    {
        // Overlapping rows of one image: copy from a snapshot.
        std::unique_ptr<Image> snapshot(Clone());
        return snapshot && CopyRect(x, y, *snapshot, rect);
    }
    IRect from;
    if (!IRect(0, 0, source.m_Width, source.m_Height).Intersect(rect, from))
        return true;
    // Shift the destination by what the source clip removed, then clip it to this image.
    IRect to(x + (from.x - rect.x), y + (from.y - rect.y), from.width, from.height);
    IRect clipped;
    if (!IRect(0, 0, m_Width, m_Height).Intersect(to, clipped))
        return true;
    // Borrowed pixels are copied only after clipping shows that something will be written.
    if (!PrepareToModify())
        return false;
    // The source start moves by as much as the target clip trimmed, so pixels keep their relative
    // places.
    int sx = from.x + (clipped.x - to.x), sy = from.y + (clipped.y - to.y);
    size_t row = size_t(clipped.width) * m_BPP;
    for (int i = 0; i < clipped.height; ++i)
        std::memcpy(m_Data + size_t(clipped.y + i) * m_Pitch + size_t(clipped.x) * m_BPP,
                    source.m_Data + size_t(sy + i) * source.m_Pitch + size_t(sx) * m_BPP, row);
    return true;
}

bool Image::Blit(int x, int y, const Image& source)
{
    return CopyRect(x, y, source, IRect(0, 0, source.m_Width, source.m_Height));
}

// Bounding box of the pixels whose alpha is at least `threshold`. Formats without alpha give the
// whole image, a non-plain image or one with no such pixel gives an empty IRect, and a threshold
// of 0 always gives the whole image.
IRect Image::GetUsedRect(unsigned char threshold) const
{
    if (!IsPlainFormat())
        return IRect();
    if (m_Format != IF_RGBA && m_Format != IF_RGBA4444)
        return IRect(0, 0, m_Width, m_Height);
    int minX = m_Width, minY = m_Height, maxX = -1, maxY = -1;
    for (unsigned y = 0; y < m_Height; ++y)
        for (unsigned x = 0; x < m_Width; ++x)
            if (GetPixel(x, y).a >= threshold)
            {
                minX = std::min(minX, int(x));
                maxX = std::max(maxX, int(x));
                minY = std::min(minY, int(y));
                maxY = std::max(maxY, int(y));
            }
    if (maxX < 0)
        return IRect();
    return IRect(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

// Turns a quarter turn counterclockwise and keeps level 0 only, since Adopt drops the mip levels.
// In a 3x2 picture the top-left pixel lands at row 2, column 0 of the 2-wide result, its
// bottom-left corner.
bool Image::RotateLeft(bool turnOriginalSize)
{
    if (!RequirePlain("rotating"))
        return false;
    unsigned width = m_Width, height = m_Height;
    unsigned char* data = NewBuffer(size_t(width) * height * m_BPP);
    if (!data)
        return false;
    // Source (x, y) lands on (y, width - 1 - x) of the turned picture, which is `height` wide.
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            std::memcpy(data + (size_t(width - 1 - x) * height + y) * m_BPP, m_Data + size_t(y) * m_Pitch + x * m_BPP,
                        m_BPP);
    Adopt(data, height, width);
    // The original size is swapped only when asked, for callers that want it to stay in the
    // unturned frame.
    if (turnOriginalSize)
        std::swap(m_OriginalWidth, m_OriginalHeight);
    return true;
}

// Turns a quarter turn clockwise: the top-left pixel lands at the top-right, and only level 0 is
// kept.
bool Image::RotateRight(bool turnOriginalSize)
{
    if (!RequirePlain("rotating"))
        return false;
    unsigned width = m_Width, height = m_Height;
    unsigned char* data = NewBuffer(size_t(width) * height * m_BPP);
    if (!data)
        return false;
    // Source (x, y) lands on (height - 1 - y, x).
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            std::memcpy(data + (size_t(x) * height + (height - 1 - y)) * m_BPP, m_Data + size_t(y) * m_Pitch + x * m_BPP,
                        m_BPP);
    Adopt(data, height, width);
    if (turnOriginalSize)
        std::swap(m_OriginalWidth, m_OriginalHeight);
    return true;
}

// Never shrinks: each side is at least its current size. The added area is zeroed by NewBuffer and
// only level 0 is kept. The original size is left alone, so it still marks the picture's area.
bool Image::EnlargeCanvas(unsigned width, unsigned height, bool bottom)
{
    if (!RequirePlain("enlarging"))
        return false;
    width = std::max(width, unsigned(m_Width));
    height = std::max(height, unsigned(m_Height));
    VESK_CHECK_V(width <= MaxSize && height <= MaxSize, false, "Image '%s': canvas %ux%u is larger than %u",
                 m_FileName.c_str(), width, height, MaxSize);
    // The same size with mip levels still reallocates, which drops the levels.
    if (width == m_Width && height == m_Height && m_MipMapCount == 0)
        return true;
    unsigned char* data = NewBuffer(size_t(width) * height * m_BPP);
    if (!data)
        return false;
    // With `bottom` the old rows go to the bottom of the new canvas and the new rows to the top.
    unsigned top = bottom ? height - m_Height : 0;
    for (unsigned y = 0; y < m_Height; ++y)
        std::memcpy(data + (size_t(top + y) * width) * m_BPP, m_Data + size_t(y) * m_Pitch, m_Pitch);
    Adopt(data, width, height);
    return true;
}

bool Image::MakePowOf2(bool square, bool bottom)
{
    // 300x200 becomes 512x256, or 512x512 when square.
    unsigned width = NextPowerOfTwo(m_Width), height = NextPowerOfTwo(m_Height);
    if (square)
        width = height = std::max(width, height);
    return EnlargeCanvas(width, height, bottom);
}

// ---------------------------------------------------------------------------------------------------
// Conversions

bool Image::Convert(unsigned format)
{
    // Only RGB, RGB565 and RGBA4444 targets change anything; any other target returns true without
    // converting. Converting to RGB drops alpha whatever its values.
    switch (format)
    {
    case IF_RGB:
        return m_Format == IF_RGB || RemoveAlphaChannel(true);
    case IF_RGB565:
        return m_Format == IF_RGB565 || ConvertTo565();
    case IF_RGBA4444:
        return m_Format == IF_RGBA4444 || ConvertTo4444();
    default:
        return true;
    }
}

bool Image::ConvertTo565()
{
    VESK_CHECK_V(IsPlainFormat() && m_Format == IF_RGB, false, "Image '%s': only RGB converts to 565 (format %u)",
                 m_FileName.c_str(), m_Format);
    // Converts all levels at once, taking every 3 bytes as one pixel.
    unsigned pixels = ComputeDataSize(GetNumLevels()) / 3;
    unsigned char* data = NewBuffer(size_t(pixels) * 2);
    if (!data)
        return false;
    for (unsigned i = 0; i < pixels; ++i)
        WriteLE16(data + i * 2, Pack565(m_Data[i * 3], m_Data[i * 3 + 1], m_Data[i * 3 + 2]));
    // Adopt resets the mip count, so it is saved and restored.
    unsigned char mips = m_MipMapCount;
    m_Format = IF_RGB565;
    m_BPP = 2;
    Adopt(data, m_Width, m_Height);
    m_MipMapCount = mips;
    // Adopt counts only level 0, so the size of all levels is set here.
    m_DataSize = pixels * 2;
    return true;
}

bool Image::ConvertTo4444()
{
    VESK_CHECK_V(IsPlainFormat() && (m_Format == IF_RGB || m_Format == IF_RGBA), false,
                 "Image '%s': only RGB and RGBA convert to 4444 (format %u)", m_FileName.c_str(), m_Format);
    unsigned from = m_BPP;
    // RGB pixels get full alpha (255), which packs to 15.
    unsigned pixels = ComputeDataSize(GetNumLevels()) / from;
    unsigned char* data = NewBuffer(size_t(pixels) * 2);
    if (!data)
        return false;
    for (unsigned i = 0; i < pixels; ++i)
    {
        const unsigned char* p = m_Data + size_t(i) * from;
        WriteLE16(data + i * 2, Pack4444(p[0], p[1], p[2], from == 4 ? p[3] : 255));
    }
    unsigned char mips = m_MipMapCount;
    m_Format = IF_RGBA4444;
    m_BPP = 2;
    Adopt(data, m_Width, m_Height);
    m_MipMapCount = mips;
    m_DataSize = pixels * 2;
    return true;
}

// Works in place, keeping the format and byte count: RGB and RGBA get the luminance in all three
// colour bytes with alpha kept. RGB565 is refused, and one-byte formats are already gray.
bool Image::ConvertToGrayScale()
{
    if (!IsPlainFormat())
        return false;
    if (m_Format == IF_Grayscale || m_Format == IF_SingleChannel)
        return true;
    if (m_Format == IF_RGB565 || !PrepareToModify())
        return false;
    unsigned pixels = ComputeDataSize(GetNumLevels()) / m_BPP;
    for (unsigned i = 0; i < pixels; ++i)
    {
        unsigned char* p = m_Data + size_t(i) * m_BPP;
        if (m_Format == IF_RGBA4444)
        {
            unsigned v = ReadLE16(p);
            // The luminance of 4-bit channels is itself 4 bits, since the weights add up to 1024.
            unsigned l = Luminance(v >> 12, (v >> 8) & 15, (v >> 4) & 15);
            WriteLE16(p, l << 12 | l << 8 | l << 4 | (v & 15));
        }
        else
            p[0] = p[1] = p[2] = (unsigned char)Luminance(p[0], p[1], p[2]);
    }
    return true;
}

bool Image::ConvertToPVRTC(unsigned)
{
    return false;
}

// Without `force` the image keeps its alpha if any pixel has alpha below 250. All levels are
// converted.
bool Image::RemoveAlphaChannel(bool force)
{
    if (!IsPlainFormat() || m_Format != IF_RGBA)
        return false;
    unsigned pixels = ComputeDataSize(GetNumLevels()) / 4;
    if (!force)
        for (unsigned i = 0; i < pixels; ++i)
            if (m_Data[i * 4 + 3] < 250)
                return false;
    unsigned char* data = NewBuffer(size_t(pixels) * 3);
    if (!data)
        return false;
    for (unsigned i = 0; i < pixels; ++i)
        std::memcpy(data + size_t(i) * 3, m_Data + size_t(i) * 4, 3);
    unsigned char mips = m_MipMapCount;
    m_Format = IF_RGB;
    m_BPP = 3;
    Adopt(data, m_Width, m_Height);
    m_MipMapCount = mips;
    m_DataSize = pixels * 3;
    return true;
}

// Colours are scaled by alpha and truncated: 200 at alpha 128 becomes 25600 / 255 = 100. Scaled
// colours cannot be restored.
bool Image::PremultipleAlpha()
{
    if (!IsPlainFormat() || m_Format != IF_RGBA || !PrepareToModify())
        return false;
    unsigned pixels = ComputeDataSize(GetNumLevels()) / 4;
    for (unsigned i = 0; i < pixels; ++i)
    {
        unsigned char* p = m_Data + size_t(i) * 4;
        for (int c = 0; c < 3; ++c)
            p[c] = (unsigned char)(unsigned(p[c]) * p[3] / 255);
    }
    return true;
}

// The colour of each fully transparent pixel becomes black; its alpha stays 0. All levels are
// covered.
bool Image::CleanZeroAlphaPixelsToBlack()
{
    if (!IsPlainFormat() || m_Format != IF_RGBA || !PrepareToModify())
        return false;
    unsigned pixels = ComputeDataSize(GetNumLevels()) / 4;
    for (unsigned i = 0; i < pixels; ++i)
        if (m_Data[i * 4 + 3] == 0)
            m_Data[i * 4] = m_Data[i * 4 + 1] = m_Data[i * 4 + 2] = 0;
    return true;
}
