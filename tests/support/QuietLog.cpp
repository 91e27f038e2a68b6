#include "QuietLog.h"

// Discards every line on every channel, so a test's output holds only its own text.
void CQuietLog::Write(ELogName, const char*) {}
