/*
 * Registers the entry's template name and weight as editable properties.
 */
#include "game/devices/SpawnObject.h"

VESK_IMPLEMENT_STRUCT(SpawnObject)

void SpawnObject::InitStruct(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Template, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Probability, IProperty::PF_Editable);
}
