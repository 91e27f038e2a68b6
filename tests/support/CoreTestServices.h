#pragma once
// The engine's core services for a test binary, a test or a benchmark, always through the engine's one
// start-up (CEngineCore): names, a log, errors that report instead of trapping and the type registry with
// the classes of `registerClasses` (the top layer's Register…Classes). No clock, platform IO or GRand
// unless the options ask for them.
#include "reflection/EngineCore.h"

class CDebuggerOutput;
class CRecordingLog;

// What tests start with. `log` becomes the head of the log, owned by the core; null: a CQuietLog.
EngineCoreOptions CoreTestOptions(CDebuggerOutput* log = nullptr, void (*registerClasses)() = nullptr);

// For the whole binary: from a global test environment's SetUp, or on a benchmark's first use.
void StartCoreTestServices(const EngineCoreOptions& options = CoreTestOptions());
// The same with a log head that keeps every line, for binaries that check what the engine logged. The
// log is the core's and lives until StopCoreTestServices.
CRecordingLog& StartRecordingCoreTestServices();
// Releases queued objects and deletes what the start made, in reverse order.
void StopCoreTestServices();
