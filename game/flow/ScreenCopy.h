#pragma once
#include "core/math/Vector2.h"

#include <string>

class CTexture;

// The picture of the level behind the results: the last frame drawn, copied from the level pass's
// viewport into a texture that stays loaded across the scene change. Main thread only.
class CScreenCopy
{
public:
    static constexpr const char* TextureName = "res:screen";

    // Copies the frame; null without a renderer that can draw.
    static CTexture* Capture();
    // The copy made last, or null when there is none.
    static CTexture* Find();
    // The size, in the level pass's reference units, that the copy covers.
    static Vector2 ReferenceSize();
};
