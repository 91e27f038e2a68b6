#include "tests/game/effects/EffectsTestScene.h"

#include "core/RandomGenerator.h"
#include "game/progress/GameData.h"
#include "scene/World.h"

void EffectsSceneTest::SetUp()
{
    // The game state the game has while it plays (it also links in the binary's start-up).
    GGameData = &Reload(false);
    *GRand = RandomGenerator(20261214);
    m_Game = std::make_unique<CGame>();
    m_Game->m_Playing = true;
}

void EffectsSceneTest::TearDown()
{
    m_Game.reset();
    CObject::ReleaseDestroyedObjects();
    GGameData = nullptr;
}

void EffectsSceneTest::Start(std::initializer_list<CNode*> nodes)
{
    AddToWorld(nodes);
}

float EffectsSceneTest::Tick(int frames, float dt)
{
    float total = 0.0f;
    for (int i = 0; i < frames; ++i)
    {
        RunFrame(*m_Game, dt);
        total += dt;
    }
    return total;
}
