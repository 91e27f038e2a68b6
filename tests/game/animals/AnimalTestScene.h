#pragma once
// A small level with real animals for the animal tests: the web test level (food, walls, the gameplay
// controller, input through the queue at a fixed step) plus motion rigs of our own for the four animals
// in a private data folder, the action manager with its drawable targets, a recording audio seam, and
// probe templates for every effect the animals show, so a test sees each effect made, where and how.
#include "files/FileManager.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "resources/ResourceManager.h"
#include "tests/game/WebTestScene.h"

#include <memory>
#include <string>
#include <vector>

class CGOEater;
class CMotionSpriteNode;
class CTextNode;

// Every sound and track played.
class CRecordingAudio : public IActionAudio
{
public:
    void PlaySound(const std::string& name, float volume) override { m_Sounds.push_back(name); }
    void PlayMusic(const std::string& name, bool loop) override { m_Music.push_back(name); }
    std::vector<std::string> m_Sounds;
    std::vector<std::string> m_Music;
};

// One effect instance as it joined the world.
struct SEffectSeen
{
    std::string m_Template;
    std::string m_Parent;
    Vector3 m_Position;
    float m_Scale = 1.0f;
    bool m_Shown = true;
};

// The root of every probe template: records itself when it joins the world.
class CEffectProbe : public CNode
{
    VESK_DECLARE_CLASS(CEffectProbe, CNode)
public:
    void OnInitialize() override;
    static std::vector<SEffectSeen> s_Seen;
};

// Records the global messages the game delivers.
class CMessageProbe : public CNode
{
    VESK_DECLARE_CLASS(CMessageProbe, CNode)
public:
    void OnGlobalMessage(const std::string& message, unsigned int value) override { m_Messages.push_back(message); }
    std::vector<std::string> m_Messages;
};

class AnimalSceneTest : public WebSceneTest
{
public:
    void SetUp() override;
    void TearDown() override;

    // An animal whose mouth sensor sits at `mouth`, its sprite 0.9 below, its label beside it. `rig`
    // names the motion ("squirrel", "hedgehog", "owl", "bear", "spider", or "critter": without the optional
    // animations).
    CGOEater* Eater(const std::string& name, const std::string& rig, const char* food, int amount, Vector2 mouth,
                    float size = 0.01f);
    static CMotionSpriteNode* SpriteOf(const CGOEater* eater);
    static std::string AnimationOf(const CGOEater* eater);
    // The animation that just played ends (node event 4 of the sprite).
    static void Finish(CGOEater* eater, const std::string& animation);
    // Runs frames until the animal plays `animation` (at most `frames`); false when it never did.
    bool TickUntil(const CGOEater* eater, const std::string& animation, int frames = 600);
    // Effects seen so far whose template name starts with `prefix`.
    static std::vector<SEffectSeen> EffectsSeen(const std::string& prefix);
    // Runners named "!@#eater" and their lines.
    std::vector<std::vector<std::string>> EaterQueues() const;
    // Sounds played so far whose names start with `prefix`.
    std::vector<std::string> Sounds(const std::string& prefix) const;

    CTempFolder m_Data{"skeinly-animals"};
    std::unique_ptr<CFileManager> m_Files;
    std::unique_ptr<CResourceManager> m_Resources;
    std::unique_ptr<CppActionManager> m_Actions;
    CRecordingAudio m_Audio;
    CMessageProbe* m_Messages = nullptr;
};
