#include "app/Application.h"

#include "app/platform/PlatformClock.h"
#include "app/platform/PlatformIO.h"
#include "core/ErrorSystem.h"
#include "core/Log.h"
#include "core/Name.h"
#include "core/RandomGenerator.h"

#include <clocale>
#include <locale>

namespace
{
// The services that exist so far, created in the engine's start-up order and deleted in its
// shutdown order. The system object takes this over once the window and renderer exist.
void StartServices()
{
    std::setlocale(LC_NUMERIC, "C");
    std::locale::global(std::locale::classic());
    GNames = new CNamesMap;
    GLog = new CDebuggerOutput;
    GClock = new CPlatformClock;
    GIO = new CPlatformIO;
    GError = new IErrorSystem;
    GRand = new RandomGenerator(int(uint32_t(GClock->GetTicks())));
}

void StopServices()
{
    delete GRand;
    GRand = nullptr;
    delete GError;
    GError = nullptr;
    delete GNames;
    GNames = nullptr;
    delete GLog;
    GLog = nullptr;
    delete GClock;
    GClock = nullptr;
    delete GIO;
    GIO = nullptr;
}
}

int RunApplication()
{
    StartServices();
    GLog->Log(LOG_General, "Skeinly 1.0.0 started %s", GClock->GetTimeStampStr(false));
    std::string documents = GIO->GetDocumentsPath();
    GLog->Log(LOG_General, "User folder: %s", documents.empty() ? "(none)" : documents.c_str());
    GLog->Log(LOG_General, "No window yet: the engine services started and stop again.");
    StopServices();
    return 0;
}
