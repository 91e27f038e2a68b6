#pragma once
// Small levels with devices, built in code over the web test scene and driven through the input queue
// at a fixed step, with the action language, its drawable and physics targets and a recorder of the
// sounds played.
#include "drawables/MotionSpriteNode.h"
#include "drawables/SpriteNode.h"
#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsShape2DBox.h"
#include "physics/PhysicsShape2DCircle.h"
#include "game/web/WebObject.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "tests/game/WebTestScene.h"
#include "tests/support/PhysicsBuilders.h"
#include "tests/support/SceneBuilders.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CRecordingAudio : public IActionAudio
{
public:
    void PlaySound(const std::string& name, float volume) override { m_Played.push_back(name); }
    int Count(const std::string& name) const;
    std::vector<std::string> m_Played;
};

// Remembers the global messages it sees (script sections send them with "Msg:").
class CMessageProbe : public CNode
{
    VESK_DECLARE_CLASS(CMessageProbe, CNode)
public:
    void OnGlobalMessage(const std::string& message, unsigned int value) override { m_Messages.push_back(message); }
    // Those the switch scripts send.
    std::vector<std::string> SwitchMessages() const;
    std::vector<std::string> m_Messages;
};

class DeviceSceneTest : public WebSceneTest
{
public:
    // Frames in which any throw of these scenes has ended (flights last at most 3 s).
    static constexpr int FramesToSettle = 200;
    static constexpr unsigned char FoodFlags = WBF_IsDraggable | WBF_IsThrowable | WBF_IsMergeable;

    void SetUp() override;
    void TearDown() override;

    // A web object of class T as a level holds it: its body (a static circle that copies only sense)
    // and the sprite whose texture is its kind.
    template <class T>
    T* Piece(const std::string& name, const std::string& kind, Vector2 position, unsigned char flags = FoodFlags)
    {
        auto* object = MakeNode<T>(name, m_Level);
        object->m_WBFlags = flags;
        object->m_RenderPasses = TestPass::Main3D;
        CPhysicsShape2DCircle* circle = CircleShape(0.3f);
        circle->m_FilterGroupIndex = -1;
        CPhysicsBody2DNode* body = MakeBody((name + "Body").c_str(), position, PBT_Static, {circle}, object);
        auto* sprite = MakeNodeAt<CSpriteNode>(name + "Sprite", Vector3(), body);
        sprite->m_Texture = kind;
        sprite->m_RenderPasses = TestPass::Main3D;
        return object;
    }
    // A motion sprite (without a resource: only its animation names change) under `parent`.
    CMotionSpriteNode* Motion(CNode* parent, const std::string& animation);
    // Pulls the piece at `from` back by 0.6 against `direction` and lets go: a copy flies along it at 6.
    void Throw(Vector2 from, Vector2 direction);
    // Ticks until no copy flies (at most FramesToSettle frames).
    void Settle();
    // A node template `name` made from `node` (which is released).
    void MakeTemplate(CNode* node, const std::string& name);

    CRecordingAudio m_Audio;
    std::unique_ptr<CppActionManager> m_Actions;
    std::vector<std::pair<int, int>> m_Awards; // points, type
};
