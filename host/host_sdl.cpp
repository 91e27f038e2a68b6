/*
 * Implements the desktop host on SDL2. It starts SDL's video subsystem lazily, and at most once
 * per host, behind a process-wide claim. It keeps one hidden OpenGL window with its context, and
 * turns SDL events into a queue of host events that PollEvent drains. CreateWindow must succeed
 * before the window calls do anything; screen queries start video on their own. Cursor pictures
 * from the application are kept across windows and replace system shapes. Full screen falls back
 * to a borderless window the size of the screen when nothing resizes the window.
 */
#include "host/host_internal.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <deque>

// The desktop host on SDL2: one window with one OpenGL context, SDL's events turned into host events.

namespace
{
// SDL's video state is process-wide; two hosts driving it at once would tear each other's window down.
std::atomic<bool> s_VideoOwned{false};

// Pairs a host cursor with the name shown in its log lines and the system shape used when no
// picture is set or the picture is refused.
struct CursorSource
{
    EHostCursor cursor;
    const char* texture;
    SDL_SystemCursor fallback;
};

// The hand pictures come from the application (SetCursorPicture); until then, or when the desktop refuses
// one, the system offers the nearest shape.
const CursorSource kCursorSources[] = {
    {EHostCursor::OpenHand, "cursor_open", SDL_SYSTEM_CURSOR_ARROW},
    {EHostCursor::Grab, "cursor_grab", SDL_SYSTEM_CURSOR_SIZEALL},
    {EHostCursor::Point, "cursor_point", SDL_SYSTEM_CURSOR_HAND},
};

// Only five key kinds are told apart: both Enter keys become HK_Return and every other key becomes
// HK_Other, so events lose which other key was pressed.
EHostKey MapKey(SDL_Keycode key)
{
    switch (key)
    {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return HK_Return;
    case SDLK_ESCAPE:
        return HK_Escape;
    case SDLK_F4:
        return HK_F4;
    case SDLK_BACKSPACE:
        return HK_Backspace;
    case SDLK_TAB:
        return HK_Tab;
    default:
        return HK_Other;
    }
}

// Keys that type a control character of their own; SDL reports no text for them.
unsigned ControlCharacter(EHostKey key)
{
    switch (key)
    {
    case HK_Escape:
        return 27;
    case HK_Return:
        return 13;
    case HK_Backspace:
        return 8;
    case HK_Tab:
        return 9;
    default:
        // Zero means the key types nothing, and Translate then pushes no Char event.
        return 0;
    }
}

// With an empty m_Driver it runs on the real desktop. With a driver name, that SDL video driver is
// forced, and cursors and message boxes are skipped.
class CSDLHost final : public IHost
{
public:
    // A null driver is stored as the empty string, which selects desktop mode.
    explicit CSDLHost(const char* driver) : m_Driver(driver ? driver : "") {}

    // Releases the video subsystem and the process-wide claim only if this host started video, so
    // a host that was refused leaves the other host's claim alone.
    ~CSDLHost() override
    {
        DestroyWindow();
        if (m_VideoUp)
        {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            s_VideoOwned.store(false);
        }
    }

    const char* GetName() const override { return m_Driver.empty() ? "sdl" : "sdl-offscreen"; }

