/*
 * Formats assertions, warnings and errors into a 1,024-byte buffer and passes the text to the
 * virtual *Imp methods. By default those write it to the general log channel, and AssertImp also
 * raises SIGTRAP while s_BreakOnAssert is set. VeskAssertFailed formats first, then goes through
 * GError when one exists and otherwise logs the identical "ASSERT:" line itself.
 */
#include "core/ErrorSystem.h"

#include "core/Check.h"

#include <csignal>
#include <cstdio>

IErrorSystem* GError = nullptr;
bool IErrorSystem::s_BreakOnAssert = true;

namespace
{
constexpr size_t kMessageSize = 1024;

// One form for every failed assertion, with or without an error system.
void LogAssert(const char* file, unsigned line, const char* message)
{
    // The line number is cast to int to match the %d directive.
    VeskLog(LOG_General, "ASSERT: %s %d %s", file, int(line), message);
}
} // namespace

void IErrorSystem::Assert(const char* file, unsigned line, const char* format, ...)
{
    char message[kMessageSize];
    va_list args;
    va_start(args, format);
    // vsnprintf truncates and always terminates, so a 2,000-character message keeps its first
    // 1,023 characters.
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    AssertImp(file, line, message);
}

void IErrorSystem::Warning(const char* format, ...)
{
    char message[kMessageSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    WarningImp(message);
}

void IErrorSystem::Error(EErrorType type, const char* format, ...)
{
    char message[kMessageSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    ErrorImp(type, message);
}

void IErrorSystem::AssertImp(const char* file, unsigned line, const char* message)
{
    LogAssert(file, line, message);
    // Without a debugger attached the trap ends the process, as an unhandled breakpoint would.
    if (s_BreakOnAssert)
        std::raise(SIGTRAP);
}

void IErrorSystem::WarningImp(const char* message)
{
    VeskLog(LOG_General, "%s", message);
}

void IErrorSystem::ErrorImp(EErrorType, const char* message)
{
    VeskLog(LOG_General, "%s", message);
}

void VeskAssertFailed(const char* file, unsigned line, const char* format, ...)
{
    char message[kMessageSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    // The formatted text is passed again under "%s", so percent signs inside it are not read as
    // directives a second time.
    if (GError)
        GError->Assert(file, line, "%s", message);
    else
        LogAssert(file, line, message);
}
