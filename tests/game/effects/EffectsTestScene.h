#pragma once
// A playing game with an empty world for the effect-node tests: nodes are built in code, added to the
// root and ticked at a fixed step. The random source restarts from the same seed in every test, so
// draws do not depend on which tests ran before.
#include "scene/Game.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/FakeRenderServices.h"
#include "tests/support/SceneBuilders.h"

#include <memory>

constexpr float EffectsStep = 1.0f / 60.0f;

class EffectsSceneTest : public GameDataTest
{
public:
    void SetUp() override;
    void TearDown() override;

    // Adds the nodes to the root, initializes them and lets them start playing.
    void Start(std::initializer_list<CNode*> nodes);
    // Frames of `dt` seconds; returns the time they add up to, summed as the nodes sum it.
    float Tick(int frames, float dt = EffectsStep);

    CFakeRenderServices m_Render;
    std::unique_ptr<CGame> m_Game;
};
