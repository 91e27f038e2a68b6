/*
 * Keeps a test binary's engine core in one file-local owner. The options builder fills in test
 * defaults, start makes the core from those options, and stop deletes it. Starting again replaces
 * the core that was there before.
 */
#include "CoreTestServices.h"

#include "QuietLog.h"
#include "RecordingLog.h"

#include <memory>

namespace
{
std::unique_ptr<CEngineCore> s_Core;
}

EngineCoreOptions CoreTestOptions(CDebuggerOutput* log, void (*registerClasses)())
{
    EngineCoreOptions options;
    // A null log becomes a fresh CQuietLog. The core owns the log head, so nothing here deletes
    // it.
    options.log = log ? log : new CQuietLog;
    options.breakOnAssert = false;
    options.platform = false;
    options.random = false;
    options.registerClasses = registerClasses;
    return options;
}

void StartCoreTestServices(const EngineCoreOptions& options)
{
    s_Core = std::make_unique<CEngineCore>(options);
}

CRecordingLog& StartRecordingCoreTestServices()
{
    auto* log = new CRecordingLog;
    StartCoreTestServices(CoreTestOptions(log));
    // The reference is valid only until StopCoreTestServices deletes the core, and the log goes
    // with it.
    return *log;
}

void StopCoreTestServices()
{
    s_Core.reset();
}
