#pragma once
#include "game/web/WebObject.h"

// A sucker catches the first copy thrown into it and holds it: thrown itself, it lets the captured food
// fly and is empty again. Food of the same kind thrown into a loaded sucker merges into it. A copy that
// came out of a sucker and is caught by another one earns nothing until that sucker is hit again.
// Main thread only.
class CGOWebObjectSucker : public CGOWebObject
{
    VESK_DECLARE_CLASS(CGOWebObjectSucker, CGOWebObject)
public:
    // Flag bit of a copy that was thrown out of a sucker.
    static constexpr unsigned char WBF_FromSucker = 0x20;
    // A sucker cannot catch anything this long after it was thrown (its own copy leaves through it).
    static constexpr float RecatchDelay = 0.25f;
    static constexpr float LoadedAnimSpeed = 2.0f;

    void OnInitialize() override;
    void OnRelease() override;
    void StoreUndoState() override;
    void RestoreUndoState() override;
    bool OnHitByThrown(CGOWebObject* thrown) override;
    void TurnIntoKnot(CGOWebObject* thrownCopy) override;
    CGOWebObject* Clone() override;

    bool IsLoaded() const { return m_Loaded; }
    CGOWebObject* GetCaptured() const { return m_Captured; }

private:
    void ShowLoaded();
    static void Drop(CGOWebObject*& object);
    static CGOWebObject* Copy(CGOWebObject* object);

    CGOWebObject* m_Captured = nullptr; // detached clone, owned
    bool m_Loaded = false;
    float m_ThrownTime = -1000.0f;
    CGOWebObject* m_UndoCaptured = nullptr;
    bool m_UndoLoaded = false;
};