    bool GetScreenSize(unsigned& width, unsigned& height) override
    {
        SDL_Rect bounds;
        // Any of these queries may be the first video use, so EnsureVideo runs first. Only display
        // 0 is asked, and on failure or empty bounds the outputs are left untouched.
        if (!EnsureVideo() || SDL_GetDisplayBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
            return false;
        width = unsigned(bounds.w);
        height = unsigned(bounds.h);
        return true;
    }

    bool GetWorkArea(HostRect& area) override
    {
        SDL_Rect bounds;
        // Usable bounds are display 0 less whatever space the desktop reserves, so x and y may be
        // above zero.
        if (!EnsureVideo() || SDL_GetDisplayUsableBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
            return false;
        area = {bounds.x, bounds.y, bounds.w, bounds.h};
        return true;
    }

    HostFrame GetWindowFrame() override
    {
        HostFrame frame;
        int top = 0, left = 0, bottom = 0, right = 0;
        // The frame stays default without a window or when the platform reports no borders. SDL
        // fills top, left, bottom, right, and these are reordered into left, top, right, bottom.
        if (m_Window && SDL_GetWindowBordersSize(m_Window, &top, &left, &bottom, &right) == 0)
            frame = {left, top, right, bottom};
        return frame;
    }

    EHostCreate CreateWindow(const HostRect& client) override
    {
        if (!EnsureVideo())
            return EHostCreate::NoVideo;
        // Any earlier window and context go first, so a host never holds more than one.
        DestroyWindow();

        // Reset so attributes set by earlier calls don't carry over: 8-bit RGB, double buffered,
        // with no alpha, depth or stencil.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        // The renderer speaks fixed-function GL 1.x.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);

        // The window is created hidden, and ShowWindow reveals it. The client rectangle is passed
        // as SDL's window position and size unchanged.
        m_Window = SDL_CreateWindow("", client.x, client.y, client.width, client.height,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!m_Window)
        {
            VeskLog(LOG_General, "Host: cannot create a %d x %d window: %s", client.width, client.height, SDL_GetError());
            return EHostCreate::NoWindow;
        }
        // From here each failure destroys the window again, so HasWindow is false after any failed
        // CreateWindow.
        m_Context = SDL_GL_CreateContext(m_Window);
        if (!m_Context)
        {
            VeskLog(LOG_General, "Host: no OpenGL context: %s", SDL_GetError());
            DestroyWindow();
            return EHostCreate::NoPixelFormat;
        }
        if (SDL_GL_MakeCurrent(m_Window, m_Context) != 0)
        {
            VeskLog(LOG_General, "Host: cannot make the OpenGL context current: %s", SDL_GetError());
            DestroyWindow();
            return EHostCreate::CannotSetFormat;
        }
        KeepHeapForGL();
        // Static, so the note is logged once per process rather than once per window.
        static bool s_ToldSwapInterval = false;
        if (SDL_GL_SetSwapInterval(1) != 0 && !s_ToldSwapInterval)
        {
            // Normal under Xvfb and llvmpipe: the main loop's own schedule paces the frames.
            s_ToldSwapInterval = true;
            VeskLog(LOG_General, "Host: no vertical retrace sync (%s); frames are paced by the main loop", SDL_GetError());
        }
        // Translate compares against this ID to drop events meant for other windows.
        m_WindowID = SDL_GetWindowID(m_Window);
        // An offscreen host loads no cursors, so its m_Cursors stay null and SetCursor changes
        // nothing.
        if (m_Driver.empty())
            LoadCursors();
        VeskLog(LOG_General, "Host: %s window %d x %d with an OpenGL context", SDL_GetCurrentVideoDriver(), client.width,
               client.height);
        return EHostCreate::Ok;
    }

    void DestroyWindow() override
    {
        // Cursors go first and each slot is nulled, so SetCursor after this finds no shape and
        // does nothing.
        for (SDL_Cursor*& cursor : m_Cursors)
        {
            if (cursor)
                SDL_FreeCursor(cursor);
            cursor = nullptr;
        }
        if (m_Context)
        {
            // The context is detached from the window before it is deleted.
            SDL_GL_MakeCurrent(m_Window, nullptr);
            SDL_GL_DeleteContext(m_Context);
            m_Context = nullptr;
        }
        if (m_Window)
        {
            SDL_DestroyWindow(m_Window);
            m_Window = nullptr;
            m_WindowID = 0;
            // The full-screen wishes are reset, so the next window starts out windowed.
            m_WantFullScreen = m_CoveringByHand = false;
        }
    }

    bool HasWindow() const override { return m_Window != nullptr; }

    void SetTitle(const std::string& title) override
    {
        if (m_Window)
            SDL_SetWindowTitle(m_Window, title.c_str());
    }

    void SetIcon(const unsigned char* rgba, unsigned width, unsigned height) override
    {
        if (!m_Window || !rgba || !width || !height)
            return;
        // The surface wraps the caller's pixels without a copy. The pitch of width*4 means rows of
        // tightly packed RGBA, so a 32x32 icon needs 4096 bytes.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgba), int(width),
                                                                  int(height), 32, int(width * 4), SDL_PIXELFORMAT_RGBA32);
        if (!surface)
        {
            VeskLog(LOG_General, "Window icon: %s", SDL_GetError());
            return;
        }
        SDL_SetWindowIcon(m_Window, surface); // SDL keeps its own copy
        SDL_FreeSurface(surface);
    }

    void ShowWindow() override
    {
        if (!m_Window)
            return;
        SDL_ShowWindow(m_Window);
        // A full-screen request made while the window was hidden is checked here, because
        // SetFullScreen only checks shown windows.
        if (m_WantFullScreen)
            CoverScreenIfIgnored();
    }

    void RaiseWindow() override
    {
        if (m_Window)
            SDL_RaiseWindow(m_Window);
    }

    void MinimizeWindow() override
    {
        if (m_Window)
            SDL_MinimizeWindow(m_Window);
    }

    void RestoreWindow() override
    {
        if (m_Window)
            SDL_RestoreWindow(m_Window);
    }

    bool SetFullScreen(bool on) override
    {
        if (!m_Window)
            return false;
        // The wish is kept even if SDL refuses below, so a later ShowWindow still tries to cover
        // the screen.
        m_WantFullScreen = on;
        // Leaving a self-made full screen must give the border back, since SDL never removed it
        // through its own full-screen call.
        if (!on && m_CoveringByHand)
        {
            m_CoveringByHand = false;
            SDL_SetWindowBordered(m_Window, SDL_TRUE);
        }
        // FULLSCREEN_DESKTOP keeps the desktop's resolution instead of switching video modes.
        if (SDL_SetWindowFullscreen(m_Window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        {
            VeskLog(LOG_General, "Host: cannot %s full screen: %s", on ? "enter" : "leave", SDL_GetError());
            return false;
        }
        // A hidden window is looked at once it is shown.
        if (on && (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_SHOWN))
            CoverScreenIfIgnored();
        return true;
    }

    // The window's size as the window system has it (SDL answers with the size it asked for).
    void GetRealWindowSize(int& width, int& height)
    {
        // Under X11 the server is asked directly; elsewhere, or when the query fails, SDL's
        // numbers stand.
        SDL_GetWindowSize(m_Window, &width, &height);
        SDL_SysWMinfo info;
        // SDL_GetWindowWMInfo needs the version field filled in first.
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(m_Window, &info) && info.subsystem == SDL_SYSWM_X11)
            QueryX11WindowSize(info.info.x11.display, info.info.x11.window, width, height);
    }

    // Without a window manager nobody acts on the full-screen request: the window keeps its size while
    // the picture is laid out for the screen. The window then covers the screen by itself (no border,
    // at the screen's origin and size).
    void CoverScreenIfIgnored()
    {
        SDL_Rect screen;
        // A failed display lookup gives a negative index, which is clamped to display 0.
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(m_Window)), &screen) != 0)
            return;
        auto coversScreen = [&] {
            int width = 0, height = 0;
            GetRealWindowSize(width, height);
            return width == screen.w && height == screen.h;
        };
        auto waitFor = [&] {
            // A window manager answers within a few frames.
            for (int wait = 0; wait < 25 && !coversScreen(); ++wait)
            {
                SDL_PumpEvents();
                SDL_Delay(10);
            }
            return coversScreen();
        };
        if (waitFor())
            return;
        VeskLog(LOG_General, "Host: nobody took the full-screen request (no window manager?); the window covers the screen itself");
        m_CoveringByHand = true;
        // The SDL full-screen flag is dropped first, then the window is made borderless, moved to
        // the display's origin and sized to it. The last wait only gives the window system time to
        // act, and its result is not used.
        SDL_SetWindowFullscreen(m_Window, 0);
        SDL_SetWindowBordered(m_Window, SDL_FALSE);
        SDL_SetWindowPosition(m_Window, screen.x, screen.y);
        SDL_SetWindowSize(m_Window, screen.w, screen.h);
        waitFor();
    }

