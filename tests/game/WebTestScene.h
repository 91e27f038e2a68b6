#pragma once
// A small level built in code for the web tests: food on strands, walls and the gameplay controller,
// ticked at a fixed step with pointer input through the input queue. The pointer maps 100 pixels to a
// world unit around the window point (400, 300), y up.
#include "game/web/WebControllerGame.h"
#include "game/web/WebObject.h"
#include "scene/Game.h"
#include "scene/Input.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/FakeRenderServices.h"

#include <memory>
#include <string>

constexpr float WebStep = 1.0f / 60.0f;

class WebSceneTest : public GameDataTest
{
public:
    void SetUp() override;
    void TearDown() override;

    // A piece of food of `kind` resting at `position` (a static body with the standard circle and a sprite).
    CGOWebObject* Food(const std::string& name, const std::string& kind, Vector2 position,
                       unsigned char flags = WBF_IsDraggable | WBF_IsThrowable | WBF_IsMergeable);
    // A static box centred at `position`.
    CNode* Wall(const std::string& name, Vector2 position, Vector2 size);
    // The controller among the level's nodes (with a bonus countdown when `timeOut` is not 0); the level
    // joins the world and is initialized.
    CGOWebControllerGame* Start(float timeOut = 0.0f);

    // Input through the queue, replayed on the next frame.
    void Press(Vector2 world);
    void MoveTo(Vector2 world);
    void Release();
    // Press on `from`, drag to `to` in a few moves, release; one frame after each event.
    void Pull(Vector2 from, Vector2 to);

    void Tick(int frames = 1);
    static Vector2 At(const CGOWebObject* object);

    CFakeRenderServices m_Render;
    std::unique_ptr<CGame> m_Game;
    std::unique_ptr<CInput> m_Input;
    CNode* m_Level = nullptr;
    CGOWebControllerGame* m_Controller = nullptr;
    Vector3 m_Pointer;
};
