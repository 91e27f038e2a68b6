/*
 * Checks a PNG held in memory by walking its chunks before libpng sees any of it, then decodes or
 * encodes it with libpng. Prepare refuses damaged files and pictures larger than Image::MaxSize on
 * a side. It also refuses image data too short for the declared size, so nothing is allocated for
 * such files. It fills an SPngSource with the sizes, the output channel count (1, 3 or 4) and the
 * stream up to the end chunk. Decode must receive that source and a buffer of height x width x
 * channels bytes. libpng errors jump back through Guarded, and the message is kept in an
 * SCodecContext.
 */
#include "resources/PngCodec_internal.h"

#include "core/STLString.h"
#include "resources/Image.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
// Every PNG starts with these eight bytes; Prepare compares them before reading any chunk.
const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Deflate cannot expand data by more than this (a 258-byte match costs at least two bits), so a file
// whose header promises more pixels than its data can hold is refused before anything is allocated.
constexpr uint64_t kMaxInflateRatio = 1032;
// Covers small images. Example: 512x512 RGBA at 8 bits needs 512 x (2048 + 1) = 1,049,088 filtered
// bytes, so image data shorter than 1016 bytes is refused.
constexpr uint64_t kInflateSlack = 1024;

// Colour type codes as stored in byte 9 of the header chunk; StoredSamples rejects any other
// value.
enum : unsigned
{
    kGray = 0,
    kRGB = 2,
    kPalette = 3,
    kGrayAlpha = 4,
    kRGBA = 6,
};

// Chunk lengths, picture sizes and checksums are big-endian 32-bit numbers.
unsigned ReadBE32(const unsigned char* p)
{
    return unsigned(p[0]) << 24 | unsigned(p[1]) << 16 | unsigned(p[2]) << 8 | unsigned(p[3]);
}

bool IsType(const unsigned char* type, const char* name)
{
    return std::memcmp(type, name, 4) == 0;
}

// Samples per pixel as stored, or 0 for a colour type / depth pair the format does not allow.
unsigned StoredSamples(unsigned colorType, unsigned depth)
{
    switch (colorType)
    {
    case kGray:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 ? 1 : 0;
    case kPalette:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 ? 1 : 0;
    case kRGB:
        return depth == 8 || depth == 16 ? 3 : 0;
    case kGrayAlpha:
        return depth == 8 || depth == 16 ? 2 : 0;
    case kRGBA:
        return depth == 8 || depth == 16 ? 4 : 0;
    default:
        return 0;
    }
}

// Bytes of filtered rows the image data must inflate to (each row of each interlace pass has a filter byte).
uint64_t FilteredSize(unsigned width, unsigned height, unsigned bitsPerPixel, bool interlaced)
{
    auto passSize = [&](unsigned x0, unsigned y0, unsigned dx, unsigned dy) -> uint64_t {
        if (width <= x0 || height <= y0)
            return 0;
        uint64_t columns = (uint64_t(width) - x0 + dx - 1) / dx;
        uint64_t rows = (uint64_t(height) - y0 + dy - 1) / dy;
        // Example: a row of 10 pixels of 1-bit gray takes (10 + 7) / 8 = 2 bytes plus the filter
        // byte, 3 bytes in all.
        return rows * ((columns * bitsPerPixel + 7) / 8 + 1);
    };
    if (!interlaced)
        return passSize(0, 0, 1, 1);
    // The Adam7 passes as start column, start row, column step and row step. A pass with no pixels
    // adds nothing; for example, a picture 4 wide has none in the second pass.
    static const unsigned kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    uint64_t total = 0;
    for (const auto& pass : kPasses)
        total += passSize(pass[0], pass[1], pass[2], pass[3]);
    return total;
}

