#include "resources/PngCodec_internal.h"

#include "core/STLString.h"
#include "resources/Image.h"

#include <pnglite.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Deflate cannot expand data by more than this (a 258-byte match costs at least two bits), so a file
// whose header promises more pixels than its data can hold is refused before anything is allocated.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kInflateSlack = 1024;

unsigned ReadBE32(const unsigned char* p)
{
    return unsigned(p[0]) << 24 | unsigned(p[1]) << 16 | unsigned(p[2]) << 8 | unsigned(p[3]);
}

void AppendBE32(std::vector<unsigned char>& out, unsigned value)
{
    out.push_back((unsigned char)(value >> 24));
    out.push_back((unsigned char)(value >> 16));
    out.push_back((unsigned char)(value >> 8));
    out.push_back((unsigned char)value);
}

void AppendChunk(std::vector<unsigned char>& out, const char* type, const unsigned char* data, size_t length)
{
    AppendBE32(out, unsigned(length));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (length)
        out.insert(out.end(), data, data + length);
    AppendBE32(out, unsigned(crc32(0L, out.data() + start, uInt(length + 4))));
}

bool IsType(const unsigned char* type, const char* name)
{
    return std::memcmp(type, name, 4) == 0;
}

// pnglite writes its checksum just past a full output buffer when the data does not compress; a little
// slack keeps that inside the allocation, and zeroed memory keeps short image data deterministic.
void* PngAlloc(size_t size)
{
    return std::calloc(size + 16, 1);
}

void PngFree(void* memory)
{
    std::free(memory);
}

void EnsureInitialized()
{
    static const bool s_Initialized = [] {
        png_init(&PngAlloc, &PngFree);
        return true;
    }();
    (void)s_Initialized;
}

struct SReadCursor
{
    const unsigned char* data;
    size_t size;
    size_t position;
};

unsigned ReadCallback(void* output, size_t size, size_t count, void* user)
{
    auto* cursor = static_cast<SReadCursor*>(user);
    if (size == 0)
        return 0;
    size_t left = cursor->size - cursor->position;
    size_t wanted = count <= left / size ? size * count : left - left % size;
    if (output && wanted)
        std::memcpy(output, cursor->data + cursor->position, wanted);
    cursor->position += wanted;
    return unsigned(wanted / size);
}

unsigned WriteCallback(void* input, size_t size, size_t count, void* user)
{
    auto* out = static_cast<std::vector<unsigned char>*>(user);
    const auto* bytes = static_cast<const unsigned char*>(input);
    out->insert(out->end(), bytes, bytes + size * count);
    return unsigned(count);
}

// Whether the image data of an encoded file inflates to exactly `expected` bytes.
bool DataInflatesTo(const std::vector<unsigned char>& file, uint64_t expected)
{
    size_t position = 8;
    while (position + 12 <= file.size())
    {
        unsigned length = ReadBE32(file.data() + position);
        if (length > file.size() - position - 12)
            return false;
        if (IsType(file.data() + position + 4, "IDAT"))
        {
            z_stream stream{};
            if (inflateInit(&stream) != Z_OK)
                return false;
            stream.next_in = const_cast<unsigned char*>(file.data() + position + 8);
            stream.avail_in = length;
            unsigned char scratch[65536];
            uint64_t produced = 0;
            int result = Z_OK;
            while (result == Z_OK)
            {
                stream.next_out = scratch;
                stream.avail_out = sizeof(scratch);
                result = inflate(&stream, Z_NO_FLUSH);
                produced += sizeof(scratch) - stream.avail_out;
            }
            inflateEnd(&stream);
            return result == Z_STREAM_END && produced == expected;
        }
        position += 12 + size_t(length);
    }
    return false;
}

unsigned char ColorType(unsigned channels)
{
    return channels == 1 ? PNG_GREYSCALE : channels == 3 ? PNG_TRUECOLOR : PNG_TRUECOLOR_ALPHA;
}

