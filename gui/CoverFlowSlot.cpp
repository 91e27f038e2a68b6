/*
 * Registers each field of a carousel slot with the reflection builder, all marked editable so they
 * can be authored.
 */
#include "gui/CoverFlowSlot.h"

VESK_IMPLEMENT_STRUCT(CFSlot)

void CFSlot::InitStruct(CPropertyBuilder& builder)
{
    constexpr unsigned char E = IProperty::PF_Editable;
    VESK_PROPERTY(builder, Position, E);
    VESK_PROPERTY(builder, Rotation, E);
    VESK_PROPERTY(builder, Scale, E);
    VESK_PROPERTY(builder, Alpha, E);
    VESK_PROPERTY(builder, Layer, E);
    VESK_PROPERTY(builder, Selected, E);
}
