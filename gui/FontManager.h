#pragma once
#include "gui/FontServices.h"

// The font subsystem's service object: while it exists the world's font checks and the renderer's
// text helpers reach the fonts. Fonts themselves are resources of the resource manager. One instance,
// GFontManager, made after the resource manager and deleted after the action manager. Main thread only.
class CFontManager
{
public:
    CFontManager();
    ~CFontManager();
    CFontManager(const CFontManager&) = delete;
    CFontManager& operator=(const CFontManager&) = delete;

private:
    CFontServices m_Services;
};

extern CFontManager* GFontManager;
