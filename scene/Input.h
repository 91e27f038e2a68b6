#pragma once
#include "core/Mutex.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "scene/InputEvent.h"

#include <vector>

class CNode;

// The input queue: the window raises raw events, each tick replays them to the game object (and
// through it to the world's input pass). Keeps the pointer state (position, press, drag, the captured
// and focused nodes), synthesises flick gestures from the pointer moves of a press, and drops input
// while the input lock runs. One instance, GInput, owned by the system. Main thread only; the queue
// is locked when the configuration asks for thread-safe input.
class CInput
{
public:
    static constexpr int c_NumCapturedMoves = 20;

    // A pointer move during a press.
    struct SCapturedMove
    {
        float m_DeltaX = 0.0f;
        float m_DeltaY = 0.0f;
        float m_Time = 0.0f;
    };
    // The last gesture; its address is the data of an IA_Flick event.
    struct SFlick
    {
        Vector2 m_PressPosition;
        Vector2 m_ReleasePosition;
        Vector2 m_Vector;
        CNode* m_Node = nullptr;
    };

    CInput();
    CInput(const CInput&) = delete;
    CInput& operator=(const CInput&) = delete;
    ~CInput();

    // Appends to the queue (the window's only call).
    void RaiseInputEvent(const InputEvent& event);
    // Lowers the input lock, then replays every queued event in order.
    void OnTick(float dt);
    // One event: press, drag and flick bookkeeping, then the game object's OnInputEvent.
    void PreprocessMessage(int code, InputAction::EInputAction action, const Vector3& value, void* data);
    // Empties the queue and forgets focus, press, drag, lock and gesture (game start and stop).
    void Reset();
    void ClearInputEvents();
    // Focus goes to `node`; every node of the world's input list hears of it.
    void SetFocusOnComponent(CNode* node);
    CNode* GetLastClickedComponent() const { return m_LastClickedComponent; }
    bool IsKeyPressed(int virtualKey) const;
    // Forgets a node that is released (it may be captured, focused or the flick's node).
    void OnNodeReleased(CNode* node);
    // Input is dropped (releases excepted) for at least `seconds` from now.
    void LockInput(float seconds);
    bool IsLocked() const { return m_InputLockTime > 0.0f; }
    size_t GetNumQueuedEvents() const { return m_Events.size(); }

    CMutex m_Lock;
    std::vector<InputEvent> m_Events;
    CNode* m_LastClickedComponent = nullptr;
    Vector3 m_PressPos;
    float m_PressTime = 0.0f;
    float m_PressDuration = 0.0f;
    Vector3 m_Acceleration;
    Vector3 m_MousePos;
    CNode* m_FocusComponent = nullptr;
    float m_InputLockTime = 0.0f;
    bool m_Pressed = false;
    bool m_EventHandled = false;
    SCapturedMove m_CapturedMoves[c_NumCapturedMoves];
    Vector2 m_DragSum;
    int m_NumCapturedMoves = 0;
    SFlick m_Flick;

private:
    std::vector<InputEvent> m_Scratch;
};

// Created and deleted by the system; null outside its life.
extern CInput* GInput;
