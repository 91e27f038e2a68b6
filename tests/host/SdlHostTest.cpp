/*
 * Feeds the SDL host synthetic SDL events under an X server and checks the host events it
 * produces, then checks the mapping from virtual-key codes to SDL scancodes. The helper functions
 * each build a zeroed SDL_Event of one kind addressed to a window id. Describe turns every host
 * event into a short string, so a whole event sequence compares in one assertion. The parts that
 * open a window skip or stop when DISPLAY is unset.
 */
#include "host/host.h"
#include "host/host_internal.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// The SDL host's translation of SDL events, fed with synthetic events under the test script's X server.
// (A test of the host layer itself, so it may speak SDL.)

namespace
{
// Only the fields that matter for each event type are printed; the alt and repeat flags are
// appended only when set.
std::string Describe(const HostEvent& e)
{
    switch (e.type)
    {
    case EHostEvent::Quit:
        return "quit";
    case EHostEvent::Activate:
        return e.active ? "active" : "inactive";
    case EHostEvent::Char:
        return "char " + std::to_string(e.code);
    case EHostEvent::KeyDown:
        return std::string("down ") + std::to_string(e.code) + (e.alt ? " alt" : "") + (e.repeat ? " repeat" : "");
    case EHostEvent::KeyUp:
        return std::string("up ") + std::to_string(e.code) + (e.alt ? " alt" : "");
    case EHostEvent::ButtonDown:
        return "press " + std::to_string(e.x) + "," + std::to_string(e.y);
    case EHostEvent::ButtonUp:
        return "release " + std::to_string(e.x) + "," + std::to_string(e.y);
    case EHostEvent::MouseMove:
        return "move " + std::to_string(e.x) + "," + std::to_string(e.y);
    case EHostEvent::RaiseRequest:
        return "raise";
    }
    // Reached only for a type value outside the enumeration.
    return "?";
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, Uint16 mod, Uint32 window, bool repeat = false)
{
    SDL_Event e;
    // Zeroing leaves every field not set below, such as the scancode and timestamp, at 0.
    SDL_zero(e);
    e.type = type;
    e.key.windowID = window;
    // The pressed state follows the event type, as in a real key event.
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event MouseEvent(Uint32 type, int x, int y, Uint32 window, Uint8 button = SDL_BUTTON_LEFT)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    // Motion and button events are different union members, so the window and coordinates go into
    // the member matching the type.
    if (type == SDL_MOUSEMOTION)
    {
        e.motion.windowID = window;
        e.motion.x = x;
        e.motion.y = y;
    }
    else
    {
        e.button.windowID = window;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event TextEvent(const char* text, Uint32 window)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window;
    // Copying at most size - 1 bytes keeps the final byte from SDL_zero, so the text stays
    // terminated; longer text is cut.
    std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
    return e;
}

SDL_Event WindowEvent(Uint8 what, Uint32 window)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = what;
    return e;
}
}

