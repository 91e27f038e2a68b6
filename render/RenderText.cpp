/*
 * Keeps the process-wide text hook slot behind the accessor and installer.
 */
#include "render/RenderText.h"

#include "core/Hook.h"

namespace
{
THookSlot<IRenderText> s_Text;
}

IRenderText& RenderText() { return s_Text.Get(); }
void InstallRenderText(IRenderText* text) { s_Text.Install(text); }
