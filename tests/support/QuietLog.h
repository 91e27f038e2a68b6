#pragma once
// A log head that writes nothing: test binaries and benchmarks keep their output to the test's own.
// Diagnostics a test checks are recorded by a CLogCapture chained behind it.
#include "core/DebuggerOutput.h"

class CQuietLog : public CDebuggerOutput
{
public:
    void Write(ELogName channel, const char* text) override;
};
