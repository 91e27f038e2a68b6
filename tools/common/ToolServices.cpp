/*
 * Builds the engine core a tool runs on: asserts report instead of breaking, no platform or random
 * services, the tool class registration, and a log sink that keeps each line in a file-level list.
 * A given game's classes are registered afterwards.
 */
#include "tools/common/ToolServices.h"

#include "app/GameDescription.h"
#include "core/DebuggerOutput.h"
#include "reflection/EngineCore.h"
#include "tools/common/ToolRegistration.h"

namespace
{
// Static, so the kept lines are reached through the static accessors and outlive each
// CToolServices.
std::vector<std::string> s_LogLines;

class CKeptLog : public CDebuggerOutput
{
public:
    void Write(ELogName, const char* text) override { s_LogLines.emplace_back(text ? text : ""); }
};

EngineCoreOptions ToolCoreOptions()
{
    EngineCoreOptions options;
    options.log = new CKeptLog;
    options.breakOnAssert = false;
    options.platform = false;
    options.random = false;
    options.registerClasses = &RegisterToolClasses;
    return options;
}
} // namespace

CToolServices::CToolServices(const GameDescription* game) : m_Core(std::make_unique<CEngineCore>(ToolCoreOptions()))
{
    if (game && game->registerClasses)
        game->registerClasses();
}

CToolServices::~CToolServices() = default;

const std::vector<std::string>& CToolServices::GetLogLines()
{
    return s_LogLines;
}

void CToolServices::ClearLog()
{
    s_LogLines.clear();
}
