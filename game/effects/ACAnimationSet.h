#pragma once
#include "core/Name.h"
#include "game/effects/ACAnimation.h"
#include "reflection/PropertyBuilder.h"

#include <vector>

// A named set of choices (CAnimControllerNode plays from its first set).
struct ACAnimationSet
{
    VESK_DECLARE_STRUCT(ACAnimationSet)
    void InitStruct(CPropertyBuilder& builder);

    CName m_Name;
    std::vector<ACAnimation> m_Animations;
};
