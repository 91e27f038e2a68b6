#pragma once
#include "core/Name.h"
#include "game/web/WebObject.h"

#include <cstdint>
#include <vector>

// A lock over another web object: only a copy of the "Deactivator" kind (a key) opens it and frees
// the held piece; any other copy is destroyed on it. Main thread only.
class CGOWebObjectBlocker : public CGOWebObject
{
    VESK_DECLARE_CLASS(CGOWebObjectBlocker, CGOWebObject)
public:
    void InitClass(CPropertyBuilder& builder);

    void OnPlay() override;
    void StoreUndoState() override;
    void RestoreUndoState() override;
    bool OnHitByThrown(CGOWebObject* thrown) override;

    bool IsOpen() const { return m_Open; }

    // --- Reflected ---
    CName m_Deactivator;
    CGOWebObject* m_BlockedWebObject = nullptr;

private:
    // While closed the lock alone answers copies: the held food sits at the same place, and whichever of
    // the two a physics step reports first would otherwise decide.
    void ShieldHeld(bool shield);

    bool m_Open = false;
    bool m_Shielded = false;
    std::vector<uint16_t> m_HeldMasks;
    bool m_UndoOpen = false;
    unsigned char m_UndoBlockedFlags = 0;
    bool m_UndoSpriteShown = true;
};
