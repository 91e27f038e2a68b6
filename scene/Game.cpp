/*
 * Base game object: the constructor builds and publishes the world with its root node, and OnPlay
 * and OnStop bracket a play session. Each OnTick advances the clock, delivers the global messages
 * queued since the last tick, then ticks the world. Input arrives from CInput through OnInputEvent
 * and goes straight to the world. Every method accepts a null m_World, which is what a failed
 * construction leaves behind.
 */
#include "scene/Game.h"

#include "core/Check.h"
#include "reflection/Object.h"
#include "scene/Input.h"
#include "scene/Node.h"
#include "scene/World.h"
#include "scene/WorldServices.h"

CGame* GGame = nullptr;
Gallant::Signal1<CGame*> CGame::Event_OnGameStarted;
Gallant::Signal2<const std::string&, unsigned int> CGame::Event_OnGlobalMessage;

CGame::CGame()
{
    // GGame, GWorld and the scene cache are single: a second game would take them from the first.
    VESK_ASSERT(!GGame, "a second game is created while one exists");
    m_World = CObject::CreateObject<CWorld>();
    CNode* root = CObject::CreateObject<CNode>();
    // If either object fails to be created, both are released and the game is still published,
    // with no world; later calls skip the world.
    if (!m_World || !root)
    {
        VeskLog(LOG_General, "The game cannot create its world (are the scene classes registered?)");
        if (root)
            root->Release();
        if (m_World)
            m_World->Release();
        m_World = nullptr;
        GGame = this;
        return;
    }
    root->m_Name = "RootNode";
    m_World->SetRootNode(root);
    GGame = this;
    // GWorld is published before Clear runs, so anything Clear reaches through GWorld sees this
    // world.
    GWorld = m_World;
    m_World->Clear();
}

CGame::~CGame()
{
    if (m_World)
    {
        m_World->ReleaseTemplates();
        m_World->Release();
        if (GWorld == m_World)
            GWorld = nullptr;
        m_World = nullptr;
    }
    CWorld::ClearSceneCache();
    m_GlobalMessages.clear();
    if (GGame == this)
        GGame = nullptr;
}

void CGame::SendGlobalMessage(const std::string& message, unsigned int value)
{
    m_GlobalMessages.emplace_back(message, value);
}

void CGame::OnTick(float dt)
{
    // The tick count advances even while paused; only game time stops, and the world is still
    // ticked with the full dt.
    ++m_TickCount;
    if (!m_Paused)
        m_GameTime += dt;
    if (!m_GlobalMessages.empty())
    {
        // Messages sent while these are delivered wait for the next tick.
        std::vector<std::pair<std::string, unsigned int>> messages;
        messages.swap(m_GlobalMessages);
        for (const auto& message : messages)
        {
            // Each message goes first to the game's own hook, then to the signal's listeners, then
            // to the world.
            OnGlobalMessage(message.first, message.second);
            Event_OnGlobalMessage.Emit(message.first, message.second);
            if (m_World)
                m_World->PropagateGlobalMessage(message.first, message.second);
        }
    }
    if (m_World)
        m_World->OnTick(dt);
}

void CGame::OnPlay(bool)
{
    m_GameTime = 0.0f;
    if (GInput)
        GInput->Reset();
    m_Playing = true;
    if (m_World)
        m_World->OnPlay();
    // The frame number advances before the started signal is emitted, so listeners see a new
    // frame.
    ++GFrameNr;
    Event_OnGameStarted.Emit(this);
}

void CGame::OnStop()
{
    RenderServices().SaveScreenshotsToDisc();
    if (GInput)
        GInput->Reset();
    if (m_World)
        m_World->OnStop();
    m_Playing = false;
}

bool CGame::OnInputEvent(int device, InputAction::EInputAction action, const Vector3& value, void* data)
{
    return m_World && m_World->OnInputEvent(device, action, value, data);
}
