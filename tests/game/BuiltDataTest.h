#pragma once
// A game over the data the build wrote (scenes, templates, textures), with the files, game, input and
// action manager the start-up makes; audio and text go to whatever the test installs.
#include "files/FileManager.h"
#include "logic/ActionManager.h"
#include "scene/Game.h"
#include "scene/Input.h"
#include "tests/game/GameTestSupport.h"

#include <memory>
#include <string>

class BuiltDataTest : public GameDataTest
{
protected:
    // False when `scene` was not built (the caller skips); `useProfileFiles` as in Reload.
    bool StartBuiltData(const std::string& scene, bool useProfileFiles);
    void StopBuiltData();

    std::unique_ptr<CFileManager> m_Files;
    std::unique_ptr<CGame> m_Game;
    std::unique_ptr<CInput> m_Input;
    std::unique_ptr<CppActionManager> m_Actions;
};
