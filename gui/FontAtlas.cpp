/*
 * Packs glyph images into one RGBA atlas. It gathers the padded sizes of drawable glyphs and tries
 * power-of-two sizes until the packer returns a single pack. It then clears the image, copies each
 * placed glyph's rows and writes its texture coordinates.
 */
#include "gui/FontAtlas.h"

#include "gui/BinPacker.h"
#include "gui/GlyphImage.h"
#include "resources/Image.h"

#include <algorithm>
#include <cstring>

bool CFontAtlas::Build(std::vector<BMChar>& glyphs, Image& image)
{
    // Sizes holds width and height pairs; owners maps each pair's position back to its glyph,
    // since glyphs with code 0 or an empty image are skipped.
    std::vector<int> sizes;
    std::vector<size_t> owners;
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        const GlyphImage* pixels = glyphs[i].m_Image;
        if (glyphs[i].m_Code == 0 || !pixels || pixels->m_Width == 0 || pixels->m_Height == 0)
            continue;
        sizes.push_back(int(pixels->m_Width + Gap));
        sizes.push_back(int(pixels->m_Height + Gap));
        owners.push_back(i);
    }
    unsigned width = 64, height = 64;
    std::vector<std::vector<int>> packs;
    BinPacker packer;
    // With no drawable glyphs there is no search, and a blank 64x64 image is made.
    bool found = sizes.empty();
    for (unsigned h = 64; !found && h <= MaxSize; h *= 2)
        for (unsigned w = 64; !found && w <= MaxSize; w *= 2)
        {
            packer.Pack(sizes, packs, int(w), int(h), false);
            if (packs.size() == 1)
            {
                found = true;
                width = w;
                height = h;
            }
        }
    if (!found)
        return false;
    if (!image.Create(width, height, 4))
        return false;
    std::memset(image.GetData(), 0, size_t(width) * height * 4);
    for (BMChar& glyph : glyphs)
        std::fill(std::begin(glyph.m_UV), std::end(glyph.m_UV), 0.0f);
    if (packs.empty())
        return true;
    const std::vector<int>& placed = packs.front();
    // Each placement is four ints: the first indexes owners and the next two are the top-left
    // texel. For example, x0 = 64 in a 256-wide atlas gives u0 = 0.25.
    for (size_t k = 0; k + 3 < placed.size(); k += 4)
    {
        BMChar& glyph = glyphs[owners[size_t(placed[k])]];
        const GlyphImage& pixels = *glyph.m_Image;
        const unsigned x0 = unsigned(placed[k + 1]), y0 = unsigned(placed[k + 2]);
        for (unsigned y = 0; y < pixels.m_Height; ++y)
            std::memcpy(image.GetData() + (size_t(y0 + y) * width + x0) * 4,
                        pixels.m_Pixels.data() + size_t(y) * pixels.m_Width * 4, size_t(pixels.m_Width) * 4);
        const float u0 = float(x0) / float(width), u1 = (float(x0) + pixels.m_UVWidth) / float(width);
        const float v0 = float(y0) / float(height), v1 = (float(y0) + pixels.m_UVHeight) / float(height);
        const float uv[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
        std::copy(std::begin(uv), std::end(uv), glyph.m_UV);
    }
    return true;
}
