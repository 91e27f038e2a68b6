#pragma once
#include "core/math/Vector3.h"

// Raw input as the window raises it; CInput queues these and replays them once per frame.

namespace InputAction
{
enum EInputAction
{
    IA_Press = 1,     // left button (or touch) went down; value = pointer position
    IA_Release = 2,   // left button went up; value = pointer position
    IA_Move = 4,      // pointer moved; value = movement since the previous move
    IA_Char = 8,      // a character was typed; code = the character, value = zero
    IA_SetFocus = 9,  // give keyboard focus to the node in `data`
    IA_Flick = 11,    // a flick ended with this release (synthesised); value = (flick x, flick y, 0)
};
}

// Positions are client pixels of the window, z = 0.
struct InputEvent
{
    int code = 0;  // 1 for the pointer, the character for IA_Char
    InputAction::EInputAction action = InputAction::IA_Move;
    Vector3 value;
    void* data = nullptr;  // null from the window

    InputEvent() = default;
    InputEvent(int code_, InputAction::EInputAction action_, const Vector3& value_, void* data_ = nullptr)
        : code(code_), action(action_), value(value_), data(data_)
    {
    }
};

// The pointer device's code.
constexpr int INPUT_POINTER = 1;
