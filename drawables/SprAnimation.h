#pragma once
#include "core/Name.h"

#include <cstdint>
#include <string>
#include <vector>

class CTexture;

// One named animation of an ".aspr" definition: its frames' images, rate and pivot. Owned by its
// definition (CSprAnimsDef); the textures are refreshed on every lookup and counted by the sprites
// that play the animation.
struct CSprAnimation
{
    CName m_Name;
    float m_PivotX = 0.0f; // texels from the frame's top-left corner
    float m_PivotY = 0.0f;
    uint16_t m_Fps = 0;
    uint16_t m_FrameCount = 0;
    std::vector<std::string> m_Images;
    // One per image; null where the image could not be loaded.
    std::vector<CTexture*> m_Textures;
};