// libpng reports errors by calling back and never returning: the callback notes the message and jumps
// to the setjmp in Guarded. Everything between holds only plain data, so the jump skips no destructor,
// and no C++ exception is ever thrown through libpng's frames.
struct SCodecContext
{
    const unsigned char* input = nullptr;
    size_t inputSize = 0;
    size_t position = 0;
    std::vector<unsigned char>* output = nullptr;
    bool outOfMemory = false;
    // Filled by OnError and handed out as the failure reason; snprintf truncates longer messages
    // to fit.
    char message[200] = {};
};

SCodecContext& ContextOf(png_structp png)
{
    return *static_cast<SCodecContext*>(png_get_error_ptr(png));
}

void OnError(png_structp png, png_const_charp message)
{
    SCodecContext& context = ContextOf(png);
    std::snprintf(context.message, sizeof(context.message), "%s", message ? message : "libpng error");
    // Does not return: control comes back at the setjmp in Guarded, which then returns false.
    png_longjmp(png, 1);
}

// Warnings concern chunks the engine does not use (colour profiles, text); the picture is fine.
void OnWarning(png_structp, png_const_charp)
{
}

void ReadFromMemory(png_structp png, png_bytep out, size_t length)
{
    auto& context = *static_cast<SCodecContext*>(png_get_io_ptr(png));
    // Comparing with the bytes that remain cannot overflow. png_error does not return, so the copy
    // never reads past the input.
    if (length > context.inputSize - context.position)
        png_error(png, "unexpected end of file");
    std::memcpy(out, context.input + context.position, length);
    context.position += length;
}

void WriteToMemory(png_structp png, png_bytep data, size_t length)
{
    auto& context = *static_cast<SCodecContext*>(png_get_io_ptr(png));
    // Exceptions must not cross libpng's C frames, so a failed insert becomes a flag and then a
    // png_error.
    try
    {
        context.output->insert(context.output->end(), data, data + length);
    }
    catch (...)
    {
        context.outOfMemory = true;
    }
    if (context.outOfMemory)
        png_error(png, "out of memory");
}

// Output goes to a vector, so there is nothing to flush.
void FlushMemory(png_structp)
{
}

using PngWork = void (*)(png_structp, png_infop, void*);

// setjmp returns 0 when it is armed and nonzero after a jump. The work runs inside this frame, so
// the jump target is still live.
bool Guarded(png_structp png, png_infop info, PngWork work, void* argument)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    work(png, info, argument);
    return true;
}

struct SDecodeJob
{
    unsigned width, height, channels;
    png_bytepp rows;
};

void DecodeWork(png_structp png, png_infop info, void* argument)
{
    const auto& job = *static_cast<const SDecodeJob*>(argument);
    png_read_info(png, info);
    // The caller's rows were sized from the header Prepare checked; a different header is refused
    // rather than letting it overrun them.
    if (png_get_image_width(png, info) != job.width || png_get_image_height(png, info) != job.height)
        png_error(png, "header differs from the checked one");
    unsigned colorType = png_get_color_type(png, info);
    // Palettes, 1-4 bit gray and colour keys (tRNS) expand to 8-bit samples and an alpha channel.
    png_set_expand(png);
    png_set_scale_16(png);
    // Prepare chooses 4 channels for palettes, alpha and colour keys. Gray sources become RGB, and
    // a missing alpha is filled opaque (0xFF) after the colour.
    if (job.channels == 4)
    {
        if (!(colorType & PNG_COLOR_MASK_COLOR))
            png_set_gray_to_rgb(png);
        // A palette or colour key whose transparency libpng dropped as invalid still needs alpha.
        if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    // Lets png_read_image assemble the seven interlace passes into whole rows.
    png_set_interlace_handling(png);
    // Must follow every transform setting, so that the queried channels and row size reflect them.
    png_read_update_info(png, info);
    // Guarantees that each decoded row fits the width x channels bytes the caller provided.
    if (png_get_channels(png, info) != job.channels || png_get_bit_depth(png, info) != 8 ||
        png_get_rowbytes(png, info) != size_t(job.width) * job.channels)
        png_error(png, "unexpected decoded layout");
    png_read_image(png, job.rows);
}

struct SEncodeJob
{
    unsigned width, height, channels;
    png_bytepp rows;
};

void EncodeWork(png_structp png, png_infop info, void* argument)
{
    const auto& job = *static_cast<const SEncodeJob*>(argument);
    // 1 channel is written as gray, 3 as RGB and 4 as RGBA, always with 8-bit samples and no
    // interlacing.
    int colorType = job.channels == 1 ? PNG_COLOR_TYPE_GRAY : job.channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA;
    png_set_IHDR(png, info, job.width, job.height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, job.rows);
    png_write_end(png, nullptr);
}
} // namespace

