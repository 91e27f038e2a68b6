#pragma once
// What the web rules need of an animal: its food, how much it still wants, its parts and its reactions.
// The animals' node class implements it; the controller finds its siblings that do, and reaches an
// animal when a flying copy touches a sensor (the mouth) of a body the animal owns. Main thread only;
// the reactions are called from contact handlers inside the physics step, so they may only change node
// state and queue actions.
#include "core/Name.h"
#include "core/math/Vector3.h"

#include <string>

class CGOWebObject;
class CMotionSpriteNode;
class CTextNode;

class IWebEater
{
public:
    virtual ~IWebEater() = default;

    virtual CName GetFoodType() const = 0;
    // Portions still wanted (0 or less: full).
    virtual int GetRemainingAmount() const = 0;
    virtual void SetRemainingAmount(int amount) = 0;
    // The amount it wanted when the level started.
    virtual int GetStartAmount() const = 0;
    // Still takes food (a full animal keeps its mouth shut, except in bonus levels).
    virtual bool WantsFood() const { return GetRemainingAmount() > 0; }

    // --- Parts the controller animates (none: the animal shows no reactions) ---
    virtual CMotionSpriteNode* GetMotionSprite() const { return nullptr; }
    // The label showing the remaining amount.
    virtual CTextNode* GetLabel() const { return nullptr; }
    // Effects are made smaller on small animals.
    virtual float GetEffectScale() const { return 1.0f; }
    // Where the effect template `name` goes, relative to the motion sprite.
    virtual Vector3 EffectPosition(const std::string& name) const { return Vector3(); }

    // Ate `copy` (already counted off); `full` when this was the last portion it wanted.
    virtual void OnFed(CGOWebObject* copy, bool full) {}
    // Spat out food of another kind.
    virtual void OnWrongFood(CGOWebObject* copy) {}
    // Undo copies, taken at each throw and restored on undo.
    virtual void StoreUndoState() {}
    virtual void RestoreUndoState() {}
};
