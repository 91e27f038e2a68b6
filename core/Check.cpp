/*
 * Forwards printf-style log calls to GLog, and drops them while GLog is null.
 */
#include "core/Check.h"

#include "core/Log.h"

void VeskLog(int channel, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VeskLogV(channel, format, args);
    va_end(args);
}

void VeskLogV(int channel, const char* format, va_list args)
{
    if (GLog)
        GLog->LogV(channel, format, args);
}
