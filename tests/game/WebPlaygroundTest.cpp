// The playground scene as the game builds it (data/scenes/playground.zip over the food templates),
// played through the input queue at a fixed step with the pointer taken to the play plane through the
// level camera the controller placed: a web of every kind collected, an aimed pull that merges, undo,
// and the same inputs giving the same level twice.
#include "tests/game/GameTestSupport.h"

#include "files/FileManager.h"
#include "game/app/GamePointer.h"
#include "game/web/WebControllerGame.h"
#include "game/web/WebLink.h"
#include "game/web/WebObject.h"
#include "render/Camera.h"
#include "render/RenderRegistration.h"
#include "scene/Game.h"
#include "scene/Input.h"
#include "scene/World.h"
#include "tests/support/FakeRenderServices.h"
#include "tests/support/SceneBuilders.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{
constexpr float Step = 1.0f / 60.0f;

class WebPlaygroundTest : public GameDataTest
{
protected:
    void SetUp() override
    {
        const std::filesystem::path data(SKEINLY_DATA_DIR);
        if (!std::filesystem::exists(data / "scenes" / "playground.zip"))
            GTEST_SKIP() << "the playground scene is not built";
        GGameData = &Reload(false);
        m_Files = std::make_unique<CFileManager>("data", data.parent_path().string());
        GFileManager = m_Files.get();
        m_Game = std::make_unique<CGame>();
        m_Input = std::make_unique<CInput>();
        GInput = m_Input.get();
        m_Game->m_Playing = true;
        // The pass names the scene's "RenderPasses" values are read with.
        RegisterRenderPassNames();
        GWorld->CacheTemplates();
        GWorld->Load("playground");
        GWorld->InitializeNodes();
        m_Controller = Cast<CGOWebControllerGame>(GWorld->GetRootNode()->FindChildByName("Controller"));
        ASSERT_NE(m_Controller, nullptr);
        CCamera* camera = Cast<CCamera>(GWorld->GetDefaultCamera());
        ASSERT_NE(camera, nullptr);
        // The level pass's reference picture, 1024 x 768, through the camera the level placed.
        CGOWebController::SetPointerToWorld([camera](const Vector3& p) {
            return CGamePointer::PassToWorld(*camera, Vector2(1024.0f, 768.0f), p);
        });
    }
    void TearDown() override
    {
        CGOWebController::SetPointerToWorld(nullptr);
        m_Game.reset();
        CObject::ReleaseDestroyedObjects();
        GInput = nullptr;
        m_Input.reset();
        GFileManager = nullptr;
        m_Files.reset();
        GGameData = nullptr;
    }

    CGOWebObject* Object(const char* name) const
    {
        return Cast<CGOWebObject>(GWorld->GetRootNode()->FindChildByName(name));
    }
    // The reference pixel over a world point, as the level camera shows it (51.2 pixels a unit).
    static Vector3 Pixel(Vector2 world)
    {
        return Vector3(512.0f + (world.x + 0.4f) * 51.2f, 384.0f - world.y * 51.2f, 0.0f);
    }
    void Tick(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            RunFrame(*m_Game, Step, m_Input.get());
    }
    void Event(InputAction::EInputAction action, Vector2 world)
    {
        const Vector3 at = Pixel(world);
        const Vector3 value = action == InputAction::IA_Move ? at - m_Pointer : at;
        m_Pointer = at;
        GInput->m_MousePos = at;
        GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, action, value));
        Tick();
    }
    void Pull(Vector2 from, Vector2 to)
    {
        Event(InputAction::IA_Press, from);
        for (int i = 1; i <= 4; ++i)
            Event(InputAction::IA_Move, from + (to - from) * (float(i) / 4.0f));
        Event(InputAction::IA_Release, to);
    }

    CFakeRenderServices m_Render;
    std::unique_ptr<CFileManager> m_Files;
    std::unique_ptr<CGame> m_Game;
    std::unique_ptr<CInput> m_Input;
    CGOWebControllerGame* m_Controller = nullptr;
    Vector3 m_Pointer;
};
} // namespace

TEST_F(WebPlaygroundTest, TheWebIsCollectedFromTheTemplates)
{
    EXPECT_EQ(m_Controller->GetWebObjects().size(), 19u) << "14 pieces of food and 5 nails";
    EXPECT_EQ(m_Controller->GetStrands().size(), 25u);
    CGOWebObject* stone = Object("S1");
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(stone->m_Kind, CName("stone"));
    EXPECT_TRUE(stone->HasWBFlag(WBF_IsDestroyable));
    EXPECT_STREQ(stone->m_BaseTemplate.c_str(), "stone");
    EXPECT_EQ(stone->m_RestPosition, Vector3(1.8f, 0.0f, 0.0f));
    EXPECT_FALSE(Object("N1")->HasWBFlag(WBF_IsDraggable)) << "nails hold the web";
}

// Pulling the middle berry down and right throws it up the strand into the berry above-left: they merge
// and the thrown one stays as a knot. Undo takes all of it back.
TEST_F(WebPlaygroundTest, AnAimedPullMergesAndUndoTakesItBack)
{
    CGOWebObject* thrower = Object("R3");
    CGOWebObject* target = Object("R2");
    ASSERT_TRUE(thrower && target);
    Tick(10);
    Pull(Vector2(-0.4f, 0.6f), Vector2(0.22f, 0.28f));
    ASSERT_NE(m_Controller->GetFlying(), nullptr);
    Tick(120);
    EXPECT_EQ(m_Controller->GetFlying(), nullptr);
    EXPECT_EQ(target->GetAmount(), 2);
    EXPECT_EQ(target->GetSpriteTexture(), "rowan_2");
    EXPECT_EQ(thrower->m_Kind, CName("knot"));
    EXPECT_EQ(GGameData->m_Counters.m_Throws, 1);

    m_Game->SendGlobalMessage("Undo", 0);
    Tick();
    EXPECT_EQ(target->GetAmount(), 1);
    EXPECT_EQ(target->GetSpriteTexture(), "rowan");
    EXPECT_EQ(thrower->GetSpriteTexture(), "rowan");
    EXPECT_EQ(GGameData->m_Counters.m_Throws, 0);
    for (CGOWebObject* object : m_Controller->GetWebObjects())
        EXPECT_EQ(object->GetBodyPosition(), object->m_RestPosition) << object->GetName().c_str();
}

// The same inputs in the same scene give the same level, bit for bit: a throw off a trunk, a stone into
// the web and a merge.
TEST_F(WebPlaygroundTest, FixedInputsGiveIdenticalRuns)
{
    auto run = [this]() {
        Tick(10);
        Pull(Vector2(-5.0f, 3.0f), Vector2(-4.4f, 2.8f)); // a berry to the left trunk and back
        Tick(200);
        Pull(Vector2(1.8f, 0.0f), Vector2(2.3f, -0.4f)); // the stone into the honey above
        Tick(200);
        Pull(Vector2(-0.4f, 0.6f), Vector2(0.22f, 0.28f));
        Tick(200);
        std::vector<float> state;
        for (CGOWebObject* object : m_Controller->GetWebObjects())
        {
            const Vector3 p = object->GetBodyPosition();
            state.insert(state.end(), {p.x, p.y, float(object->GetAmount())});
        }
        state.push_back(float(GGameData->m_BounceCount));
        state.push_back(float(GGameData->m_Counters.m_Throws));
        return state;
    };
    const std::vector<float> first = run();
    TearDown();
    SetUp();
    const std::vector<float> second = run();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    EXPECT_EQ(first.back(), 3.0f) << "all three pulls threw";
}
