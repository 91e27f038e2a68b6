#pragma once
#include "core/Name.h"
#include "reflection/PropertyBuilder.h"

#include <cstdint>

// One choice of an animation controller: the animation, its weight among the set, how many loops it
// plays once chosen (0 counts as one) and a sound to play with it (empty: none).
struct ACAnimation
{
    VESK_DECLARE_STRUCT(ACAnimation)
    void InitStruct(CPropertyBuilder& builder);

    CName m_Animation;
    uint8_t m_Probability = 1;
    uint8_t m_Loops = 1;
    CName m_Sound;
};
