#pragma once
#include "core/Log.h"

#include <cstdarg>

// Helpers shared by the files of the application shell; not for other folders.

// A general-channel log line that is simply dropped while the log does not exist (tests, early start).
inline void AppLog(const char* format, ...) VESK_PRINTF(1, 2);
inline void AppLog(const char* format, ...)
{
    if (!GLog)
        return;
    va_list args;
    va_start(args, format);
    GLog->LogV(LOG_General, format, args);
    va_end(args);
}
