// Scene archives through the world, as the game loads a level: the archive's world and entity documents,
// templates, sub-scenes, node scripts, then a few frames of the loaded scene and its removal.
#include "fuzz/FuzzEnvironment.h"

#include "files/FileManager.h"
#include "resources/FrameCounter.h"
#include "scene/Game.h"
#include "scene/Input.h"
#include "scene/World.h"

#include <memory>

namespace
{
struct SSceneHost
{
    SSceneHost()
    {
        CFuzzEnvironment& environment = CFuzzEnvironment::Get();
        GFileManager = new CFileManager("data", environment.ScratchRoot());
        GInput = new CInput;
        game = std::make_unique<CGame>();
    }
    std::unique_ptr<CGame> game;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SSceneHost* s_Host = new SSceneHost;
    CFuzzEnvironment::Get().WriteScratch("data/scenes/fuzz.zip", data, size);
    GWorld->Load("fuzz");
    for (int frame = 0; frame < 3; ++frame)
    {
        GInput->OnTick(1.0f / 60.0f);
        s_Host->game->OnTick(1.0f / 60.0f);
        CObject::ReleaseDestroyedObjects();
        ++GFrameNr;
    }
    GWorld->Clear();
    CWorld::ClearSceneCache();
    CObject::ReleaseDestroyedObjects();
    return 0;
}
