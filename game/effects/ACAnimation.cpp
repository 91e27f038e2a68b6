#include "game/effects/ACAnimation.h"

VESK_IMPLEMENT_STRUCT(ACAnimation)
VESK_IMPLEMENT_STRUCT(ACAnimationSet)

void ACAnimation::InitStruct(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Animation, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Probability, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Loops, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Sound, IProperty::PF_Editable);
}

void ACAnimationSet::InitStruct(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Name, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Animations, IProperty::PF_Editable);
}