    void PlaceWindow(const HostRect& client) override
    {
        if (!m_Window)
            return;
        // Size is set before position.
        SDL_SetWindowSize(m_Window, client.width, client.height);
        SDL_SetWindowPosition(m_Window, client.x, client.y);
    }

    HostRect GetClientRect() override
    {
        HostRect rect;
        if (m_Window)
        {
            // The position comes from SDL and the size from the window system.
            SDL_GetWindowPosition(m_Window, &rect.x, &rect.y);
            GetRealWindowSize(rect.width, rect.height);
        }
        return rect;
    }

    void SwapBuffers() override
    {
        if (m_Window && m_Context)
            SDL_GL_SwapWindow(m_Window);
    }

    void* GetProcAddress(const char* name) override
    {
        // Returns null without a context or a name.
        return m_Context && name ? SDL_GL_GetProcAddress(name) : nullptr;
    }

    void SetCursor(EHostCursor cursor) override
    {
        m_Cursor = cursor;
        // The choice is remembered even when there is no shape, so a picture that arrives later
        // for this cursor is shown at once.
        SDL_Cursor* shape = m_Cursors[int(cursor)];
        if (shape)
            SDL_SetCursor(shape);
    }

    void SetCursorPicture(EHostCursor cursor, const HostCursorPicture& picture) override
    {
        const CursorSource* source = nullptr;
        // Only cursors listed in kCursorSources take pictures. Arrow and any other cursor are
        // ignored.
        for (const CursorSource& candidate : kCursorSources)
            if (candidate.cursor == cursor)
                source = &candidate;
        if (!source)
            return;
        // The picture is copied and kept even without a window, so LoadCursors for a later window
        // uses it.
        m_Pictures[int(cursor)] = std::make_unique<HostCursorPicture>(picture);
        // Without a window (or offscreen) the picture waits for the next window's cursors.
        if (!m_Window || !m_Driver.empty())
            return;
        SDL_Cursor* shape = CreatePictureCursor(*source);
        // If the picture is refused, the cursor already loaded stays.
        if (!shape)
            return;
        // The new shape is installed and, when current, shown before the old one is freed, so a
        // freed cursor is never active.
        SDL_Cursor* old = m_Cursors[int(cursor)];
        m_Cursors[int(cursor)] = shape;
        if (m_Cursor == cursor)
            SDL_SetCursor(shape);
        if (old)
            SDL_FreeCursor(old);
    }

