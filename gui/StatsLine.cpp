/*
 * Keeps a process-wide statistics line. Render counts frames and time, and it rebuilds the text
 * once at least a second has built up. Each frame it queues the text as debug text and takes the
 * line's own triangles and draw call back out of the renderer's counters.
 */
#include "gui/StatsLine.h"

#include "render/RenderObject.h"
#include "render/Renderer.h"
#include "scene/World.h"

#include <cmath>
#include <cstdio>

char CStatsLine::s_Text[160] = "";
unsigned CStatsLine::s_Frames = 0;
float CStatsLine::s_Accumulator = 0.0f;

void CStatsLine::Reset()
{
    s_Text[0] = '\0';
    s_Frames = 0;
    s_Accumulator = 0.0f;
}

void CStatsLine::Render(float dt, unsigned long long freeMemory, const Vector3& acceleration, bool screenshotsRunning)
{
    if (!GRenderer || !GWorld || !GWorld->IsViewFilter(4) || screenshotsRunning)
        return;
    ++s_Frames;
    s_Accumulator += dt;
    if (s_Accumulator >= 1.0f)
    {
        // Render objects in use are the total minus those on the free list.
        const size_t inUse = GRenderer->GetRenderObjects().size() - GRenderer->GetFreeRenderObjects().size();
        std::snprintf(s_Text, sizeof(s_Text), "FPS:%d T:%d D:%d M:%d F:%d-%d-%d A: %.2f, %.2f, %.2f", int(s_Frames),
                      GRenderer->m_LastTriangles, GRenderer->m_LastDrawCalls, int(freeMemory / 1000000ull),
                      int(inUse + 1), int(GRenderer->GetNumTriangleBuffers() + 1), GRenderer->m_LastObjects,
                      double(acceleration.x), double(acceleration.y), double(acceleration.z));
        // The overshoot carries over, so 1.02 seconds leaves 0.02 toward the next rebuild.
        s_Accumulator = std::fmod(s_Accumulator, 1.0f);
        s_Frames = 0;
    }
    // Nothing is drawn until the first second has filled the text.
    if (!s_Text[0])
        return;
    RenderObject* object = GRenderer->AddText(RPASS_DEBUG_2D, "small.8.0.0.0", Vector3(1.0f, 1.0f, 0.0f),
                                              Color(1.0f, 1.0f, 1.0f, 1.0f), "%s", s_Text);
    if (!object)
        return;
    object->m_Depth = 32001;
    // The line does not count itself.
    GRenderer->m_Triangles -= object->m_IndexCount / 3;
    GRenderer->m_DrawCalls -= 1;
}
