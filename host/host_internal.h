#pragma once
#include "core/Check.h"
#include "host/host.h"

#include <cstdint>
#include <string>
#include <vector>

// Pieces shared by the host implementations (and their tests); not for other folders.

// The SDL host on a given video driver ("offscreen" for the headless host's pixels; null for the
// default). The headless host uses it only for its window and GL context, never for events.
std::unique_ptr<IHost> CreateSDLHostForDriver(const char* driver);

// Keeps freed memory at the top of the heap instead of handing it back at once. Software GL (Mesa) frees
// and reallocates its vertex upload blocks on every draw of client-side arrays; with the default trim
// threshold each cycle shrinks and regrows the heap, and the page faults cost more than the drawing.
// Called once a GL context exists; a no-op where the C library has no such setting.
void KeepHeapForGL();

// The SDL scancode of a virtual-key code (host.h, IsKeyDown), or 0 (SDL_SCANCODE_UNKNOWN) for codes
// the shell does not know. Shift, Control and Alt name the left key; IsKeyDown also checks the right one.
int SDLScancodeOfVirtualKey(int virtualKey);

// The size the X server gives a window now (SDL reports the size it asked for, which a window manager
// or its absence may not have granted). False when it cannot be read.
bool QueryX11WindowSize(void* display, unsigned long window, int& width, int& height);

// Set by the signal handlers of InstallHostSignalHandlers; each call reports and clears one flag.
bool TakeHostQuitSignal();
bool TakeHostRaiseSignal();

// A cursor picture: premultiplied RGBA rows, top row first, and its hot spot.
struct CursorImage
{
    unsigned width = 0;
    unsigned height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint8_t> rgba;
};

// The cursor pictures are drawn at 44 x 53 with the hot spot at (20, 25); a picture of another size gets
// the hot spot scaled to match. False (with the reason in `error`) when the file is missing or not a PNG.
bool LoadCursorImage(const std::string& path, CursorImage& image, std::string& error);

// The application's picture as the desktop takes it (premultiplied). False, with the reason in `error`,
// for an empty or oversized picture, a pixel buffer of the wrong size or a hot spot outside it.
bool PrepareCursorImage(const HostCursorPicture& picture, CursorImage& image, std::string& error);

// The code points of a UTF-8 text; a malformed sequence yields one U+FFFD and decoding goes on.
std::vector<uint32_t> DecodeUTF8(const char* text);