    void CaptureMouse(bool capture) override
    {
        // Fails without keyboard focus (e.g. no window manager); the click still works inside the window.
        if (m_Window)
            SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
    }

    bool IsKeyDown(int virtualKey) override
    {
        // Unmapped virtual keys count as not held.
        const SDL_Scancode code = SDL_Scancode(SDLScancodeOfVirtualKey(virtualKey));
        if (code == SDL_SCANCODE_UNKNOWN)
            return false;
        int count = 0;
        const Uint8* keys = SDL_GetKeyboardState(&count);
        // Scancodes beyond the array SDL reports count as not held.
        auto held = [&](SDL_Scancode key) { return int(key) < count && keys[key] != 0; };
        switch (code)
        {
        // The left-hand codes stand for either side. For example, right Ctrl alone makes the Ctrl
        // question true.
        case SDL_SCANCODE_LSHIFT:
            return held(SDL_SCANCODE_LSHIFT) || held(SDL_SCANCODE_RSHIFT);
        case SDL_SCANCODE_LCTRL:
            return held(SDL_SCANCODE_LCTRL) || held(SDL_SCANCODE_RCTRL);
        case SDL_SCANCODE_LALT:
            return held(SDL_SCANCODE_LALT) || held(SDL_SCANCODE_RALT);
        default:
            return held(code);
        }
    }

