#pragma once
#include "core/math/Vector3.h"

// The statistics line over the picture ("FPS:60 T:1234 D:12 ..."): rebuilt once a second, drawn every
// frame in the "Debug2D" pass while the world's view-filter bit 4 is set, without counting itself in
// the renderer's figures. Process-wide state. Main thread only.
class CStatsLine
{
public:
    // Between the renderer's BeginRender and RenderAllPasses. `freeMemory` in bytes.
    static void Render(float dt, unsigned long long freeMemory, const Vector3& acceleration, bool screenshotsRunning);
    static const char* GetText() { return s_Text; }
    static void Reset();

private:
    static char s_Text[160];
    static unsigned s_Frames;
    static float s_Accumulator;
};
