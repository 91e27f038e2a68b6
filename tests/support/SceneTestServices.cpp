#include "SceneTestServices.h"

#include "CoreTestServices.h"
#include "StandInCamera.h"
#include "reflection/ReflectionRegistration.h"
#include "scene/SceneRegistration.h"
#include "scene/World.h"

void StartSceneTestServices(int randomSeed)
{
    EngineCoreOptions options = CoreTestOptions(nullptr, &RegisterReflectionClasses);
    options.random = true;
    options.randomSeed = randomSeed;
    StartCoreTestServices(options);
}

void RegisterSceneTestClasses()
{
    RegisterSceneClasses();
    CStandInCamera::GetStaticClass();
    CWorld::SetDefaultCameraClass("CStandInCamera");
}

void StopSceneTestServices()
{
    // Both class settings are cleared, so a later start in the same process does not inherit them.
    CWorld::SetDefaultCameraClass(nullptr);
    CWorld::SetPhysicsWorldClass(nullptr);
    StopCoreTestServices();
}