    HostPoint GetMousePosition() override
    {
        HostPoint point;
        if (!m_Window)
            return point;
        int globalX = 0, globalY = 0, windowX = 0, windowY = 0;
        // Global position minus window position gives window-relative coordinates. For example,
        // the mouse at (500, 300) with the window at (100, 50) gives (400, 250). Without a window
        // the default point is returned.
        SDL_GetGlobalMouseState(&globalX, &globalY);
        SDL_GetWindowPosition(m_Window, &windowX, &windowY);
        point.x = globalX - windowX;
        point.y = globalY - windowY;
        return point;
    }

    bool PollEvent(HostEvent& event) override
    {
        // Events already translated come first, then the quit signal, then the raise signal, and
        // only then is SDL asked for one more event. One SDL event may yield none or several host
        // events, so the loop repeats until something is queued or SDL has nothing left.
        for (;;)
        {
            if (!m_Pending.empty())
            {
                event = m_Pending.front();
                m_Pending.pop_front();
                return true;
            }
            if (TakeHostQuitSignal())
            {
                event = HostEvent();
                event.type = EHostEvent::Quit;
                return true;
            }
            if (TakeHostRaiseSignal())
            {
                event = HostEvent();
                event.type = EHostEvent::RaiseRequest;
                return true;
            }
            SDL_Event sdl;
            // Without video SDL is never polled, so only queued events and signals are returned.
            if (!m_VideoUp || !SDL_PollEvent(&sdl))
                return false;
            Translate(sdl);
        }
    }

    void PostQuit() override
    {
        if (m_VideoUp)
        {
            SDL_Event quit;
            SDL_zero(quit);
            quit.type = SDL_QUIT;
            // SDL_PushEvent returns 1 on success. In any other case, or without video, the Quit
            // event goes straight into the host's own queue.
            if (SDL_PushEvent(&quit) == 1)
                return;
        }
        HostEvent event;
        event.type = EHostEvent::Quit;
        m_Pending.push_back(event);
    }

    void ShowMessageBox(const char* title, const char* text) override
    {
        // The message is always logged, and an offscreen host stops there.
        VeskLog(LOG_General, "%s: %s", title, text);
        if (!m_Driver.empty())
            return;
        // The window, or null when there is none, becomes the box's parent.
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, m_Window) != 0)
            VeskLog(LOG_General, "Host: no message box could be shown (%s)", SDL_GetError());
    }

