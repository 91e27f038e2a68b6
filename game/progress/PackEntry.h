#pragma once
#include "reflection/PropertyBuilder.h"

#include <string>

// A pack of the level table: its name and how many table entries lie in it and the packs before it.
struct SPackEntry
{
    VESK_DECLARE_STRUCT(SPackEntry)
    void InitStruct(CPropertyBuilder& builder);

    std::string m_Name;
    int m_LevelsUpTo = 0;
};
