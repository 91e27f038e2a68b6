/*
 * Tests the platform host layer: choosing the host kind from a developer setting, decoding UTF-8
 * text input, loading cursor pictures, the single-instance lock, and the headless host with and
 * without an offscreen GL context. Cursor pictures are first written into a temporary folder by
 * WritePng through libpng's simplified API, then read back through LoadCursorImage. The lock tests
 * acquire, contend for and release the lock within one process and inspect the lock file between
 * steps. Headless tests feed events through the host's own queue and draw with GL functions
 * fetched through GetProcAddress.
 */
#include "host/host.h"
#include "host/host_internal.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A picture of one colour with a given alpha.
void WritePng(const fs::path& path, unsigned width, unsigned height, const uint8_t rgba[4])
{
    // Four bytes per pixel; converting width to size_t first makes the whole product size_t.
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        std::memcpy(&pixels[i], rgba, 4);
    png_image png;
    // The simplified libpng API needs a zeroed png_image, with only version, size and format set,
    // before a write.
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = PNG_FORMAT_RGBA;
    // Arguments: no 16-to-8-bit conversion, row stride 0 (derived from the width), no colour map.
    // A failing ASSERT here returns only from WritePng, not from the calling test.
    ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr)) << png.message;
}
}

// ---------------------------------------------------------------------------------------------------
// Host choice and text input
// ---------------------------------------------------------------------------------------------------

TEST(Host, ChooseHostKindFromTheDeveloperSetting)
{
    // A null pointer stands for an unset setting. Unset, empty and "0" give a window, "offscreen"
    // gives the offscreen headless host, and any other text gives the plain headless host.
    const std::pair<const char*, EHostKind> cases[] = {
        {nullptr, EHostKind::Window},   {"", EHostKind::Window},
        {"0", EHostKind::Window},       {"1", EHostKind::Headless},
        {"offscreen", EHostKind::HeadlessOffscreen},
        {"yes", EHostKind::Headless},  // anything else still means "no window"
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseHostKind(c.first), c.second) << (c.first ? c.first : "(unset)");
}

