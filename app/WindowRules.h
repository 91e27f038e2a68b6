#pragma once
#include "host/host.h"

// The window's geometry rules as plain functions, free of any host, so they can be checked against a
// table of screens.

// The picture is always 4:3.
constexpr double WINDOW_TARGET_ASPECT = 4.0 / 3.0;
// Below this screen aspect the window size follows the width, at or above it the height.
constexpr float WINDOW_ASPECT_THRESHOLD = 1.32f;
// Side bars are drawn beside the picture only on screens wider than this.
constexpr float SIDEBAR_ASPECT_THRESHOLD = 1.34f;

struct WindowSize
{
    unsigned screenWidth = 0;
    unsigned screenHeight = 0;
    float screenAspect = 0.0f;
    HostRect workArea;
    unsigned clientWidth = 1024;
    unsigned clientHeight = 768;
    // The outer window (client grown by the frame), centred in the work area.
    HostRect windowRect;
};

// The windowed size for a screen, its work area and the frame of the windowed style.
// A zero screen or an empty work area is logged and replaced by a 1024 x 768 desktop.
WindowSize ComputeWindowSize(unsigned screenWidth, unsigned screenHeight, const HostRect& workArea,
                             const HostFrame& frame);

// The client area of an outer window rectangle.
HostRect ClientRectOf(const HostRect& windowRect, const HostFrame& frame);

// The 4:3 picture on a full screen: its size and its offset inside the display resolution.
struct FullScreenView
{
    unsigned width = 0;
    unsigned height = 0;
    int offsetX = 0;
    int offsetY = 0;
};
FullScreenView ComputeFullScreenView(unsigned screenWidth, unsigned screenHeight, float screenAspect,
                                     unsigned resolutionWidth, unsigned resolutionHeight);

// The two side-bar sprites in full-screen pixels: the right one extends right from the picture's right
// edge, the left one has a negative width (the same picture mirrored, extending left from the picture).
struct SideBars
{
    float rightX = 0.0f, rightY = 0.0f, rightWidth = 0.0f, rightHeight = 0.0f;
    float leftX = 0.0f, leftY = 0.0f, leftWidth = 0.0f, leftHeight = 0.0f;
};
// False when no bars are drawn: windowed, bars not enabled, or a screen not wider than 1.34.
bool ComputeSideBars(bool fullScreen, bool showSideBars, float screenAspect, unsigned resolutionWidth,
                     unsigned screenHeight, unsigned viewWidth, SideBars& bars);