TEST(SdlHost, TranslatesSdlEventsIntoHostEvents)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the X server the test script starts";
    std::unique_ptr<IHost> host = CreateSDLHost();
    ASSERT_EQ(host->CreateWindow({10, 10, 320, 240}), EHostCreate::Ok);
    ASSERT_NE(host->GetProcAddress("glClear"), nullptr);
    // The window is reached through SDL's current GL window, since the host interface does not
    // expose it.
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    const Uint32 id = SDL_GetWindowID(window);

    // Whatever the X server says about the new window first is not part of this test.
    HostEvent event;
    // About 100 ms of polling and sleeping drains the events that appear as the window opens.
    for (int i = 0; i < 10; ++i)
    {
        while (host->PollEvent(event))
        {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // Besides plain key, text, mouse and focus events this includes a repeat, keypad Enter, a
    // right-button press and motion addressed to another window.
    const SDL_Event input[] = {
        KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE, KMOD_NONE, id),
        KeyEvent(SDL_KEYUP, SDLK_ESCAPE, KMOD_NONE, id),
        KeyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, id),
        KeyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, id, true),
        KeyEvent(SDL_KEYUP, SDLK_RETURN, KMOD_LALT, id),
        KeyEvent(SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_NONE, id),
        KeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, KMOD_NONE, id),
        KeyEvent(SDL_KEYDOWN, SDLK_F4, KMOD_RALT, id),
        KeyEvent(SDL_KEYDOWN, SDLK_a, KMOD_NONE, id),
        TextEvent("a\xC3\xA9", id),
        MouseEvent(SDL_MOUSEMOTION, 5, 6, id),
        MouseEvent(SDL_MOUSEBUTTONDOWN, 5, 6, id),
        // A click away from the last move: the move is reported first.
        MouseEvent(SDL_MOUSEBUTTONUP, 40, 30, id),
        MouseEvent(SDL_MOUSEBUTTONDOWN, 40, 30, id, SDL_BUTTON_RIGHT),
        MouseEvent(SDL_MOUSEMOTION, 99, 99, id + 100),
        WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, id),
        WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, id),
        WindowEvent(SDL_WINDOWEVENT_CLOSE, id),
    };
    // Each event is copied because SDL_PushEvent takes a non-const pointer; 1 means it was queued.
    for (SDL_Event e : input)
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    // Queued after all pushed events, so its quit follows the one from the window close.
    host->PostQuit();

    std::vector<std::string> seen;
    while (host->PollEvent(event))
        seen.push_back(Describe(event));

    // Escape types 27, keypad Enter reports as Return and types 13, Backspace types 8, F4 carries
    // the right Alt, and a plain letter key is HK_Other whose character comes only from the text
    // event. The right-button press and the foreign window's motion produce nothing, and the close
    // and PostQuit give two quits.
    const std::string esc = std::to_string(HK_Escape), ret = std::to_string(HK_Return);
    const std::vector<std::string> expected = {
        "down " + esc, "char 27", "up " + esc,
        // With Alt held Enter types nothing.
        "down " + ret + " alt", "down " + ret + " alt repeat", "up " + ret + " alt",
        "down " + ret, "char 13",
        "down " + std::to_string(HK_Backspace), "char 8",
        "down " + std::to_string(HK_F4) + " alt",
        "down " + std::to_string(HK_Other),
        "char 97", "char 233",
        "move 5,6", "press 5,6",
        "move 40,30", "release 40,30",
        "inactive", "active",
        "quit", "quit",
    };
    EXPECT_EQ(seen, expected);
}

TEST(SdlHost, VirtualKeyCodesNameTheirKeys)
{
    const struct
    {
        int virtualKey;
        SDL_Scancode scancode;
    } cases[] = {
        {'A', SDL_SCANCODE_A},        {'Z', SDL_SCANCODE_Z},       {'1', SDL_SCANCODE_1},
        {'9', SDL_SCANCODE_9},        {'0', SDL_SCANCODE_0},       {0x70, SDL_SCANCODE_F1},
        {0x7B, SDL_SCANCODE_F12},     {0x0D, SDL_SCANCODE_RETURN}, {0x1B, SDL_SCANCODE_ESCAPE},
        {0x10, SDL_SCANCODE_LSHIFT},  {0x11, SDL_SCANCODE_LCTRL},  {0x12, SDL_SCANCODE_LALT},
        {0x25, SDL_SCANCODE_LEFT},    {0x28, SDL_SCANCODE_DOWN},   {0x20, SDL_SCANCODE_SPACE},
        // Lower-case letters are not virtual-key codes; neither are codes the shell does not know.
        {'a', SDL_SCANCODE_UNKNOWN},  {0x7C, SDL_SCANCODE_UNKNOWN}, {-1, SDL_SCANCODE_UNKNOWN},
        {100000, SDL_SCANCODE_UNKNOWN},
    };
    // Unknown codes, negative or far out of range, all give SDL_SCANCODE_UNKNOWN.
    for (const auto& c : cases)
        EXPECT_EQ(SDLScancodeOfVirtualKey(c.virtualKey), int(c.scancode)) << "virtual key " << c.virtualKey;

    // Returning rather than skipping keeps the table checks above counted as passed without an X
    // server.
    if (!std::getenv("DISPLAY"))
        return;
    // Nothing presses keys on the test's X server.
    std::unique_ptr<IHost> host = CreateSDLHost();
    ASSERT_EQ(host->CreateWindow({10, 10, 64, 48}), EHostCreate::Ok);
    EXPECT_FALSE(host->IsKeyDown('A'));
    EXPECT_FALSE(host->IsKeyDown(0x10));
    // A negative code is simply not down.
    EXPECT_FALSE(host->IsKeyDown(-5));
}
