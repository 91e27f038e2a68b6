#pragma once
#include "render/RenderText.h"
#include "scene/WorldServices.h"

// What the layers below need from fonts: the world's CheckFontChanges (rebuild atlases whose fonts
// gained characters, then every text that uses them) and the renderer's text helpers (find a font,
// lay a string out in glyph quads). Installed by the font manager while it exists.
class CFontServices : public IFontServices, public IRenderText
{
public:
    void CheckFontChanges(CWorld* world) override;
    CFontResource* FindFont(const char* key) override;
    CTexture* LayoutText(CFontResource* font, const Vector3& position, TriangleBuffer& buffer,
                         const char* text) override;
};
