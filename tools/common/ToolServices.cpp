#include "tools/common/ToolServices.h"

#include "core/DebuggerOutput.h"
#include "core/ErrorSystem.h"
#include "core/Log.h"
#include "core/Name.h"
#include "reflection/Object.h"
#include "reflection/RTTISystem.h"
#include "scene/SceneRegistration.h"
#include "tools/common/ToolRegistration.h"

#include <clocale>

namespace
{
std::vector<std::string> s_LogLines;

class CKeptLog : public CDebuggerOutput
{
public:
    void Write(ELogName, const char* text) override { s_LogLines.emplace_back(text ? text : ""); }
};
} // namespace

CToolServices::CToolServices()
{
    // Numbers in data always use '.', whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    GNames = new CNamesMap;
    GLog = new CKeptLog;
    GError = new IErrorSystem;
    IErrorSystem::s_BreakOnAssert = false;
    GRTTI = new CRTTISystem;
    RegisterToolClasses();
}

CToolServices::~CToolServices()
{
    CObject::ReleaseDestroyedObjects();
    RemoveSceneNodeBridge();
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

const std::vector<std::string>& CToolServices::GetLogLines()
{
    return s_LogLines;
}

void CToolServices::ClearLog()
{
    s_LogLines.clear();
}
