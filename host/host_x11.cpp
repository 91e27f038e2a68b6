// The one question the SDL host asks the X server directly; kept apart so Xlib's macros stay out of
// the rest of the host.
#include "host/host_internal.h"

#include <X11/Xlib.h>

bool QueryX11WindowSize(void* display, unsigned long window, int& width, int& height)
{
    if (!display || !window)
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(static_cast<Display*>(display), Window(window), &attributes))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}
