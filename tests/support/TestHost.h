#pragma once
// The headless host as tests and benchmarks that draw use it: one screen of the window's size, and the
// GL entry-point lookup the renderer and the driver take.
#include "host/host.h"

#include <memory>

// A headless host whose display is one screen of width x height (no window yet); `pixels` asks for an
// offscreen GL context, which the machine may not be able to make (HasPixels tells).
std::unique_ptr<IHeadlessHost> CreateTestHost(int width, int height, bool pixels);

// Looks GL entry points up through the host passed as `host`.
void* HostLookup(const char* name, void* host);
