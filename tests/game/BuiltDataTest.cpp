/*
 * Starts a game over the built data for a test and stops it again. The start points the global
 * game state, file manager and input at objects the fixture owns, and the stop sets each global to
 * null before freeing the object behind it.
 */
#include "tests/game/BuiltDataTest.h"

#include "render/RenderRegistration.h"
#include "scene/World.h"

#include <filesystem>

bool BuiltDataTest::StartBuiltData(const std::string& scene, bool useProfileFiles)
{
    const std::filesystem::path data(SKEINLY_DATA_DIR);
    if (!std::filesystem::exists(data / "scenes" / (scene + ".zip")))
        return false;
    GGameData = &Reload(useProfileFiles);
    m_Files = std::make_unique<CFileManager>("data", data.parent_path().string());
    GFileManager = m_Files.get();
    m_Game = std::make_unique<CGame>();
    m_Input = std::make_unique<CInput>();
    GInput = m_Input.get();
    m_Actions = std::make_unique<CppActionManager>();
    RegisterRenderPassNames();
    return true;
}

void BuiltDataTest::StopBuiltData()
{
    if (GWorld)
        GWorld->Clear();
    CObject::ReleaseDestroyedObjects();
    m_Game.reset();
    m_Actions.reset();
    // Frees again the objects destroyed while the game and the action manager were torn down.
    CObject::ReleaseDestroyedObjects();
    GInput = nullptr;
    m_Input.reset();
    GFileManager = nullptr;
    m_Files.reset();
    GGameData = nullptr;
}