TEST(Host, DecodeUTF8)
{
    // Each ill-formed sequence decodes to one U+FFFD, and decoding resumes at the next byte, so
    // the 'a' after a bad or truncated lead byte survives.
    const std::pair<const char*, std::vector<uint32_t>> cases[] = {
        {"", {}},
        {"aZ", {'a', 'Z'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xFF" "a", {0xFFFD, 'a'}},              // not a lead byte
        {"\xC3" "a", {0xFFFD, 'a'}},              // truncated sequence
        {"\xC0\xAF", {0xFFFD}},                   // overlong "/"
        {"\xED\xA0\x80", {0xFFFD}},               // surrogate
        {"\xF4\x90\x80\x80", {0xFFFD}},           // above U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeUTF8(c.first), c.second) << c.first;
    // A null text decodes to nothing rather than failing.
    EXPECT_TRUE(DecodeUTF8(nullptr).empty());
}

// ---------------------------------------------------------------------------------------------------
// Cursor pictures
// ---------------------------------------------------------------------------------------------------

TEST(Host, CursorPicturesArePremultipliedWithTheirHotSpot)
{
    CTempFolder temp("vesk_host");
    const fs::path& folder = temp.Root();
    const uint8_t colour[4] = {200, 100, 50, 128};
    // The second picture is exactly twice the first in each dimension.
    WritePng(folder / "cursor.png", 44, 53, colour);
    WritePng(folder / "cursor2x.png", 88, 106, colour);

    CursorImage image;
    std::string error;
    ASSERT_TRUE(LoadCursorImage((folder / "cursor.png").string(), image, error)) << error;
    EXPECT_EQ(image.width, 44u);
    EXPECT_EQ(image.height, 53u);
    EXPECT_EQ(image.hotX, 20);
    // For 44x53 the hot spot is (20, 25); for the doubled picture below it is (40, 50), so it
    // scales with the picture.
    EXPECT_EQ(image.hotY, 25);
    ASSERT_EQ(image.rgba.size(), 44u * 53u * 4u);
    // X11 wants premultiplied colour: 200 * 128 / 255 = 100.4 and so on.
    EXPECT_EQ(image.rgba[0], 100);
    // 100 * 128 / 255 = 50.2, giving 50.
    EXPECT_EQ(image.rgba[1], 50);
    // 50 * 128 / 255 = 25.1, giving 25; alpha itself stays 128.
    EXPECT_EQ(image.rgba[2], 25);
    EXPECT_EQ(image.rgba[3], 128);

    // The same CursorImage is reused, so this load must overwrite the earlier result.
    ASSERT_TRUE(LoadCursorImage((folder / "cursor2x.png").string(), image, error)) << error;
    EXPECT_EQ(image.hotX, 40);
    EXPECT_EQ(image.hotY, 50);
}

// Three ways to fail: no file, a picture too large (300x300, while 88x106 loads), and a file that
// is not a PNG. Each must leave an error text and no pixels.
TEST(Host, BadCursorPicturesAreRefused)
{
    CTempFolder temp("vesk_host");
    const fs::path& folder = temp.Root();
    const uint8_t colour[4] = {1, 2, 3, 255};
    WritePng(folder / "huge.png", 300, 300, colour);
    // The temporary stream writes and closes the file at the end of this statement.
    std::ofstream(folder / "text.png") << "not a picture";

    for (const char* name : {"missing.png", "huge.png", "text.png"})
    {
        CursorImage image;
        std::string error;
        EXPECT_FALSE(LoadCursorImage((folder / name).string(), image, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_TRUE(image.rgba.empty()) << name;
    }
}

TEST(Host, ArtSetCursorsLoad)
{
    const fs::path textures = fs::path(SKEINLY_DATA_DIR) / "textures";
    for (const char* name : {"cursor_open", "cursor_grab", "cursor_point"})
    {
        fs::path path = textures / (std::string(name) + ".png");
        // A skip inside the loop ends the whole test at the first missing picture.
        if (!fs::exists(path))
            GTEST_SKIP() << path << " is not built";
        CursorImage image;
        std::string error;
        ASSERT_TRUE(LoadCursorImage(path.string(), image, error)) << name << ": " << error;
        EXPECT_EQ(image.width, 44u) << name;
        EXPECT_EQ(image.height, 53u) << name;
        EXPECT_EQ(image.hotX, 20) << name;
        EXPECT_EQ(image.hotY, 25) << name;
    }
}

// ---------------------------------------------------------------------------------------------------
// Single instance
// ---------------------------------------------------------------------------------------------------

TEST(Host, InstanceLockIsExclusiveUntilReleased)
{
    CTempFolder temp("vesk_host");
    const fs::path& folder = temp.Root();
    CInstanceLock first;
    ASSERT_EQ(first.Acquire(folder.string()), CInstanceLock::Acquired);
    EXPECT_TRUE(first.IsHeld());
    {
        // While held, the lock file holds the holder's process id as text.
        std::ifstream in(first.GetPath());
        long pid = 0;
        in >> pid;
        EXPECT_EQ(pid, long(::getpid()));
    }

    CInstanceLock second;
    // The lock refuses a second holder even within the same process.
    EXPECT_EQ(second.Acquire(folder.string()), CInstanceLock::AlreadyRunning);
    EXPECT_FALSE(second.IsHeld());
    // The holder is this very process: a raise request must never signal ourselves.
    EXPECT_FALSE(CInstanceLock::RequestRaise(folder.string()));

    first.Release();
    EXPECT_FALSE(first.IsHeld());
    // Release keeps the file but empties it, so file_size finds it with size 0.
    EXPECT_EQ(fs::file_size(folder / "skeinly.lock"), 0u) << "a released lock names no process";
    EXPECT_FALSE(CInstanceLock::RequestRaise(folder.string())) << "nobody holds it";
    EXPECT_EQ(second.Acquire(folder.string()), CInstanceLock::Acquired);
}

TEST(Host, InstanceLockWithoutAUsableFolderLetsTheGameRun)
{
    CTempFolder temp("vesk_host");
    CInstanceLock lock;
    // An empty folder and a folder that does not exist both give Unavailable rather than an error;
    // the lock does not create missing folders.
    EXPECT_EQ(lock.Acquire(""), CInstanceLock::Unavailable);
    EXPECT_EQ(lock.Acquire((temp.Root() / "missing" / "deeper").string()), CInstanceLock::Unavailable);
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_FALSE(CInstanceLock::RequestRaise(""));
}

// ---------------------------------------------------------------------------------------------------
// Headless host
// ---------------------------------------------------------------------------------------------------

TEST(Host, HeadlessEventsComeFromTheQueueInOrder)
{
    // Without the pixels option the headless host has no GL, so every GL lookup gives null.
    auto host = CreateHeadlessHost();
    ASSERT_EQ(host->CreateWindow({0, 0, 320, 240}), EHostCreate::Ok);
    EXPECT_FALSE(host->HasPixels());
    EXPECT_EQ(host->GetProcAddress("glClear"), nullptr);

    HostEvent move;
    move.type = EHostEvent::MouseMove;
    move.x = 12;
    move.y = 34;
    host->PushEvent(move);
    // PostQuit queues its Quit behind the pushed move, so the events are polled in push order.
    host->PostQuit();

    HostEvent event;
    ASSERT_TRUE(host->PollEvent(event));
    EXPECT_EQ(event.type, EHostEvent::MouseMove);
    // The mouse position follows the move once that event has been polled.
    EXPECT_EQ(host->GetMousePosition().x, 12);
    EXPECT_EQ(host->GetMousePosition().y, 34);
    ASSERT_TRUE(host->PollEvent(event));
    EXPECT_EQ(event.type, EHostEvent::Quit);
    EXPECT_FALSE(host->PollEvent(event));
}

TEST(Host, HeadlessOffscreenClearsAndReadsBack)
{
    using ClearColorFn = void (*)(float, float, float, float);
    using ClearFn = void (*)(unsigned);
    using ReadPixelsFn = void (*)(int, int, int, int, unsigned, unsigned, void*);
    using FinishFn = void (*)();
    // The GL values for the colour-buffer bit, RGBA format and unsigned-byte type, written here so
    // no GL header is needed.
    const unsigned kColorBufferBit = 0x4000, kRGBA = 0x1908, kUnsignedByte = 0x1401;

    HeadlessHostOptions options;
    options.pixels = true;
    auto host = CreateHeadlessHost(options);
    // A pretend 320x240 screen, set before the window exists; full screen later grows the surface
    // to it.
    host->SetDisplay(320, 240, {0, 0, 320, 240}, {});
    ASSERT_EQ(host->CreateWindow({0, 0, 64, 48}), EHostCreate::Ok);
    ASSERT_TRUE(host->HasPixels()) << "the offscreen GL context did not come up";

    auto clearColor = reinterpret_cast<ClearColorFn>(host->GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<ClearFn>(host->GetProcAddress("glClear"));
    auto readPixels = reinterpret_cast<ReadPixelsFn>(host->GetProcAddress("glReadPixels"));
    auto finish = reinterpret_cast<FinishFn>(host->GetProcAddress("glFinish"));
    // Every lookup must succeed before any of the pointers is called.
    ASSERT_TRUE(clearColor && clear && readPixels && finish);

    clearColor(0.2f, 0.4f, 0.6f, 1.0f);
    clear(kColorBufferBit);
    // Finish before reading back, so the clear has been carried out.
    finish();
    uint8_t pixel[4] = {};
    // (10, 20) lies inside the 64x48 window.
    readPixels(10, 20, 1, 1, kRGBA, kUnsignedByte, pixel);
    // RGB only: offscreen contexts may or may not carry alpha.
    EXPECT_NEAR(pixel[0], 51, 1);
    EXPECT_NEAR(pixel[1], 102, 1);
    EXPECT_NEAR(pixel[2], 153, 1);

    // Full screen: the far corner of the pretend screen has pixels as well (a surface that stayed at the
    // window size would leave this read untouched).
    ASSERT_TRUE(host->SetFullScreen(true));
    clearColor(0.6f, 0.2f, 0.4f, 1.0f);
    clear(kColorBufferBit);
    finish();
    // Filled with 7 so that a read that writes nothing stays detectable.
    uint8_t corner[4] = {7, 7, 7, 7};
    // (319, 239) is outside the 64x48 window but inside the 320x240 screen.
    readPixels(319, 239, 1, 1, kRGBA, kUnsignedByte, corner);
    EXPECT_NEAR(corner[0], 153, 1);
    EXPECT_NEAR(corner[1], 51, 1);
    EXPECT_NEAR(corner[2], 102, 1);

    host->SwapBuffers();
    // The count reflects the single SwapBuffers call.
    EXPECT_EQ(host->GetSwapCount(), 1u);
    host->DestroyWindow();
    // Destroying the window takes the GL context with it.
    EXPECT_FALSE(host->HasPixels());
    EXPECT_EQ(host->GetProcAddress("glClear"), nullptr);
}
