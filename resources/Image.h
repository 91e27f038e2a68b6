#pragma once
#include "core/math/Color.h"
#include "core/math/Rect.h"

#include <string>

class IFile;
class CFilePackLinked;
struct SPngSource;

// Pixel formats of images and cooked image files (the numbers are stored in ".ilz" files).
enum EImageFormat : unsigned char
{
    IF_Grayscale = 0,       // 8 bits, uploaded as alpha
    IF_RGB = 1,             // 8 bits per channel
    IF_RGBA = 2,            // 8 bits per channel
    IF_RGB565 = 3,          // 16 bits
    IF_RGBA4444 = 4,        // 16 bits
    IF_PVRTC2RGB = 5,       // compressed, 2 bits per pixel: only carried through
    IF_PVRTC2RGBA = 6,
    IF_PVRTC4RGB = 7,       // compressed, 4 bits per pixel: only carried through
    IF_PVRTC4RGBA = 8,
    IF_SingleChannel = 9,   // 8 bits, made in memory
    IF_Count = 10,
};

// The filters of Resample, chosen process-wide through Image::s_ResampleFilter.
enum EResampleFilter : unsigned
{
    RSF_Box,
    RSF_Triangle,
    RSF_Bell,
    RSF_BSpline,
    RSF_Hermite,
    RSF_Lanczos3,
    RSF_Mitchell,
    RSF_Count,
};

// An in-memory pixel buffer: reads PNG files and cooked ".ilz" images (loose or from the texture
// pack), converts them and writes them back. Rows are stored top-down as read, except for images read
// with the texture layout (and cooked images), whose rows are bottom-up as the driver uploads them and
// whose sizes are padded to powers of two. Mip levels follow each other in the data, each halving both
// sizes (not below 1). Images read from the texture pack point into its memory until PrepareToModify
// (every changing operation calls it). Not shared between threads.
//
// Every reader refuses pictures larger than MaxSize on a side, and files whose declared sizes exceed
// their data, with a log line; the image is then empty.
class Image
{
public:
    static constexpr unsigned MaxSize = 8192;
    static constexpr unsigned CookedHeaderSize = 15;

    Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image();

    // A zeroed buffer: 4 bytes per pixel make RGBA, 3 RGB, 1 a single channel. False for other sizes.
    bool Create(unsigned width, unsigned height, unsigned bytesPerPixel);

    // Reads sizes and format: from the texture pack when it holds the picture (path below the data
    // directory's "textures/", ".png" read as ".ilz"; never in cooking mode), from a loose ".ilz", or
    // from the PNG. With `textureLayout` a PNG is padded to powers of two and flipped by LoadData.
    // Plain gray PNGs load as IF_Grayscale, RGB as IF_RGB; anything with transparency (alpha channel,
    // palette, colour key) as IF_RGBA. Samples of 1-16 bits become 8 bits.
    bool LoadHeader(const char* path, bool textureLayout);
    // The pixels of the picture LoadHeader opened.
    bool LoadData();
    // LoadHeader without the texture layout, then LoadData.
    bool Load(const char* path);
    // Writes level 0 as PNG (path containing ".png"; 16-bit formats are widened to 8 bits per channel)
    // or every level as a cooked ".ilz" file. False when the format cannot be written or writing failed.
    bool Save(const char* path);
    // The cooked layout into an open writer. False when the stream took fewer bytes.
    bool SaveToFile(IFile* file);

    unsigned char* GetData() { return m_Data; }
    const unsigned char* GetData() const { return m_Data; }
    // Takes a buffer of GetDataSize() bytes allocated with new[]; the image owns it.
    void SetData(unsigned char* data);
    unsigned GetWidth() const { return m_Width; }
    unsigned GetHeight() const { return m_Height; }
    unsigned GetOrignalWidth() const { return m_OriginalWidth; }
    unsigned GetOrignalHeight() const { return m_OriginalHeight; }
    unsigned GetBPP() const { return m_BPP; }
    unsigned GetFormat() const { return m_Format; }
    unsigned GetPitch() const { return m_Pitch; }
    unsigned GetDataSize() const { return m_DataSize; }
    // 0: a single level without a chain.
    unsigned GetMipMapCount() const { return m_MipMapCount; }
    unsigned GetNumLevels() const { return m_MipMapCount ? m_MipMapCount : 1; }
    const std::string& GetFileName() const { return m_FileName; }
    bool IsTextureLayout() const { return m_TextureLayout; }
    bool OwnsData() const { return m_OwnsData; }
    bool IsEmpty() const { return m_Data == nullptr; }

    // Level 0 rows and pixels; null or no effect outside the image or for compressed formats.
    unsigned char* Scanline(unsigned y);
    bool GetRow(unsigned y, unsigned char* out) const;    // pitch bytes
    bool GetColumn(unsigned x, unsigned char* out) const; // height x bytes-per-pixel bytes
    ColorRGBA GetPixel(unsigned x, unsigned y) const;
    // The colour in the image's format (1-byte formats keep the alpha, 16-bit formats pack it).
    void SetPixel(unsigned x, unsigned y, const ColorRGBA& color);
    // Raw bytes-per-pixel bytes.
    void PutPixel(unsigned x, unsigned y, const unsigned char* bytes);