// The whole file written here, for data pnglite cannot hold in its fixed-size output buffer.
bool EncodeDirectly(const unsigned char* pixels, unsigned width, unsigned height, unsigned channels,
                    std::vector<unsigned char>& out)
{
    size_t row = size_t(width) * channels;
    std::vector<unsigned char> filtered((row + 1) * height);
    for (unsigned y = 0; y < height; ++y)
    {
        filtered[y * (row + 1)] = 0;
        std::memcpy(&filtered[y * (row + 1) + 1], pixels + y * row, row);
    }
    uLongf packedSize = compressBound(uLong(filtered.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, filtered.data(), uLong(filtered.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    unsigned char header[13] = {};
    for (int i = 0; i < 4; ++i)
    {
        header[i] = (unsigned char)(width >> (24 - 8 * i));
        header[4 + i] = (unsigned char)(height >> (24 - 8 * i));
    }
    header[8] = 8;
    header[9] = ColorType(channels);
    out.assign(kSignature, kSignature + 8);
    AppendChunk(out, "IHDR", header, sizeof(header));
    AppendChunk(out, "IDAT", packed.data(), packedSize);
    AppendChunk(out, "IEND", nullptr, 0);
    return true;
}
} // namespace

EPngStatus PngCodec::Prepare(const unsigned char* bytes, size_t size, SPngSource& source, std::string& reason)
{
    source = SPngSource();
    if (!bytes || size < 8 || std::memcmp(bytes, kSignature, 8) != 0)
    {
        reason = "not a PNG file";
        return PNG_Damaged;
    }
    const unsigned char* header = nullptr;
    std::vector<std::pair<const unsigned char*, unsigned>> data;
    uint64_t dataBytes = 0;
    bool sawData = false, dataEnded = false;
    size_t position = 8;
    while (position < size)
    {
        if (size - position < 12)
        {
            reason = "truncated chunk";
            return PNG_Damaged;
        }
        unsigned length = ReadBE32(bytes + position);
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
            if (length)
                data.emplace_back(payload, length);
            dataBytes += length;
        }
        else
        {
            dataEnded = sawData;
            if (isEnd)
                break;
        }
        position += 12 + size_t(length);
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
    if (colorType != PNG_GREYSCALE && colorType != PNG_TRUECOLOR && colorType != PNG_TRUECOLOR_ALPHA)
        return PNG_WrongColorType;
    if (header[10] != 0 || header[11] != 0)
    {
        reason = "unknown compression or filter method";
        return PNG_Damaged;
    }
    if (depth != 8 || header[12] != 0)
    {
        reason = depth != 8 ? STLString::format("%u-bit channels", depth) : std::string("interlaced");
        return PNG_Unsupported;
    }
    if (width > Image::MaxSize || height > Image::MaxSize)
    {
        reason = STLString::format("%ux%u", width, height);
        return PNG_TooLarge;
    }
    unsigned channels = colorType == PNG_GREYSCALE ? 1 : colorType == PNG_TRUECOLOR ? 3 : 4;
    uint64_t raw = uint64_t(height) * (uint64_t(width) * channels + 1);
    if (raw > dataBytes * kMaxInflateRatio + kInflateSlack)
    {
        reason = "declared size exceeds its data";
        return PNG_Damaged;
    }

    // pnglite prints zlib's message for a stream it cannot start, and that message is null when the
    // stream asks for a preset dictionary (which PNG forbids): refuse such headers here.
    const unsigned char* zlib = data.front().first;
    unsigned cmf = zlib[0], flags = data.front().second > 1 ? zlib[1] : (data.size() > 1 ? data[1].first[0] : 0);
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flags) % 31 != 0 || (flags & 0x20))
    {
        reason = "bad compressed data header";
        return PNG_Damaged;
    }

    source.width = width;
    source.height = height;
    source.channels = channels;
    std::vector<unsigned char>& stream = source.stream;
    stream.reserve(8 + 25 + 12 + size_t(dataBytes) + 12);
    stream.assign(kSignature, kSignature + 8);
    AppendChunk(stream, "IHDR", header, 13);
    // One data chunk: pnglite fails on empty chunks and on anything between data chunks.
    AppendBE32(stream, unsigned(dataBytes));
    size_t typeStart = stream.size();
    stream.insert(stream.end(), {'I', 'D', 'A', 'T'});
    for (const auto& [bytesOfChunk, length] : data)
        stream.insert(stream.end(), bytesOfChunk, bytesOfChunk + length);
    AppendBE32(stream, unsigned(crc32(0L, stream.data() + typeStart, uInt(dataBytes + 4))));
    AppendChunk(stream, "IEND", nullptr, 0);
    return PNG_Ok;
}

bool PngCodec::Decode(const SPngSource& source, unsigned char* out, std::string& reason)
{
    EnsureInitialized();
    png_t png;
    std::memset(&png, 0, sizeof(png));
    SReadCursor cursor{source.stream.data(), source.stream.size(), 0};
    int result = png_open_read(&png, &ReadCallback, &cursor);
    if (result == PNG_NO_ERROR && (png.width != source.width || png.height != source.height || png.bpp != source.channels))
        result = PNG_HEADER_ERROR;
    if (result == PNG_NO_ERROR)
        result = png_get_data(&png, out);
    if (result != PNG_NO_ERROR)
    {
        reason = png_error_string(result);
        return false;
    }
    return true;
}

bool PngCodec::Encode(const unsigned char* pixels, unsigned width, unsigned height, unsigned channels,
                      std::vector<unsigned char>& out)
{
    out.clear();
    if (!pixels || width == 0 || height == 0 || (channels != 1 && channels != 3 && channels != 4))
        return false;
    EnsureInitialized();
    png_t png;
    std::memset(&png, 0, sizeof(png));
    png_open_write(&png, &WriteCallback, &out);
    png_set_data(&png, width, height, 8, ColorType(channels), const_cast<unsigned char*>(pixels));
    // pnglite cannot tell when its data did not fit (pictures that do not compress): check, and write
    // such files here.
    uint64_t expected = uint64_t(height) * (uint64_t(width) * channels + 1);
    if (DataInflatesTo(out, expected))
        return true;
    return EncodeDirectly(pixels, width, height, channels, out);
}
