#pragma once
#include "game/web/WebObject.h"

// An ice block around another web object: the frozen piece cannot be grabbed until a thrown copy
// breaks the ice (the copy is spent on it). Main thread only.
class CGOWebObjectFreezer : public CGOWebObject
{
    VESK_DECLARE_CLASS(CGOWebObjectFreezer, CGOWebObject)
public:
    void InitClass(CPropertyBuilder& builder);

    void OnPlay() override;
    void StoreUndoState() override;
    void RestoreUndoState() override;
    bool OnHitByThrown(CGOWebObject* thrown) override;

    // --- Reflected ---
    CGOWebObject* m_FrozenWebObject = nullptr;

private:
    unsigned char m_UndoFrozenFlags = 0;
};