EPngStatus PngCodec::Prepare(const unsigned char* bytes, size_t size, SPngSource& source, std::string& reason)
{
    // Reset first, so every failure leaves an empty source.
    source = SPngSource();
    if (!bytes || size < 8 || std::memcmp(bytes, kSignature, 8) != 0)
    {
        reason = "not a PNG file";
        return PNG_Damaged;
    }
    const unsigned char* header = nullptr;
    unsigned char zlibHead[2] = {};
    uint64_t dataBytes = 0;
    bool sawData = false, dataEnded = false, sawPalette = false, sawKey = false;
    size_t position = 8;
    while (position < size)
    {
        // A chunk is a 4-byte length, a 4-byte type, the payload and a 4-byte checksum, so 12
        // bytes of overhead.
        if (size - position < 12)
        {
            reason = "truncated chunk";
            return PNG_Damaged;
        }
        unsigned length = ReadBE32(bytes + position);
        // The format caps lengths at 2^31 - 1. The size - position - 12 form cannot wrap, because
        // at least 12 bytes remain here.
        if (length > 0x7FFFFFFFu || length > size - position - 12)
        {
            reason = "truncated chunk";
            return PNG_Damaged;
        }
        const unsigned char* type = bytes + position + 4;
        const unsigned char* payload = type + 4;
        bool isHeader = IsType(type, "IHDR"), isData = IsType(type, "IDAT"), isEnd = IsType(type, "IEND");
        if (!header && !isHeader)
        {
            reason = "the header is not the first chunk";
            return PNG_Damaged;
        }
        // The checksum covers type and payload (length + 4 bytes); only the header and image data
        // chunks are checked.
        if ((isHeader || isData) && crc32(0L, type, length + 4) != ReadBE32(payload + length))
        {
            reason = "checksum mismatch";
            return PNG_Damaged;
        }
        if (isHeader)
        {
            if (header || length != 13)
            {
                reason = "bad header chunk";
                return PNG_Damaged;
            }
            header = payload;
        }
        else if (isData)
        {
            if (dataEnded)
            {
                reason = "image data split by other chunks";
                return PNG_Damaged;
            }
            sawData = true;
            // The first two bytes of the zlib stream, wherever the chunks split them.
            for (unsigned i = 0; i < length && dataBytes + i < 2; ++i)
                zlibHead[dataBytes + i] = payload[i];
            dataBytes += length;
        }
        else
        {
            // Any other chunk after image data ends it, so a later IDAT is refused. Palette and
            // colour key count only before the data.
            dataEnded = sawData;
            if (!sawData)
            {
                sawPalette = sawPalette || IsType(type, "PLTE");
                sawKey = sawKey || IsType(type, "tRNS");
            }
        }
        // Breaking after the end chunk leaves position just past it; that bounds the stream kept
        // below.
        position += 12 + size_t(length);
        if (isEnd)
            break;
    }
    if (!header || dataBytes == 0)
    {
        reason = header ? "no image data" : "no header";
        return PNG_Damaged;
    }

    unsigned width = ReadBE32(header), height = ReadBE32(header + 4);
    unsigned depth = header[8], colorType = header[9];
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
    {
        reason = "bad picture size";
        return PNG_Damaged;
    }
    unsigned samples = StoredSamples(colorType, depth);
    if (!samples)
    {
        reason = STLString::format("colour type %u with %u-bit samples", colorType, depth);
        return PNG_Damaged;
    }
    // Bytes 10 and 11 (compression and filter method) must be 0; byte 12 (interlace) must be 0 or
    // 1.
    if (header[10] != 0 || header[11] != 0 || header[12] > 1)
    {
        reason = "unknown compression, filter or interlace method";
        return PNG_Damaged;
    }
    if (colorType == kPalette && !sawPalette)
    {
        reason = "no palette before the image data";
        return PNG_Damaged;
    }
    // Checked after the damage checks; reason then holds only the sizes.
    if (width > Image::MaxSize || height > Image::MaxSize)
    {
        reason = STLString::format("%ux%u", width, height);
        return PNG_TooLarge;
    }
    uint64_t raw = FilteredSize(width, height, samples * depth, header[12] == 1);
    if (raw > dataBytes * kMaxInflateRatio + kInflateSlack)
    {
        reason = "declared size exceeds its data";
        return PNG_Damaged;
    }

    // PNG forbids preset dictionaries and other zlib methods: name them here rather than as a
    // decoder's message.
    unsigned cmf = zlibHead[0], flags = zlibHead[1];
    // The zlib header must name deflate (method 8) with a window code of 7 or less, form a
    // multiple of 31 with its flags byte, and carry no preset-dictionary bit.
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flags) % 31 != 0 || (flags & 0x20))
    {
        reason = "bad compressed data header";
        return PNG_Damaged;
    }

    source.width = width;
    source.height = height;
    bool alpha = colorType == kPalette || colorType == kGrayAlpha || colorType == kRGBA || sawKey;
    // The count is 4 wherever transparency is possible, otherwise 1 for gray and 3 for RGB;
    // DecodeWork produces exactly this layout.
    source.channels = alpha ? 4 : colorType == kGray ? 1 : 3;
    // Bytes after the end chunk are not the decoder's business.
    source.stream.assign(bytes, bytes + position);
    return PNG_Ok;
}

