#pragma once
#include "core/math/Color.h"

#include <string>

class CFontResource;

// A named look for "<span class='name'>" parts of formatted text: its own font and colour. Filled by
// whoever calls CFormattedTextNode::AddStyle.
struct FormattedTextStyle
{
    std::string m_Face;
    int m_Size = 10;
    Color m_Color = Color(1.0f, 1.0f, 1.0f, 1.0f);
    bool m_ForceAutohint = false;
    // Resolved on first use from (face, size, no outline, autohint flag).
    CFontResource* m_Font = nullptr;
};
