#include "CoreTestServices.h"

#include "core/DebuggerOutput.h"
#include "reflection/EngineCore.h"

#include <memory>

namespace
{
std::unique_ptr<CEngineCore> s_Core;
}

void StartCoreTestServices(CDebuggerOutput* log)
{
    EngineCoreOptions options;
    options.log = log;
    options.breakOnAssert = false;
    options.platform = false;
    options.random = false;
    s_Core = std::make_unique<CEngineCore>(options);
}

void StopCoreTestServices()
{
    s_Core.reset();
}