    const unsigned char* GetDataForMipMap(unsigned level) const;
    unsigned GetDataSizeForMipMap(unsigned level) const;
    unsigned GetMipMapWidth(unsigned level) const;
    unsigned GetMipMapHeight(unsigned level) const;

    // Frees everything; the image is empty.
    void Clear();
    // Every pixel of every level set to the colour.
    void Clear(const Color& color);
    Image* Clone() const;
    // Copies pack-held pixels into memory of its own. False only when out of memory.
    bool PrepareToModify();

    // The canvas operations keep only level 0 and work on uncompressed formats.
    bool FlipVertical(); // every level
    bool Crop(const IRect& rect);
    // Copies `rect` of `source` (same format) to (x, y), clipped to both images.
    bool CopyRect(int x, int y, const Image& source, const IRect& rect);
    bool Blit(int x, int y, const Image& source);
    // Rows and columns holding a pixel with alpha >= threshold; the whole image without alpha; an empty
    // rectangle when no pixel qualifies.
    IRect GetUsedRect(unsigned char threshold) const;
    // A quarter turn counter-clockwise / clockwise as the rows are stored. With `turnOriginalSize` the
    // original size turns too.
    bool RotateLeft(bool turnOriginalSize);
    bool RotateRight(bool turnOriginalSize);
    // Pads with zeros to at least that size, right and below, or (bottom) right and above.
    bool EnlargeCanvas(unsigned width, unsigned height, bool bottom);
    // Pads to the next powers of two (both the larger one when `square`).
    bool MakePowOf2(bool square, bool bottom);

    // Filtered resampling of level 0 (8-bit channels: gray, RGB, RGBA, single channel).
    bool Resize(unsigned width, unsigned height);
    // The source rectangle [sx0, sx1) x [sy0, sy1) resampled into [x0, x1) x [y0, y1) of `dst`, with the
    // filter s_ResampleFilter; both images must have the same 8-bit channel layout. Rectangles are
    // clipped to their images.
    static bool Resample(Image& dst, int x0, int y0, int x1, int y1, const Image& src, int sx0, int sy0, int sx1,
                         int sy1);
    // RGB and RGBA: appends half-size levels until `maxLevels` exist (0: a full chain down to 1 x 1).
    bool GenerateMipMaps(unsigned maxLevels);

    // Every conversion applies to all levels. False when the image's format does not allow it.
    bool Convert(unsigned format); // 1 drops alpha (forced), 3 to 565, 4 to 4444; others do nothing
    bool ConvertTo565();           // from RGB
    bool ConvertTo4444();          // from RGB or RGBA
    bool ConvertToGrayScale();     // RGB, RGBA, 4444: luminance into the colour channels
    bool ConvertToPVRTC(unsigned format); // not available on this platform: does nothing
    // RGBA to RGB; without `force` refused when a pixel has alpha below 250.
    bool RemoveAlphaChannel(bool force);
    bool PremultipleAlpha();
    bool CleanZeroAlphaPixelsToBlack();

    // Bytes of one level of that format and size.
    static unsigned GetLevelSize(unsigned format, unsigned bytesPerPixel, unsigned width, unsigned height);
    static unsigned NextPowerOfTwo(unsigned value);

    // The texture pack: opened from "data/textures.pack" below the application directory on first use.
    // Open replaces the pack (false, and no pack, when it cannot be opened); Close forgets it, so the
    // next use tries again. Images already read keep their bytes.
    static bool OpenTexturePack(const std::string& path);
    static void CloseTexturePack();

    // When set, the texture pack is never consulted and PNG files are always read.
    static bool s_CookingMode;
    static CFilePackLinked* s_TexturePack;
    // An EResampleFilter; Lanczos 3 at start.
    static unsigned s_ResampleFilter;

private:
    bool ReadCookedHeader(IFile* file, const char* path);
    bool ReadPngHeader(const char* path);
    bool LoadPngData();
    bool LoadCookedData();
    // Allocates an owned zeroed buffer and sets the level-0 fields for that size.
    bool Allocate(unsigned width, unsigned height, unsigned format, unsigned bytesPerPixel);
    void FreeData();
    // Replaces the data with an owned buffer of a single level of the given size.
    void Adopt(unsigned char* data, unsigned width, unsigned height);
    unsigned ComputeDataSize(unsigned levels) const;
    bool IsPlainFormat() const;
    bool RequirePlain(const char* operation) const;
    static void EnsureTexturePack();

    SPngSource* m_Png = nullptr;  // set while a PNG is being read
    IFile* m_PackFile = nullptr;  // set while the pixels live in a pack's (or cooked file's) memory
    unsigned char* m_Data = nullptr;
    bool m_OwnsData = false;
    unsigned m_DataSize = 0;
    unsigned char m_MipMapCount = 0;
    bool m_TextureLayout = false;
    unsigned short m_Width = 0;
    unsigned short m_Height = 0;
    std::string m_FileName;
    unsigned short m_Pitch = 0;
    unsigned char m_Format = IF_RGBA;
    unsigned short m_OriginalWidth = 0;
    unsigned short m_OriginalHeight = 0;
    unsigned char m_BPP = 0;

    static bool s_TexturePackTried;
};
