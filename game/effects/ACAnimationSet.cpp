/*
 * Registers a set's name and its list of choices as editable reflected properties.
 */
#include "game/effects/ACAnimationSet.h"

VESK_IMPLEMENT_STRUCT(ACAnimationSet)

void ACAnimationSet::InitStruct(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Name, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Animations, IProperty::PF_Editable);
}
