/*
 * Shared host helpers: choosing the host kind from the --headless value, a frame clock that
 * forwards to GClock, loading and preparing cursor pictures, and decoding UTF-8 text input.
 * LoadCursorImage reads a PNG through libpng's simplified API, scales the hot spot and hands the
 * result to PrepareCursorImage. PrepareCursorImage checks the size, the buffer length and the hot
 * spot before premultiplying the colours into a CursorImage. DecodeUTF8 walks a null-terminated
 * string and yields one code point per sequence.
 */
#include "host/host_internal.h"
#include "platform/PlatformClock.h"

#include <png.h>

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------------------------------
// Host choice
// ---------------------------------------------------------------------------------------------------

EHostKind ChooseHostKind(const char* headlessSetting)
{
    // Null, empty and "0" all mean the window, while any other unknown value such as "yes" falls
    // through to the log line and Headless.
    if (!headlessSetting || !*headlessSetting || std::strcmp(headlessSetting, "0") == 0)
        return EHostKind::Window;
    if (std::strcmp(headlessSetting, "offscreen") == 0)
        return EHostKind::HeadlessOffscreen;
    // Whoever sets it at all wants no window; "1" is the documented value.
    if (std::strcmp(headlessSetting, "1") != 0)
        VeskLog(LOG_General, "--headless=%s is not 0, 1 or offscreen: running headless without drawing", headlessSetting);
    return EHostKind::Headless;
}

// ---------------------------------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------------------------------

namespace
{
class CPlatformFrameClock : public IFrameClock
{
public:
    // Without a GClock the clock reads 0.0 and Sleep returns at once instead of calling through a
    // null pointer.
    double GetSeconds() override { return GClock ? GClock->GetSeconds() : 0.0; }
    void Sleep(unsigned milliseconds) override
    {
        if (GClock)
            GClock->Sleep(milliseconds);
    }
};
}

IFrameClock& GetPlatformFrameClock()
{
    // A function-local static is created on the first call and shared by every caller, so the
    // returned reference stays valid for the rest of the process.
    static CPlatformFrameClock s_Clock;
    return s_Clock;
}

// ---------------------------------------------------------------------------------------------------
// Cursor pictures
// ---------------------------------------------------------------------------------------------------

namespace
{
// The size the cursor pictures are drawn at, with the hot spot in those pixels; pictures of other
// sizes scale the hot spot from these.
constexpr unsigned kCursorWidth = 44;
constexpr unsigned kCursorHeight = 53;
constexpr int kCursorHotX = 20;
constexpr int kCursorHotY = 25;
// Anything larger is not a cursor; refuse before allocating.
constexpr unsigned kMaxCursorSide = 256;
}

bool LoadCursorImage(const std::string& path, CursorImage& image, std::string& error)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
    {
        // png.message holds libpng's reason when it sets one; an empty message falls back to a
        // fixed text.
        error = png.message[0] ? png.message : "cannot read";
        png_image_free(&png);
        return false;
    }
    // The size comes from the header alone, so an oversized file is refused before PNG_IMAGE_SIZE
    // sizes the pixel buffer.
    if (png.width == 0 || png.height == 0 || png.width > kMaxCursorSide || png.height > kMaxCursorSide)
    {
        error = "size " + std::to_string(png.width) + " x " + std::to_string(png.height) + " is not a cursor";
        png_image_free(&png);
        return false;
    }
    // Asking for RGBA makes libpng convert any source format to four straight-alpha bytes per
    // pixel, the layout PrepareCursorImage expects.
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr))
    {
        error = png.message[0] ? png.message : "cannot decode";
        png_image_free(&png);
        return false;
    }

    HostCursorPicture picture;
    picture.width = png.width;
    picture.height = png.height;
    // The hot spot scales with the picture, computed in 64 bits, and is clamped to the last column
    // or row: an 88 x 106 picture gets (20*88/44, 25*106/53) = (40, 50), and a 1 x 1 picture gets
    // (0, 0).
    picture.hotX = std::min(int(uint64_t(kCursorHotX) * png.width / kCursorWidth), int(png.width) - 1);
    picture.hotY = std::min(int(uint64_t(kCursorHotY) * png.height / kCursorHeight), int(png.height) - 1);
    picture.rgba = std::move(pixels);
    return PrepareCursorImage(picture, image, error);
}

bool PrepareCursorImage(const HostCursorPicture& picture, CursorImage& image, std::string& error)
{
    if (picture.width == 0 || picture.height == 0 || picture.width > kMaxCursorSide || picture.height > kMaxCursorSide)
    {
        error = "size " + std::to_string(picture.width) + " x " + std::to_string(picture.height) + " is not a cursor";
        return false;
    }
    // The buffer must hold exactly width x height x 4 bytes, so every pixel has all four channels.
    if (picture.rgba.size() != size_t(picture.width) * picture.height * 4)
    {
        error = "the pixels do not fill " + std::to_string(picture.width) + " x " + std::to_string(picture.height);
        return false;
    }
    if (picture.hotX < 0 || picture.hotY < 0 || picture.hotX >= int(picture.width) || picture.hotY >= int(picture.height))
    {
        error = "the hot spot lies outside the picture";
        return false;
    }
    // X11 colour cursors take premultiplied alpha and SDL hands the pixels over as they are.
    std::vector<uint8_t> pixels(picture.rgba.begin(), picture.rgba.end());
    // Each colour channel becomes channel * alpha / 255, rounded to nearest: with alpha 128 a
    // channel of 255 gives (255*128 + 127) / 255 = 128, and alpha 0 clears the colour.
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
    {
        unsigned alpha = pixels[i + 3];
        for (int c = 0; c < 3; ++c)
            pixels[i + c] = uint8_t((pixels[i + c] * alpha + 127) / 255);
    }
    image.width = picture.width;
    image.height = picture.height;
    image.hotX = picture.hotX;
    image.hotY = picture.hotY;
    image.rgba = std::move(pixels);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Text input
// ---------------------------------------------------------------------------------------------------

std::vector<uint32_t> DecodeUTF8(const char* text)
{
    std::vector<uint32_t> codes;
    if (!text)
        return codes;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p)
    {
        unsigned char lead = *p;
        // The lead byte's high bits give the continuation count: 0xxxxxxx none, 110xxxxx one,
        // 1110xxxx two, 11110xxx three; a stray continuation byte or 0xF8 and above gets -1.
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        if (extra < 0)
        {
            codes.push_back(0xFFFD);
            ++p;
            continue;
        }
        // The lead keeps only its payload bits (0x3F >> extra gives 0x1F, 0x0F, 0x07). For C3 A9:
        // 0xC3 & 0x1F = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        int i = 1;
        for (; i <= extra; ++i)
        {
            // The terminating NUL is not a continuation byte, so a sequence cut off by the end of
            // the string stops here and nothing past it is read.
            if ((p[i] & 0xC0) != 0x80)
                break;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (i <= extra)
        {
            // Truncated sequence: skip the lead byte and the continuation bytes seen so far.
            codes.push_back(0xFFFD);
            p += i;
            continue;
        }
        static const uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
        // Overlong forms (C0 80 decodes to 0, below the two-byte minimum 0x80), values past
        // U+10FFFF and UTF-16 surrogates become U+FFFD but still consume the whole sequence.
        if (code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = 0xFFFD;
        codes.push_back(code);
        p += extra + 1;
    }
    return codes;
}
