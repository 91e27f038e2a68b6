#include "SceneTestServices.h"

#include "core/DebuggerOutput.h"
#include "reflection/EngineCore.h"
#include "reflection/ReflectionRegistration.h"
#include "scene/Node.h"
#include "scene/SceneRegistration.h"
#include "scene/World.h"

#include <memory>

namespace
{
// Stands in for the render layer's camera, which scene-level binaries do not link.
class CStandInCamera : public CNode
{
    VESK_DECLARE_CLASS(CStandInCamera, CNode)
};
VESK_IMPLEMENT_CLASS(CStandInCamera, 0)

class CQuietLog : public CDebuggerOutput
{
public:
    void Write(ELogName, const char*) override {}
};

std::unique_ptr<CEngineCore> s_Core;
}

void StartSceneTestServices(int randomSeed)
{
    EngineCoreOptions options;
    options.log = new CQuietLog;
    options.breakOnAssert = false;
    options.platform = false;
    options.randomSeed = randomSeed;
    options.registerClasses = &RegisterReflectionClasses;
    s_Core = std::make_unique<CEngineCore>(options);
}

void RegisterSceneTestClasses()
{
    RegisterSceneClasses();
    CStandInCamera::GetStaticClass();
    CWorld::SetDefaultCameraClass("CStandInCamera");
}

void StopSceneTestServices()
{
    CWorld::SetDefaultCameraClass(nullptr);
    s_Core.reset();
}
