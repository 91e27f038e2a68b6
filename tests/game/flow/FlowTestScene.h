#pragma once
// The "gameplay" scene built in code for the level-flow tests: the gameplay node with its title, flash
// and aim nodes, a panel, the action manager, and stand-ins that record what would be heard and read.
#include "game/flow/Gameplay.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "scene/Game.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/FakeRenderServices.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

constexpr float FlowStep = 1.0f / 60.0f;

// Sounds, music and texts the flow asks for.
class CFlowRecorder : public IActionAudio, public IActionText, public IActionSprites
{
public:
    void PlaySound(const std::string& name, float volume) override { m_Sounds.push_back(name); }
    void PlayMusic(const std::string& name, bool loop) override { m_Music.push_back(name); }
    bool SetText(CNode* node, const std::string& text) override;
    bool SetTexture(CNode* node, const std::string& texture) override;

    std::vector<std::string> m_Sounds;
    std::vector<std::string> m_Music;
    std::map<const CNode*, std::string> m_Texts;
    std::map<const CNode*, std::string> m_Textures;
};

class FlowTest : public GameDataTest
{
public:
    void SetUp() override;
    void TearDown() override;

    // The gameplay scene's nodes, playing level `index` of the table (-1: the test level).
    CGOGameplay* StartGameplay(int index = -1);
    void Tick(float seconds);
    // Ticks until the world is asked to change to `scene` (true) or `limit` seconds pass (false).
    bool SceneRequested(const std::string& scene, float limit);
    // Nodes below the world's root (the root excluded).
    static size_t CountWorldNodes();
    // Popups and their glyphs below the level root.
    std::vector<CNode*> Popups() const;

    CFakeRenderServices m_Render;
    std::unique_ptr<CGame> m_Game;
    std::unique_ptr<CppActionManager> m_Actions;
    CFlowRecorder m_Recorder;
    CGOGameplay* m_Gameplay = nullptr;
};