private:
    // Video is tried at most once per host. m_VideoFailed is set before the attempt and cleared
    // only on success, so every later call after a failure returns false at once.
    bool EnsureVideo()
    {
        if (m_VideoUp)
            return true;
        if (m_VideoFailed)
            return false;
        m_VideoFailed = true;
        // The exchange claims the process-wide flag atomically. A host that finds it already taken
        // gives up without touching it.
        if (s_VideoOwned.exchange(true))
        {
            VeskLog(LOG_General, "Host: another host already drives the video system");
            return false;
        }
        // Quit signals are ours (InstallHostSignalHandlers); full-screen focus loss is handled by the shell.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        if (!m_Driver.empty())
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, m_Driver.c_str(), SDL_HINT_OVERRIDE);
        int result = SDL_InitSubSystem(SDL_INIT_VIDEO);
        if (!m_Driver.empty())
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (result != 0)
        {
            VeskLog(LOG_General, "Host: no video (%s)", SDL_GetError());
            // A failed init gives the claim back so another host may try.
            s_VideoOwned.store(false);
            return false;
        }
        m_VideoFailed = false;
        m_VideoUp = true;
        return true;
    }

    // System shapes first; the application's pictures (SetCursorPicture) replace them.
    void LoadCursors()
    {
        // The arrow always gets the system shape. Each listed cursor takes its stored picture when
        // one exists and is accepted, and otherwise its fallback shape.
        m_Cursors[int(EHostCursor::Arrow)] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        for (const CursorSource& source : kCursorSources)
        {
            SDL_Cursor* cursor = m_Pictures[int(source.cursor)] ? CreatePictureCursor(source) : nullptr;
            m_Cursors[int(source.cursor)] = cursor ? cursor : SDL_CreateSystemCursor(source.fallback);
        }
    }

    SDL_Cursor* CreatePictureCursor(const CursorSource& source)
    {
        CursorImage image;
        std::string error;
        SDL_Cursor* cursor = nullptr;
        // The surface and cursor are only made when PrepareCursorImage accepts the picture;
        // otherwise its error text is logged.
        if (PrepareCursorImage(*m_Pictures[int(source.cursor)], image, error))
        {
            // The surface wraps image.rgba without a copy and is freed as soon as the cursor is
            // made.
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.rgba.data(), int(image.width),
                                                                      int(image.height), 32, int(image.width * 4),
                                                                      SDL_PIXELFORMAT_RGBA32);
            if (surface)
            {
                cursor = SDL_CreateColorCursor(surface, image.hotX, image.hotY);
                SDL_FreeSurface(surface);
            }
            // SDL's error covers a failure of either the surface or the cursor.
            if (!cursor)
                error = SDL_GetError();
        }
        if (!cursor)
            VeskLog(LOG_General, "Cursor %s: %s; using the system cursor", source.texture, error.c_str());
        return cursor;
    }

    void Push(EHostEvent type)
    {
        HostEvent event;
        event.type = type;
        m_Pending.push_back(event);
    }

    void PushPointer(EHostEvent type, int x, int y)
    {
        HostEvent event;
        event.type = type;
        event.x = x;
        event.y = y;
        m_Pending.push_back(event);
    }

    // Appends the host events for one SDL event to m_Pending. Window, motion and button events for
    // other window IDs are dropped.
    void Translate(const SDL_Event& sdl)
    {
        switch (sdl.type)
        {
        // This includes the quit event that PostQuit pushes.
        case SDL_QUIT:
            Push(EHostEvent::Quit);
            break;
        case SDL_WINDOWEVENT:
            if (sdl.window.windowID != m_WindowID)
                break;
            // The close button becomes a Quit, not an event of its own.
            if (sdl.window.event == SDL_WINDOWEVENT_CLOSE)
                Push(EHostEvent::Quit);
            else if (sdl.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                     sdl.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            {
                HostEvent event;
                event.type = EHostEvent::Activate;
                event.active = sdl.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                m_Pending.push_back(event);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        {
            HostEvent event;
            event.type = sdl.type == SDL_KEYDOWN ? EHostEvent::KeyDown : EHostEvent::KeyUp;
            event.code = MapKey(sdl.key.keysym.sym);
            event.alt = (sdl.key.keysym.mod & KMOD_ALT) != 0;
            event.repeat = sdl.key.repeat != 0;
            m_Pending.push_back(event);
            // With Alt held a key is a system key: it types nothing.
            unsigned character = ControlCharacter(EHostKey(event.code));
            // Escape pressed without Alt queues KeyDown(HK_Escape) and then Char 27. With Alt held
            // only the KeyDown is queued, and key-ups never type.
            if (event.type == EHostEvent::KeyDown && character && !event.alt)
            {
                HostEvent typed;
                typed.type = EHostEvent::Char;
                typed.code = character;
                m_Pending.push_back(typed);
            }
            break;
        }
        case SDL_TEXTINPUT:
            // Alt is read from the modifier state when the event is translated, not when the text
            // was typed.
            if (SDL_GetModState() & KMOD_ALT)
                break;
            // Each code point of the UTF-8 text becomes its own Char event, in order.
            for (uint32_t code : DecodeUTF8(sdl.text.text))
            {
                HostEvent typed;
                typed.type = EHostEvent::Char;
                typed.code = code;
                m_Pending.push_back(typed);
            }
            break;
        case SDL_MOUSEMOTION:
            if (sdl.motion.windowID != m_WindowID)
                break;
            PushPointer(EHostEvent::MouseMove, sdl.motion.x, sdl.motion.y);
            // The last move queued is remembered, so button events can tell whether their position
            // was already announced.
            m_LastMove = {sdl.motion.x, sdl.motion.y};
            m_HasMove = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Only the left button is reported; other buttons are dropped.
            if (sdl.button.button != SDL_BUTTON_LEFT || sdl.button.windowID != m_WindowID)
                break;
            // Presses carry the position of the last move; make sure that move was seen.
            if (!m_HasMove || m_LastMove.x != sdl.button.x || m_LastMove.y != sdl.button.y)
            {
                // For example, with the last move at (10, 10) and a press at (12, 10),
                // MouseMove(12, 10) is queued and then ButtonDown(12, 10).
                PushPointer(EHostEvent::MouseMove, sdl.button.x, sdl.button.y);
                m_LastMove = {sdl.button.x, sdl.button.y};
                m_HasMove = true;
            }
            PushPointer(sdl.type == SDL_MOUSEBUTTONDOWN ? EHostEvent::ButtonDown : EHostEvent::ButtonUp,
                        sdl.button.x, sdl.button.y);
            break;
        default:
            break;
        }
    }

    // Empty for the desktop; otherwise the SDL video driver to force.
    std::string m_Driver;
    // m_VideoUp: this host started video and holds the claim. m_VideoFailed: an attempt failed and
    // none will be made again.
    bool m_VideoUp = false;
    bool m_VideoFailed = false;
    SDL_Window* m_Window = nullptr;
    SDL_GLContext m_Context = nullptr;
    Uint32 m_WindowID = 0;
    bool m_WantFullScreen = false;
    bool m_CoveringByHand = false; // full screen without a window manager's help
    // Indexed by int(EHostCursor). A null slot leaves the current cursor unchanged.
    SDL_Cursor* m_Cursors[4] = {};
    // These outlive windows, so each new window's cursors are built from them.
    std::unique_ptr<HostCursorPicture> m_Pictures[4];
    EHostCursor m_Cursor = EHostCursor::Arrow;
    // Host events translated but not yet returned by PollEvent.
    std::deque<HostEvent> m_Pending;
    HostPoint m_LastMove;
    bool m_HasMove = false;
};
}

