#include "app/WindowRules.h"

#include "core/Check.h"

#include <algorithm>

namespace
{
// Room left around the window on the desktop, and the smallest share of the work area it may take.
constexpr unsigned kDesktopMargin = 60;
constexpr float kMinWorkShare = 0.7f;
constexpr unsigned kDefaultWidth = 1024;
constexpr unsigned kDefaultHeight = 768;
constexpr unsigned kMaxWidth = 2048;
// 1533, not 1536: the tallest window the rules allow.
constexpr unsigned kMaxHeight = 1533;
}

WindowSize ComputeWindowSize(unsigned screenWidth, unsigned screenHeight, const HostRect& workArea,
                             const HostFrame& frame)
{
    WindowSize size;
    if (screenWidth == 0 || screenHeight == 0)
    {
        VeskLog(LOG_General, "Window: the screen reports %u x %u; assuming 1024 x 768", screenWidth, screenHeight);
        screenWidth = kDefaultWidth;
        screenHeight = kDefaultHeight;
    }
    HostRect area = workArea;
    if (area.width <= 0 || area.height <= 0)
    {
        VeskLog(LOG_General, "Window: empty work area %d x %d; using the whole screen", area.width, area.height);
        area = {0, 0, int(screenWidth), int(screenHeight)};
    }
    size.screenWidth = screenWidth;
    size.screenHeight = screenHeight;
    size.screenAspect = float(screenWidth) / float(screenHeight);
    size.workArea = area;

    // Unsigned on purpose: a work area narrower than the margin wraps around and ends at the default size.
    const unsigned workW = unsigned(area.width);
    const unsigned workH = unsigned(area.height);
    unsigned width = kDefaultWidth;
    unsigned height = kDefaultHeight;
    if (size.screenAspect < WINDOW_ASPECT_THRESHOLD)
    {
        width = workW - kDesktopMargin;
        if (width > kDefaultWidth)
            width = kDefaultWidth;
        unsigned least = unsigned(float(workW) * kMinWorkShare);
        if (width < least)
            width = least;
        if (width > kMaxWidth)
            width = kMaxWidth;
        height = unsigned(double(width) / WINDOW_TARGET_ASPECT);
    }
    else
    {
        height = workH - kDesktopMargin;
        if (height > kDefaultHeight)
            height = kDefaultHeight;
        unsigned least = unsigned(float(workH) * kMinWorkShare);
        if (height < least)
            height = least;
        if (height > kMaxHeight)
            height = kMaxHeight;
        width = unsigned(double(height) * WINDOW_TARGET_ASPECT);
    }
    size.clientWidth = width;
    size.clientHeight = height;

    const int outerWidth = int(width) + std::max(frame.left, 0) + std::max(frame.right, 0);
    const int outerHeight = int(height) + std::max(frame.top, 0) + std::max(frame.bottom, 0);
    size.windowRect.x = area.x + (area.width - outerWidth) / 2;
    size.windowRect.y = area.y + (area.height - outerHeight) / 2;
    size.windowRect.width = outerWidth;
    size.windowRect.height = outerHeight;
    return size;
}

HostRect ClientRectOf(const HostRect& windowRect, const HostFrame& frame)
{
    const int left = std::max(frame.left, 0);
    const int top = std::max(frame.top, 0);
    return {windowRect.x + left, windowRect.y + top, windowRect.width - left - std::max(frame.right, 0),
            windowRect.height - top - std::max(frame.bottom, 0)};
}

FullScreenView ComputeFullScreenView(unsigned screenWidth, unsigned screenHeight, float screenAspect,
                                     unsigned resolutionWidth, unsigned resolutionHeight)
{
    FullScreenView view;
    if (screenAspect >= WINDOW_ASPECT_THRESHOLD)
    {
        // Bars left and right.
        view.width = unsigned(double(screenHeight) * WINDOW_TARGET_ASPECT);
        view.height = screenHeight;
    }
    else
    {
        // Bars top and bottom.
        view.width = screenWidth;
        view.height = unsigned(double(screenWidth) / WINDOW_TARGET_ASPECT);
    }
    // Signed: between aspects 1.32 and 4:3 the picture is a few pixels wider than the screen, and the
    // offset must come out slightly negative rather than wrap around.
    view.offsetX = int((float(resolutionWidth) - float(view.width)) / 2.0f);
    view.offsetY = int((float(resolutionHeight) - float(view.height)) / 2.0f);
    return view;
}

bool ComputeSideBars(bool fullScreen, bool showSideBars, float screenAspect, unsigned resolutionWidth,
                     unsigned screenHeight, unsigned viewWidth, SideBars& bars)
{
    if (!fullScreen || !showSideBars || !(screenAspect > SIDEBAR_ASPECT_THRESHOLD))
        return false;
    const float barWidth = (float(resolutionWidth) - float(viewWidth)) / 2.0f;
    // The bar picture is 250 reference pixels wide on a 768-pixel-high screen.
    const float scale = float(screenHeight) / 768.0f;
    bars.rightX = float(viewWidth) + barWidth;
    bars.rightY = 0.0f;
    bars.rightWidth = scale * 250.0f;
    bars.rightHeight = float(screenHeight);
    bars.leftX = barWidth;
    bars.leftY = 0.0f;
    bars.leftWidth = -scale * 250.0f;
    bars.leftHeight = float(screenHeight);
    return true;
}
