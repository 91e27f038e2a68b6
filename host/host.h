#pragma once
#include <memory>
#include <string>
#include <vector>

// The host layer: everything the shell needs from the desktop, behind one narrow interface.
// host_sdl.cpp puts a real window on screen; host_headless.cpp runs without one (tests, tools).
// No other code includes SDL or operating-system headers. All calls are main-thread only, and at
// most one host that owns a GL context may exist per process (SDL's video state is process-wide).

// ---------------------------------------------------------------------------------------------------
// Value types
// ---------------------------------------------------------------------------------------------------

struct HostPoint
{
    int x = 0;
    int y = 0;
};

// A rectangle as position and size, in desktop pixels.
struct HostRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// How far the window's frame (caption, borders) reaches beyond the client area on each side.
struct HostFrame
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

enum class EHostCursor
{
    Arrow,
    OpenHand,
    Grab,
    Point,
};

// A cursor shape drawn by the application: straight-alpha RGBA rows, top row first (width x height x 4
// bytes), and the hot spot inside the picture.
struct HostCursorPicture
{
    unsigned width = 0;
    unsigned height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<unsigned char> rgba;
};

// Only the keys the shell acts on; everything else arrives as HK_Other (characters come separately).
enum EHostKey
{
    HK_Other = 0,
    HK_Return,
    HK_Escape,
    HK_F4,
    HK_Backspace,
    HK_Tab,
};

enum class EHostEvent
{
    Quit,          // window closed, quit posted, SIGINT/SIGTERM
    Activate,      // `active`: the application gained or lost the user's focus
    Char,          // `code`: a typed character (Unicode code point; 27 Escape, 13 Enter, 8 Backspace, 9 Tab)
    KeyDown,       // `code`: EHostKey, `alt`: Alt held, `repeat`: auto-repeat
    KeyUp,         // `code`: EHostKey, `alt`: Alt held
    ButtonDown,    // left button, `x`/`y` client pixels
    ButtonUp,      // left button, `x`/`y` client pixels
    MouseMove,     // `x`/`y` client pixels
    RaiseRequest,  // a second start asked this instance to come to the front
};

struct HostEvent
{
    EHostEvent type = EHostEvent::Quit;
    unsigned code = 0;
    bool active = false;
    bool alt = false;
    bool repeat = false;
    int x = 0;
    int y = 0;
};

// Why a window could not be created; the shell turns each into its own message.
enum class EHostCreate
{
    Ok,
    NoVideo,          // no display / video system
    NoWindow,         // the window itself
    NoPixelFormat,    // no GL context with the requested format
    CannotSetFormat,  // the context exists but cannot be made current
};

// ---------------------------------------------------------------------------------------------------
// The host
// ---------------------------------------------------------------------------------------------------

class IHost
{
public:
    virtual ~IHost() = default;

    virtual const char* GetName() const = 0;

    // Display. False when the host cannot tell (no display); the values are then untouched.
    virtual bool GetScreenSize(unsigned& width, unsigned& height) = 0;
    virtual bool GetWorkArea(HostRect& area) = 0;
    // The frame of the windowed style; zero until a window exists and a window manager reports it.
    virtual HostFrame GetWindowFrame() = 0;

    // A fixed-size, non-resizable window at the given client rectangle, created hidden, with a
    // double-buffered RGBA OpenGL compatibility context (no depth, no stencil) made current.
    // Swapping waits for the vertical retrace where the driver allows it.
    virtual EHostCreate CreateWindow(const HostRect& client) = 0;
    virtual void DestroyWindow() = 0;
    virtual bool HasWindow() const = 0;
    virtual void SetTitle(const std::string& title) = 0;
    // The window's icon: straight-alpha RGBA rows, top row first. Hosts without a desktop ignore it.
    virtual void SetIcon(const unsigned char* rgba, unsigned width, unsigned height) {}
    virtual void ShowWindow() = 0;
    virtual void RaiseWindow() = 0;
    virtual void MinimizeWindow() = 0;
    virtual void RestoreWindow() = 0;
    // Desktop full screen: the window covers the screen, the display mode is never changed.
    virtual bool SetFullScreen(bool on) = 0;
    // Moves and sizes the windowed client area.
    virtual void PlaceWindow(const HostRect& client) = 0;
    // The client area as the window system has it now (it may lag a request by a few events).
    virtual HostRect GetClientRect() = 0;

    virtual void SwapBuffers() = 0;
    // A GL entry point of the current context, or null (no context, or unknown name).
    virtual void* GetProcAddress(const char* name) = 0;