bool PngCodec::Decode(const SPngSource& source, unsigned char* out, std::string& reason)
{
    SCodecContext context;
    context.input = source.stream.data();
    context.inputSize = source.stream.size();
    // out must hold height rows of width x channels bytes; the row pointers let libpng write each
    // row in place.
    std::vector<png_bytep> rows(source.height);
    size_t pitch = size_t(source.width) * source.channels;
    for (unsigned y = 0; y < source.height; ++y)
        rows[y] = out + y * pitch;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, &OnError, &OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        reason = "out of memory";
        return false;
    }
    // The checker has measured the file: the decoder's own size limits would only get in the way.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    // Reads from the checked stream in memory.
    png_set_read_fn(png, &context, &ReadFromMemory);
    SDecodeJob job{source.width, source.height, source.channels, rows.data()};
    bool decoded = Guarded(png, info, &DecodeWork, &job);
    // Both structs are freed whether or not decoding succeeded.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!decoded)
        reason = context.message;
    return decoded;
}

bool PngCodec::Encode(const unsigned char* pixels, unsigned width, unsigned height, unsigned channels,
                      std::vector<unsigned char>& out)
{
    out.clear();
    if (!pixels || width == 0 || height == 0 || (channels != 1 && channels != 3 && channels != 4))
        return false;
    SCodecContext context;
    context.output = &out;
    std::vector<png_bytep> rows(height);
    size_t pitch = size_t(width) * channels;
    // libpng's row type is non-const.
    for (unsigned y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(pixels + y * pitch);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, &OnError, &OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, &context, &WriteToMemory, &FlushMemory);
    SEncodeJob job{width, height, channels, rows.data()};
    bool encoded = Guarded(png, info, &EncodeWork, &job);
    png_destroy_write_struct(&png, &info);
    // A failure can leave partial bytes behind; clearing them leaves out empty whenever the result
    // is false.
    if (!encoded)
        out.clear();
    return encoded;
}
