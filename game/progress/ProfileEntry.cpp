/*
 * Registers the profile's display name and progress file name as editable reflected properties.
 */
#include "game/progress/ProfileEntry.h"

VESK_IMPLEMENT_STRUCT(SProfileEntry)

void SProfileEntry::InitStruct(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Name, IProperty::PF_Editable);
    VESK_PROPERTY(builder, FileName, IProperty::PF_Editable);
}
