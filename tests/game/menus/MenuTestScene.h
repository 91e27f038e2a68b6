#pragma once
// The menu scenes as the data build writes them, played in the process at a fixed step over a user
// folder of the test's own: scenes load through the world (with the desktop's scene names), clicks and
// keys go through the input queue in reference pixels, and sounds, music and texts are recorded.
#include "files/FileManager.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "scene/Game.h"
#include "scene/Input.h"
#include "scene/WorldServices.h"
#include "tests/game/BuiltDataTest.h"
#include "tests/support/FakeRenderServices.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CNode;

constexpr float MenuStep = 1.0f / 60.0f;

class CMenuRecorder : public IActionAudio, public IActionText
{
public:
    void PlaySound(const std::string& name, float volume) override { m_Sounds.push_back(name); }
    void PlayMusic(const std::string& name, bool loop) override { m_Music.push_back(name); }
    bool SetText(CNode* node, const std::string& text) override;
    // How often `name` was played since the last Clear.
    int Count(const std::string& name) const;
    void Clear() { m_Sounds.clear(); }

    std::vector<std::string> m_Sounds;
    std::vector<std::string> m_Music;
    std::map<const CNode*, std::string> m_Texts;
};

// The desktop's scene names ("menu" loads "menu_pc").
class CMenuSystemServices : public ISystemServices
{
public:
    std::string GetSceneName(const std::string& name) override;
};

class MenuTest : public BuiltDataTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads `scene` now, as the game's first scene.
    void Load(const std::string& scene);
    void Tick(float seconds);
    // Ticks until the world shows `scene` (true) or `limit` seconds pass (false).
    bool ReachScene(const std::string& scene, float limit = 10.0f);
    // A click at a reference pixel, then a few frames.
    void Click(float x, float y);
    // A press, a drag in steps and a release.
    void Drag(float x0, float y0, float x1, float y1);
    void Type(const std::string& text);
    void Key(int code);
    void Send(const std::string& message);
    std::string SceneName() const;
    // A node anywhere in the world by its dotted path below the root (sub-scenes included).
    static CNode* Find(const std::string& path);
    // The text last given to the node at `path`.
    std::string TextOf(const std::string& path) const;

    CFakeRenderServices m_Render;
    CMenuSystemServices m_System;
    CMenuRecorder m_Recorder;
};
