#pragma once
#include "core/Name.h"
#include "reflection/PropertyBuilder.h"

// One entry of a spawn point's "Objects": the template to spawn and its authored weight (kept with the
// level; the spawn point chooses its entries with equal chance).
struct SpawnObject
{
    VESK_DECLARE_STRUCT(SpawnObject)
    void InitStruct(CPropertyBuilder& builder);

    CName m_Template;
    unsigned char m_Probability = 100;
};
