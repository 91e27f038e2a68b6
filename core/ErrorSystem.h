#pragma once
#include "core/OutputDevice.h"

enum EErrorType
{
    ET_Default = 0,
};

// Turns assertions, warnings and errors into log lines on channel 1. Messages are cut to 1,023 characters.
class IErrorSystem
{
public:
    virtual ~IErrorSystem() = default;

    void Assert(const char* file, unsigned line, const char* format, ...) VESK_PRINTF(4, 5);
    void Warning(const char* format, ...) VESK_PRINTF(2, 3);
    void Error(EErrorType type, const char* format, ...) VESK_PRINTF(3, 4);

    // Whether a failed assertion stops in the debugger. Off in tests and tools that expect to go on.
    static bool s_BreakOnAssert;

protected:
    virtual void AssertImp(const char* file, unsigned line, const char* message);
    virtual void WarningImp(const char* message);
    virtual void ErrorImp(EErrorType type, const char* message);
};

extern IErrorSystem* GError;

// A failed VESK_ASSERT: through GError when it exists, else the same "ASSERT:" line straight to the log,
// so a broken invariant is never silent (only GError stops in the debugger).
void VeskAssertFailed(const char* file, unsigned line, const char* format, ...) VESK_PRINTF(3, 4);

// Programmer mistakes only; bad data gets a log line and a safe fallback instead.
#define VESK_ASSERT(condition, ...)                                    \
    do                                                                 \
    {                                                                  \
        if (!(condition))                                              \
            VeskAssertFailed(__FILE__, __LINE__, __VA_ARGS__);         \
    } while (0)
