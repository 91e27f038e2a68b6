#pragma once
// Shared by the logic tests: the services environment, a world driven by a fixed step with the real
// action manager installed, recording stand-ins for the layers the actions reach through seams
// (drawables, text, audio, physics), and a probe node that records global messages and states.
#include "logic/ActionManager.h"
#include "logic/ActionNode.h"
#include "logic/ActionTargets.h"
#include "scene/GameWithInput.h"
#include "scene/Input.h"
#include "scene/Node.h"
#include "scene/World.h"
#include "scene/WorldServices.h"
#include "tests/support/FakeRenderServices.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Every seam of ActionTargets.h, recording what the actions ask for. Nodes become drawables, sprites,
// bodies and so on by being put in the matching set.
class CFakeTargets : public IActionColors,
                     public IActionSprites,
                     public IActionEffects,
                     public IActionText,
                     public IActionAudio,
                     public IActionPhysics
{
public:
    CFakeTargets();
    ~CFakeTargets() override;

    // Colours
    bool IsDrawable(CNode* node) override { return m_Drawables.count(node) > 0; }
    bool GetColor(CNode* node, Color& out) override;
    void SetColor(CNode* node, const Color& color) override { m_Colors[node] = color; }
    void SetBlendMode(CNode* node, int mode) override { m_Blend[node] = mode; }
    // Sprites
    bool SetTexture(CNode* node, const std::string& texture) override;
    bool IsMotionSprite(CNode* node) override { return m_MotionSprites.count(node) > 0; }
    void SetAnimation(CNode* node, const std::string& animation, int loops) override;
    void SetAnimSpeed(CNode* node, float speed) override { m_AnimSpeed[node] = speed; }
    std::string GetAnimation(CNode* node) override { return m_Animation[node]; }
    bool SetAnimDefinition(CNode* node, const std::string& definition) override;
    void CopyAnimationState(CNode* from, CNode* to) override { m_Animation[to] = m_Animation[from]; }
    // Effects
    bool IsParticleEffect(CNode* node) override { return m_Particles.count(node) > 0; }
    void EmitForTime(CNode* node, float seconds, bool destroy) override { m_Emits[node] = {seconds, destroy}; }
    bool IsTrail(CNode* node) override { return m_Trails.count(node) > 0; }
    void DetachTrail(CNode* node) override { m_DetachedTrails.push_back(node); }
    bool GetWorldControlPoint(CNode* points, unsigned index, Vector3& out) override;
    // Text
    bool SetText(CNode* node, const std::string& text) override;
    // Audio
    void PlaySound(const std::string& name, float volume) override { m_Sounds.emplace_back(name, volume); }
    void PlayMusic(const std::string& name, bool loop) override { m_Music.emplace_back(name, loop); }
    CNode* CreateLoopingSound(const std::string& name, float volume) override;
    // Physics
    bool IsBody(CNode* node) override { return m_Bodies.count(node) > 0; }
    bool HasBody(CNode* node) override { return IsBody(node) && !m_NoBodyYet.count(node); }
    void DestroyBody(CNode* node) override { m_DestroyedBodies.push_back(node); }
    void SetBodyType(CNode* node, int type) override { m_BodyType[node] = type; }
    void SetLinearVelocity(CNode* node, const Vector2& v) override { m_Velocity[node] = v; }
    void SetAngularVelocity(CNode* node, float v) override { m_AngularVelocity[node] = v; }
    void SetBodyPosition(CNode* node, const Vector3& p) override { m_BodyPosition[node] = p; }
    void SetBodyRotation(CNode* node, float degrees) override { m_BodyRotation[node] = degrees; }

    std::set<CNode*> m_Drawables, m_Sprites, m_MotionSprites, m_AnimatedSprites, m_Particles, m_Trails, m_Texts,
        m_Bodies, m_NoBodyYet;
    std::map<CNode*, Color> m_Colors;
    std::map<CNode*, int> m_Blend;
    std::map<CNode*, std::string> m_Textures, m_Animation, m_Definitions, m_Texts2;
    std::map<CNode*, int> m_Loops;
    std::map<CNode*, float> m_AnimSpeed;
    std::map<CNode*, std::pair<float, bool>> m_Emits;
    std::vector<CNode*> m_DetachedTrails;
    std::map<CNode*, std::vector<Vector3>> m_Points;
    std::vector<std::pair<std::string, float>> m_Sounds;
    std::vector<std::pair<std::string, bool>> m_Music;
    std::vector<std::string> m_LoopsMade;
    std::vector<CNode*> m_DestroyedBodies;
    std::map<CNode*, int> m_BodyType;
    std::map<CNode*, Vector2> m_Velocity;
    std::map<CNode*, float> m_AngularVelocity;
    std::map<CNode*, Vector3> m_BodyPosition;
    std::map<CNode*, float> m_BodyRotation;
};

// Records global messages and state changes; optionally ticks.
class CLogicProbe : public CNode
{
    VESK_DECLARE_CLASS(CLogicProbe, CNode)
public:
    void OnGlobalMessage(const std::string& message, unsigned int value) override;
    void OnChangeState(char state) override;

    // "<message>=<value>@<game tick>"
    std::vector<std::string> m_Messages;
    std::vector<int> m_States;
};

class LogicFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame as the system runs it: input, game (world), release of destroyed objects.
    void Tick(float dt = kStep);
    void Ticks(int count, float dt = kStep);

    // A node under the root (or `parent`), with a transform at `position` when given.
    CNode* Make(const std::string& name, CNode* parent = nullptr);
    CNode* MakeAt(const std::string& name, const Vector3& position, CNode* parent = nullptr);
    CLogicProbe* Probe(const std::string& name);
    // The node's handle as text, for building lines.
    static std::string H(CNode* node) { return CppActionManager::Handle(node); }
    // A queue started now, registered for `target` when given, under the root.
    CActionNode* Run(const std::vector<std::string>& lines, CNode* target = nullptr);
    // Runs lines through one runner ticked once at once (instant actions only need this).
    void RunNow(const std::vector<std::string>& lines, CNode* owner = nullptr);
    // Runners alive in the world (not destroyed).
    size_t LiveRunners() const;

    CWorld* World() const { return GWorld; }
    CNode* Root() const { return GWorld->GetRootNode(); }

    // Exactly representable, so sums of steps hit end times exactly.
    static constexpr float kStep = 0.125f;

    CLogCapture m_Log;
    CFakeRenderServices m_Renderer;
    CFakeTargets m_Targets;
    std::unique_ptr<CInput> m_Input;
    std::unique_ptr<CGameWithInput> m_Game;
    std::unique_ptr<CppActionManager> m_Manager;
};
