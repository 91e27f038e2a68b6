#pragma once
#include "reflection/PropertyBuilder.h"

#include <string>

// A player profile: the name shown in the menus and its progress file in the user folder.
struct SProfileEntry
{
    VESK_DECLARE_STRUCT(SProfileEntry)
    void InitStruct(CPropertyBuilder& builder);

    std::string m_Name;
    std::string m_FileName;
};
