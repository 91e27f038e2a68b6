#pragma once
#include "game/web/WebObject.h"

// The first copy that passes through multiplies its amount by "Multiplier" and flies on; then the
// multiplier is used up (0). Stones and keys are destroyed on it. Main thread only.
class CGOWebObjectMultiplier : public CGOWebObject
{
    VESK_DECLARE_CLASS(CGOWebObjectMultiplier, CGOWebObject)
public:
    void InitClass(CPropertyBuilder& builder);

    void StoreUndoState() override;
    void RestoreUndoState() override;
    bool OnHitByThrown(CGOWebObject* thrown) override;

    // --- Reflected ---
    unsigned char m_Multiplier = 2;

private:
    unsigned char m_UndoMultiplier = 2;
};
