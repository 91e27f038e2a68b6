/*
 * Registers the four fields of one animation-controller choice as editable reflected properties.
 */
#include "game/effects/ACAnimation.h"

VESK_IMPLEMENT_STRUCT(ACAnimation)

void ACAnimation::InitStruct(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Animation, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Probability, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Loops, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Sound, IProperty::PF_Editable);
}
