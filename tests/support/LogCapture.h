#pragma once
// Records the lines that reach GLog while it lives: chained behind the head on construction, unchained
// when it goes. GLog must exist for its whole life (a test binary's environment or a fixture's core).
#include "RecordingLog.h"

class CLogCapture : public CRecordingLog
{
public:
    CLogCapture();
    ~CLogCapture() override;
};
