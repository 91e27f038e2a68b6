#include "CoreTestServices.h"

#include "core/ErrorSystem.h"
#include "core/Log.h"
#include "core/Name.h"
#include "reflection/Object.h"
#include "reflection/RTTISystem.h"

#include <clocale>

void StartCoreTestServices(CDebuggerOutput* log)
{
    std::setlocale(LC_NUMERIC, "C");
    GNames = new CNamesMap;
    GLog = log;
    GError = new IErrorSystem;
    IErrorSystem::s_BreakOnAssert = false;
    GRTTI = new CRTTISystem;
}

void StopCoreTestServices()
{
    CObject::ReleaseDestroyedObjects();
    delete GRTTI;
    GRTTI = nullptr;
    CObject::ReleaseDestroyedObjects();
    delete GError;
    GError = nullptr;
    delete GLog;
    GLog = nullptr;
    delete GNames;
    GNames = nullptr;
}
