#pragma once
// The PNG codec behind Image, used only inside this folder. Every file is walked here first (signature,
// chunk lengths and order, header, checksums of the header and data) so that damage is named in the log
// and sizes are known before anything is allocated; libpng then decodes the checked bytes.
#include <cstddef>
#include <string>
#include <vector>

enum EPngStatus
{
    PNG_Ok,
    PNG_Damaged,  // not a PNG, truncated, bad checksums, sizes beyond the data
    PNG_TooLarge, // a side beyond Image::MaxSize
};

// A checked file, ready for decoding.
struct SPngSource
{
    unsigned width = 0;
    unsigned height = 0;
    // What the picture decodes to: 1 gray, 3 RGB, 4 RGBA (palettes, gray with alpha and colour keys).
    unsigned channels = 0;
    std::vector<unsigned char> stream;
};

namespace PngCodec
{
// Checks `bytes` and fills `source`. On failure `reason` says why (for the log).
EPngStatus Prepare(const unsigned char* bytes, size_t size, SPngSource& source, std::string& reason);
// Decodes into `out` (width x height x channels bytes, rows top-down). False, with `reason`, on damage.
bool Decode(const SPngSource& source, unsigned char* out, std::string& reason);
// Encodes 8-bit rows (top-down) of 1, 3 or 4 channels as a PNG file.
bool Encode(const unsigned char* pixels, unsigned width, unsigned height, unsigned channels,
            std::vector<unsigned char>& out);
} // namespace PngCodec
