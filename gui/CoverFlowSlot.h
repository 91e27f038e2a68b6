#pragma once
#include "core/math/Vector3.h"
#include "reflection/EngineTypes.h"
#include "reflection/PropertyBuilder.h"


// One authored place of a carousel: where an item sits when it rests there, and how it looks.
struct CFSlot
{
    VESK_DECLARE_STRUCT(CFSlot)
    void InitStruct(CPropertyBuilder& builder);

    Vector3 m_Position;
    Vector3 m_Rotation; // degrees
    float m_Scale = 1.0f;
    float m_Alpha = 1.0f;
    short m_Layer = 0;
    // The slot of the centred item.
    bool m_Selected = false;
};
