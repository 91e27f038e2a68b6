/*
 * Bridges font resources to the scene and the renderer. CheckFontChanges takes the shared list of
 * modified fonts and regenerates each atlas. It then rebuilds every plain or formatted text node
 * in the world that draws with one of those fonts, and invalidates the console's render objects.
 * FindFont looks a font up by resource key. LayoutText turns a UTF-8 string into textured quads in
 * the caller's triangle buffer and returns the atlas texture to bind.
 */
#include "gui/FontServices.h"

#include "gui/Console.h"
#include "gui/FontResource.h"
#include "gui/FormattedTextNode.h"
#include "gui/TextNode.h"
#include "gui/Utf8.h"
#include "render/TriangleBuffer.h"
#include "resources/ResourceManager.h"
#include "scene/World.h"

#include <algorithm>
#include <cstring>

void CFontServices::CheckFontChanges(CWorld* world)
{
    if (CFontResource::m_ModifiedFonts.empty())
        return;
    std::vector<CFontResource*> fonts;
    // Swapping the list out empties it before any atlas is regenerated, so fonts flagged during
    // this call wait for the next call instead of being lost or handled twice.
    fonts.swap(CFontResource::m_ModifiedFonts);
    for (CFontResource* font : fonts)
        font->RegenerateTexure();
    auto changed = [&](CFontResource* font) { return std::find(fonts.begin(), fonts.end(), font) != fonts.end(); };
    if (world && world->GetRootNode())
    {
        std::vector<CNode*> nodes;
        world->GetRootNode()->GetChildrenByClass(CTextNode::GetStaticClass(), nodes, true);
        // Plain text nodes are matched by their single font; formatted nodes go through UsesFont,
        // which also checks the fonts of their styled fragments.
        for (CNode* node : nodes)
            if (changed(static_cast<CTextNode*>(node)->GetFont()))
                static_cast<CTextNode*>(node)->OnFontChanged();
        nodes.clear();
        world->GetRootNode()->GetChildrenByClass(CFormattedTextNode::GetStaticClass(), nodes, true);
        for (CNode* node : nodes)
        {
            auto* formatted = static_cast<CFormattedTextNode*>(node);
            if (std::any_of(fonts.begin(), fonts.end(), [&](CFontResource* f) { return formatted->UsesFont(f); }))
                formatted->OnFontChanged();
        }
    }
    if (GConsole)
        GConsole->InvalidateRenderObjects();
}

CFontResource* CFontServices::FindFont(const char* key)
{
    return GResourceManager && key ? GResourceManager->GetResource<CFontResource>(key) : nullptr;
}

CTexture* CFontServices::LayoutText(CFontResource* font, const Vector3& position, TriangleBuffer& buffer,
                                    const char* text)
{
    if (!font || !text || !font->GetTexture())
        return nullptr;
    const size_t size = std::strlen(text);
    font->PrepareCharsUTF8(text);
    float x = position.x, y = position.y;
    size_t length = 0;
    for (size_t i = 0; i < size; i += length)
    {
        const uint16_t code = CUtf8::Decode(text, size, i, length);
        // Both '\n' and '|' start a new line: x returns to position.x and y grows by the font's
        // line height.
        if (code == '\n' || code == '|')
        {
            x = position.x;
            y += float(font->GetLineHight());
            continue;
        }
        const BMChar* glyph = font->GetChar(code);
        if (!glyph)
            continue;
        const float x0 = x + float(glyph->m_XOffset), y0 = y + float(glyph->m_YOffset);
        const float x1 = x0 + float(glyph->m_Width), y1 = y0 + float(glyph->m_Height);
        const float* uv = glyph->m_UV;
        // Zero-sized glyphs such as a space add no quad but still advance the pen, e.g. x 10 plus
        // advance 4 gives 14.
        if (glyph->m_Width && glyph->m_Height)
            buffer.AddQuad2DT(Vector2(x0, y0), TexCoord(uv[0], uv[1]), Vector2(x1, y0), TexCoord(uv[2], uv[3]),
                              Vector2(x0, y1), TexCoord(uv[4], uv[5]), Vector2(x1, y1), TexCoord(uv[6], uv[7]));
        x += float(glyph->m_XAdvance);
    }
    return font->GetTexture();
}
