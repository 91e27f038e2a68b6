/*
 * Registers SPackEntry's name and end index with the reflection builder as editable properties.
 */
#include "game/progress/PackEntry.h"

VESK_IMPLEMENT_STRUCT(SPackEntry)

void SPackEntry::InitStruct(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Name, IProperty::PF_Editable);
    VESK_PROPERTY(builder, LevelsUpTo, IProperty::PF_Editable);
}
