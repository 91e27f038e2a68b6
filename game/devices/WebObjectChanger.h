#pragma once
#include "game/web/WebObject.h"

// Thrown food passing through a changer takes the changer's kind and flies on; a copy changed twice in
// one throw scores. Stones and keys are destroyed on it. Main thread only.
class CGOWebObjectChanger : public CGOWebObject
{
    VESK_DECLARE_CLASS(CGOWebObjectChanger, CGOWebObject)
public:
    static constexpr int ChainPoints = 30;
    static constexpr int ChainScoreType = 5;

    bool OnHitByThrown(CGOWebObject* thrown) override;
};
