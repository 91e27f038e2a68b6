/*
 * Defines the fonts and console modules as file-level instances and installs them into their
 * system slots. Each one creates its service only when no instance exists yet, and remembers only
 * what it made.
 */
#include "app/GuiSystemModules.h"

#include "app/SystemModule.h"
#include "gui/Console.h"
#include "gui/FontManager.h"
#include "gui/FormattedTextNode.h"

namespace
{
class CFontsModule : public ISystemModule
{
public:
    void Create() override
    {
        // m_Manager stays null when a font manager already exists, so Destroy deletes only the one
        // this module made.
        if (!GFontManager)
            m_Manager = new CFontManager;
    }
    void ReleaseCaches() override { CFormattedTextNode::ReleaseCache(); }
    void Destroy() override
    {
        delete m_Manager;
        m_Manager = nullptr;
    }

private:
    CFontManager* m_Manager = nullptr;
};

class CConsoleModule : public ISystemModule
{
public:
    void Create() override
    {
        if (!GConsole)
            m_Console = new CConsole;
    }
    void OnTick(float step) override
    {
        if (GConsole)
            GConsole->OnTick(step);
    }
    void Destroy() override
    {
        delete m_Console;
        m_Console = nullptr;
    }

private:
    CConsole* m_Console = nullptr;
};

CFontsModule s_Fonts;
CConsoleModule s_Console;
} // namespace

void InstallGuiSystemModules()
{
    InstallSystemModule(ESystemSlot::Fonts, &s_Fonts);
    InstallSystemModule(ESystemSlot::Console, &s_Console);
}
