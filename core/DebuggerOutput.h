#pragma once
#include "core/OutputDevice.h"

// Sends every line to the debugger channel of GIO (standard error on this host).
class CDebuggerOutput : public IOutputDevice
{
public:
    void Write(ELogName channel, const char* text) override;
};
