#pragma once
// The renderer's text helpers need glyphs, which the GUI layer above owns. It installs this hook at
// start-up; the default finds no font and lays nothing out, so text is simply not drawn.
#include "core/math/Vector3.h"

class CFontResource;
class CTexture;
class TriangleBuffer;

class IRenderText
{
public:
    virtual ~IRenderText() = default;
    // The font resource of that key ("small.8.0.0.0"); null when there is none.
    virtual CFontResource* FindFont(const char* key) { return nullptr; }
    // Appends one textured quad per glyph of `text` from `position` ("\n" and "|" start a new line)
    // and returns the font's texture; null when the font has no glyphs to draw.
    virtual CTexture* LayoutText(CFontResource* font, const Vector3& position, TriangleBuffer& buffer,
                                 const char* text)
    {
        return nullptr;
    }
};

// The installed hook or the default. Installing null restores the default.
IRenderText& RenderText();
void InstallRenderText(IRenderText* text);