// Letters and digits are matched by their uppercase character code. For example, 'C' gives
// SDL_SCANCODE_A + 2, and '0' is handled on its own because SDL places it after 9. The twelve
// codes from 0x70 to 0x7B map in order onto F1 onward, a few others are listed one by one, and
// anything else is SDL_SCANCODE_UNKNOWN.
int SDLScancodeOfVirtualKey(int virtualKey)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return SDL_SCANCODE_A + (virtualKey - 'A');
    // SDL orders the digit keys 1 to 9, then 0.
    if (virtualKey >= '1' && virtualKey <= '9')
        return SDL_SCANCODE_1 + (virtualKey - '1');
    if (virtualKey == '0')
        return SDL_SCANCODE_0;
    if (virtualKey >= 0x70 && virtualKey <= 0x7B)
        return SDL_SCANCODE_F1 + (virtualKey - 0x70);
    switch (virtualKey)
    {
    case 0x08: return SDL_SCANCODE_BACKSPACE;
    case 0x09: return SDL_SCANCODE_TAB;
    case 0x0D: return SDL_SCANCODE_RETURN;
    case 0x10: return SDL_SCANCODE_LSHIFT;
    case 0x11: return SDL_SCANCODE_LCTRL;
    case 0x12: return SDL_SCANCODE_LALT;
    case 0x1B: return SDL_SCANCODE_ESCAPE;
    case 0x20: return SDL_SCANCODE_SPACE;
    case 0x25: return SDL_SCANCODE_LEFT;
    case 0x26: return SDL_SCANCODE_UP;
    case 0x27: return SDL_SCANCODE_RIGHT;
    case 0x28: return SDL_SCANCODE_DOWN;
    case 0x2E: return SDL_SCANCODE_DELETE;
    default: return SDL_SCANCODE_UNKNOWN;
    }
}

// A null or empty driver gives the desktop host. Any other name is forced as SDL's video driver
// when video starts.
std::unique_ptr<IHost> CreateSDLHostForDriver(const char* driver)
{
    return std::make_unique<CSDLHost>(driver);
}

std::unique_ptr<IHost> CreateSDLHost()
{
    return CreateSDLHostForDriver(nullptr);
}
