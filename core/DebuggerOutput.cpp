#include "core/DebuggerOutput.h"

#include "platform/PlatformIO.h"

#include <cstdio>

void CDebuggerOutput::Write(ELogName, const char* text)
{
    if (GIO)
    {
        GIO->OutputDebugStringA(text);
        GIO->OutputDebugStringA("\n");
        return;
    }
    // Before the platform services exist (or after they are gone) lines still reach standard error.
    std::fprintf(stderr, "%s\n", text);
}
