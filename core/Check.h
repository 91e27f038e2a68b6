#pragma once
#include "core/ErrorSystem.h"
#include "core/OutputDevice.h"

#include <cstdarg>

// The three tiers of failure, in one place:
// - VESK_ASSERT (ErrorSystem.h): a programmer's mistake, an invariant that must hold. Reported with file
//   and line through GError (the same line goes straight to the log when there is none); with GError it
//   stops in the debugger while IErrorSystem::s_BreakOnAssert is set.
// - VESK_CHECK / VESK_CHECK_V: bad data or a refused outside call. Logs the message on the general
//   channel and returns (the given value), so the caller gets something usable and the program goes on.
// - Fatal: only where nothing can go on; that is the caller's decision, not a macro's.

// A log line that is simply dropped while there is no log (early start-up, tools and tests without one).
// Any thread, as GLog itself.
void VeskLog(int channel, const char* format, ...) VESK_PRINTF(2, 3);
void VeskLogV(int channel, const char* format, va_list args);

// `if (!condition) { log; return value; }` for bad data. The message is a printf format and arguments.
#define VESK_CHECK_V(condition, value, ...)                                                                  \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
        {                                                                                                    \
            VeskLog(LOG_General, __VA_ARGS__);                                                               \
            return value;                                                                                    \
        }                                                                                                    \
    } while (0)

// The same for functions that return nothing.
#define VESK_CHECK(condition, ...)                                                                           \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
        {                                                                                                    \
            VeskLog(LOG_General, __VA_ARGS__);                                                               \
            return;                                                                                          \
        }                                                                                                    \
    } while (0)