    // Pointer. Until the application hands over a picture, each cursor is a system shape.
    virtual void SetCursor(EHostCursor cursor) = 0;
    // Replaces the shape of `cursor` (the arrow stays the system's); kept across window re-creation. A
    // picture the desktop refuses (bad size, hot spot outside) leaves the system shape, with a log line.
    virtual void SetCursorPicture(EHostCursor cursor, const HostCursorPicture& picture) = 0;
    // While captured, the window keeps receiving the pointer outside its client area.
    virtual void CaptureMouse(bool capture) = 0;
    virtual HostPoint GetMousePosition() = 0;
    // Whether a key is held now, by virtual-key code (letters and digits are their upper-case characters;
    // 0x08 Backspace, 0x09 Tab, 0x0D Enter, 0x10 Shift, 0x11 Control, 0x12 Alt, 0x1B Escape, 0x20 Space,
    // 0x25-0x28 the arrows left, up, right, down, 0x2E Delete, 0x70-0x7B F1-F12). Unknown codes: false.
    virtual bool IsKeyDown(int virtualKey) = 0;

    // Events in arrival order; false when none is pending.
    virtual bool PollEvent(HostEvent& event) = 0;
    // Queues a Quit event behind the pending ones.
    virtual void PostQuit() = 0;

    // Fatal start-up errors. Falls back to the log when no box can be shown; always logs as well.
    virtual void ShowMessageBox(const char* title, const char* text) = 0;
};

// The null host. Nothing appears on screen and no sound device is opened; its events come from a queue
// that the test or tool fills. With pixels it renders into an offscreen GL context (SDL's "offscreen"
// video driver, no X server needed) whose surface covers both the window and the pretend screen, so
// set the display before creating the window; without pixels, or when that fails, it does not draw.
class IHeadlessHost : public IHost
{
public:
    virtual void PushEvent(const HostEvent& event) = 0;
    // What the display reports (defaults: 1920 x 1080 screen, 1920 x 1040 work area at (0, 0), no frame).
    virtual void SetDisplay(unsigned screenWidth, unsigned screenHeight, const HostRect& workArea,
                            const HostFrame& frame) = 0;

    // True when a GL context exists (pixels were asked for and the offscreen context came up).
    virtual bool HasPixels() const = 0;
    // Makes the next CreateWindow fail with this result (to exercise the start-up error paths).
    virtual void FailNextCreate(EHostCreate result) = 0;

    // What the shell did to the pretend window, for tests.
    virtual EHostCursor GetCursor() const = 0;
    // The picture handed over for `cursor`, or null.
    virtual const HostCursorPicture* GetCursorPicture(EHostCursor cursor) const = 0;
    virtual bool IsFullScreen() const = 0;
    virtual bool IsMinimized() const = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsMouseCaptured() const = 0;
    virtual const std::string& GetTitle() const = 0;
    virtual unsigned GetSwapCount() const = 0;
    virtual unsigned GetRaiseCount() const = 0;
    // The last message box, empty when none was shown.
    virtual const std::string& GetMessageBoxText() const = 0;
};

struct HeadlessHostOptions
{
    bool pixels = false;
};

std::unique_ptr<IHost> CreateSDLHost();
std::unique_ptr<IHeadlessHost> CreateHeadlessHost(const HeadlessHostOptions& options = HeadlessHostOptions());

// Which host to start for the value of the developer option --headless (null or unset: the window).
enum class EHostKind
{
    Window,
    Headless,           // "1" (any value other than "", "0" and "offscreen"): no drawing at all
    HeadlessOffscreen,  // "offscreen": draws into an offscreen GL context
};
EHostKind ChooseHostKind(const char* headlessSetting);

// ---------------------------------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------------------------------

// The main loop's time source; tests drive the loop with a fake one.
class IFrameClock
{
public:
    virtual ~IFrameClock() = default;
    virtual double GetSeconds() = 0;
    virtual void Sleep(unsigned milliseconds) = 0;
};

// GClock's seconds and sleep. GClock must exist while it is used.
IFrameClock& GetPlatformFrameClock();

// ---------------------------------------------------------------------------------------------------
// Process: single instance and signals
// ---------------------------------------------------------------------------------------------------

// An exclusive lock on "<folder>/skeinly.lock", held for the object's lifetime. The holder writes its
// process id into the file so that a second start can ask it to come to the front.
class CInstanceLock
{
public:
    enum EResult
    {
        Acquired,
        AlreadyRunning,  // another process holds the lock
        Unavailable,     // the lock file cannot be opened: run anyway
    };

    CInstanceLock() = default;
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;
    ~CInstanceLock();

    EResult Acquire(const std::string& folder);
    void Release();
    bool IsHeld() const { return m_Fd >= 0; }
    const std::string& GetPath() const { return m_Path; }

    // Asks the holder of the lock in `folder` to raise its window. False when no holder could be told.
    static bool RequestRaise(const std::string& folder);

    // $XDG_RUNTIME_DIR when it is an absolute folder, else the user data folder (GIO), else "".
    static std::string DefaultFolder();

private:
    int m_Fd = -1;
    std::string m_Path;
};

// SIGINT and SIGTERM become a Quit event and SIGUSR1 (sent by a second start) a RaiseRequest, delivered
// by whichever host is polled. Install once, before taking the instance lock.
void InstallHostSignalHandlers();
