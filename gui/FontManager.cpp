/*
 * Installs m_Services as both the font services and the text renderer. On destruction it
 * uninstalls each one only while it is still this object's.
 */
#include "gui/FontManager.h"

CFontManager* GFontManager = nullptr;

CFontManager::CFontManager()
{
    InstallFontServices(&m_Services);
    InstallRenderText(&m_Services);
    GFontManager = this;
}

CFontManager::~CFontManager()
{
    if (&FontServices() == static_cast<IFontServices*>(&m_Services))
        InstallFontServices(nullptr);
    if (&RenderText() == static_cast<IRenderText*>(&m_Services))
        InstallRenderText(nullptr);
    if (GFontManager == this)
        GFontManager = nullptr;
}
