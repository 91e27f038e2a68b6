#pragma once
#include "core/DebuggerOutput.h"

// The log: head of the output-device chain. Created by CSystem after GNames, deleted after it;
// any thread may log between the two.
extern CDebuggerOutput* GLog;
