#include "SceneTestServices.h"

#include "CoreTestServices.h"

#include "core/DebuggerOutput.h"
#include "core/ErrorSystem.h"
#include "core/Log.h"
#include "core/Name.h"
#include "core/RandomGenerator.h"
#include "reflection/EngineTypes.h"
#include "reflection/Object.h"
#include "reflection/RTTISystem.h"
#include "scene/Node.h"
#include "scene/SceneRegistration.h"

#include <clocale>

namespace
{
class CCamera : public CNode
{
    VESK_DECLARE_CLASS(CCamera, CNode)
};
VESK_IMPLEMENT_CLASS(CCamera, 0)

class CQuietLog : public CDebuggerOutput
{
public:
    void Write(ELogName, const char*) override {}
};
}

void StartSceneTestServices(int randomSeed)
{
    StartCoreTestServices(new CQuietLog);
    GRand = new RandomGenerator(randomSeed);
    RegisterEngineStructures();
}

void RegisterSceneTestClasses()
{
    RegisterSceneClasses();
    CCamera::GetStaticClass();
}

void StopSceneTestServices()
{
    CObject::ReleaseDestroyedObjects();
    RemoveSceneNodeBridge();
    delete GRand;
    GRand = nullptr;
    StopCoreTestServices();
}
