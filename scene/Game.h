#pragma once
#include "core/Signal.h"
#include "core/math/Vector3.h"
#include "scene/InputEvent.h"

#include <string>
#include <utility>
#include <vector>

class CWorld;
class CPhysicsBody2DNode;

// The base of the game object (GGame): owns the world, runs the game clock, queues global messages
// and delivers them on the next tick, and hands input to the world's input pass. The game's own
// class derives from CGameWithInput. Main thread only.
//
// Driving a world by hand (tests, tools):
//   CGameWithInput game;                 // creates GWorld with its root and default camera
//   GWorld->Load("level");
//   game.OnPlay(false);
//   GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, InputAction::IA_Press, Vector3(10, 20, 0)));
//   GInput->OnTick(dt); game.OnTick(dt); CObject::ReleaseDestroyedObjects(); ++GFrameNr;
class CGame
{
public:
    // Creates the world (through the registry) with its root node "RootNode", publishes GGame and
    // GWorld, and clears the world (which makes its default camera).
    CGame();
    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;
    // Releases the templates, the world and the scene cache.
    virtual ~CGame();

    // Game time, then the queued global messages, then the world's tick.
    virtual void OnTick(float dt);
    // Resets game time and input, starts play in the world.
    virtual void OnPlay(bool resume);
    virtual void OnStop();
    // Never called on this platform.
    virtual void OnAccelerate(const Vector3& acceleration) {}
    virtual void OnChangeDeviceOrientation(int degrees) {}
    // The world's input pass; true when a node took the event.
    virtual bool OnInputEvent(int device, InputAction::EInputAction action, const Vector3& value, void* data);
    virtual void OnAutoDestroyPhysicsBody(CPhysicsBody2DNode* body) {}
    virtual void OnGlobalMessage(const std::string& message, unsigned int value) {}

    // Queued; delivered on the next tick to the game, Event_OnGlobalMessage and every node.
    void SendGlobalMessage(const std::string& message, unsigned int value);
    CWorld* GetActiveWorld() const { return m_World; }
    void RequestLocation() {}

    CWorld* m_World = nullptr;
    std::vector<std::pair<std::string, unsigned int>> m_GlobalMessages;
    bool m_Paused = false;
    bool m_Playing = false;
    bool m_WorldTicking = false;
    // Raised while a scene change loads (nodes then start playing only once the scene is complete).
    bool m_Loading = false;
    float m_GameTime = 0.0f;
    int m_TickCount = 0;

    static Gallant::Signal1<CGame*> Event_OnGameStarted;
    static Gallant::Signal2<const std::string&, unsigned int> Event_OnGlobalMessage;
};

// The game object; null while none exists.
extern CGame* GGame;
