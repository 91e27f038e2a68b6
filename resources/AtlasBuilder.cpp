/*
 * Packs named pictures into power-of-two RGBA pages and writes an XML table of where each one
 * landed. Add checks and copies each picture. Build clears the results of any earlier build, sorts
 * the pictures, fills pages shelf by shelf through Shelve, copies pictures in with Blit and
 * records one SPlaced per picture. GetDefinition turns m_Placed into text, so it reflects only the
 * last Build. Pictures larger than a page go to m_LeftOut instead.
 */
#include "resources/AtlasBuilder.h"

#include "core/Check.h"
#include "resources/Image.h"

#include <algorithm>
#include <cstdio>

namespace
{
// The smallest page is not worth going below: a few texels saved, one more size to try.
constexpr unsigned kMinSide = 64;
} // namespace

// maxSide is raised to at least 64, rounded up to a power of two and capped at Image::MaxSize:
// 1000 gives 1024, and 10 gives 64.
CAtlasBuilder::CAtlasBuilder(unsigned maxSide, unsigned extrude)
    : m_MaxSide(std::min(Image::NextPowerOfTwo(std::max(maxSide, kMinSide)), Image::MaxSize)), m_Extrude(extrude)
{
}

CAtlasBuilder::~CAtlasBuilder() = default;

bool CAtlasBuilder::Add(const std::string& name, const Image& image)
{
    // The name goes into an XML attribute as it is.
    VESK_CHECK_V(!name.empty() && name.find_first_of("\"<>&") == std::string::npos, false,
                 "Atlas: picture name '%s' cannot be used; left out", name.c_str());
    VESK_CHECK_V(!image.IsEmpty() && image.GetWidth() > 0 && image.GetHeight() > 0, false,
                 "Atlas: picture '%s' is empty and left out", name.c_str());
    // Gray pictures are uploaded as alpha: an RGBA page would show them differently.
    VESK_CHECK_V(image.GetFormat() == IF_RGB || image.GetFormat() == IF_RGBA, false,
                 "Atlas: picture '%s' is neither RGB nor RGBA and is left out", name.c_str());
    // Names must be unique; a second picture with the same name is refused with false, like the
    // other checks.
    for (const SInput& input : m_Inputs)
        VESK_CHECK_V(input.name != name, false, "Atlas: picture '%s' is given twice", name.c_str());

    auto copy = std::make_unique<Image>();
    // The copy uses the recorded original size when there is one, otherwise the current size, and
    // always has four channels.
    const unsigned width = image.GetOrignalWidth() ? image.GetOrignalWidth() : image.GetWidth();
    const unsigned height = image.GetOrignalHeight() ? image.GetOrignalHeight() : image.GetHeight();
    VESK_CHECK_V(copy->Create(width, height, 4), false, "Atlas: no memory for picture '%s'", name.c_str());
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            copy->SetPixel(x, y, image.GetPixel(x, y));
    m_Inputs.push_back({name, std::move(copy)});
    return true;
}

// Places order[first] onward from left to right on shelves as tall as their tallest cell, each
// cell being the picture plus m_Extrude on every side. It stops at the first picture that does not
// fit and returns how many were placed. With width 64, extrude 1 and three 30x20 pictures, the
// 32x22 cells go at (0, 0), (32, 0) and then (0, 22).
unsigned CAtlasBuilder::Shelve(const std::vector<unsigned>& order, unsigned first, unsigned width, unsigned height,
                               std::vector<std::pair<unsigned, unsigned>>& cells) const
{
    cells.clear();
    unsigned x = 0, y = 0, shelf = 0;
    for (unsigned i = first; i < order.size(); ++i)
    {
        const Image& picture = *m_Inputs[order[i]].image;
        const unsigned w = picture.GetWidth() + 2 * m_Extrude, h = picture.GetHeight() + 2 * m_Extrude;
        if (x + w > width)
        {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        if (x + w > width || y + h > height)
            break;
        cells.emplace_back(x, y);
        x += w;
        shelf = std::max(shelf, h);
    }
    return unsigned(cells.size());
}

void CAtlasBuilder::Blit(Image& page, const Image& picture, unsigned x, unsigned y) const
{
    // Every texel of the cell takes the nearest texel of the picture: the picture itself in the middle,
    // its edge rows and columns repeated around it.
    const int e = int(m_Extrude), w = int(picture.GetWidth()), h = int(picture.GetHeight());
    const unsigned bpp = 4;
    // The cell starts at (x, y) and the picture proper at (x + e, y + e). With e = 2 and a 4-wide
    // picture, cx runs from -2 to 5 and reads columns 0, 0, 0, 1, 2, 3, 3, 3.
    for (int cy = -e; cy < h + e; ++cy)
    {
        const int sy = std::clamp(cy, 0, h - 1);
        const unsigned char* source = picture.GetData() + size_t(sy) * size_t(w) * bpp;
        unsigned char* row = page.Scanline(unsigned(int(y) + e + cy));
        for (int cx = -e; cx < w + e; ++cx)
        {
            const int sx = std::clamp(cx, 0, w - 1);
            std::copy(source + size_t(sx) * bpp, source + size_t(sx + 1) * bpp,
                      row + size_t(int(x) + e + cx) * bpp);
        }
    }
}

void CAtlasBuilder::Build(const std::string& baseName)
{
    // Earlier results are dropped but the inputs stay, so Build can run again.
    m_Pages.clear();
    m_Placed.clear();
    m_LeftOut.clear();

    // Tallest first, then widest, then by name: shelves fill well and the layout never depends on the
    // order the pictures were given in.
    std::vector<unsigned> order;
    for (unsigned i = 0; i < m_Inputs.size(); ++i)
    {
        const Image& picture = *m_Inputs[i].image;
        // A picture counts as too large when it cannot fit a full page together with its border.
        if (picture.GetWidth() + 2 * m_Extrude > m_MaxSide || picture.GetHeight() + 2 * m_Extrude > m_MaxSide)
        {
            VeskLog(LOG_General, "Atlas: picture '%s' (%ux%u) is too large for a %u page and stays on its own",
                    m_Inputs[i].name.c_str(), picture.GetWidth(), picture.GetHeight(), m_MaxSide);
            m_LeftOut.push_back(m_Inputs[i].name);
            continue;
        }
        order.push_back(i);
    }
    std::sort(order.begin(), order.end(), [this](unsigned a, unsigned b) {
        const Image &pa = *m_Inputs[a].image, &pb = *m_Inputs[b].image;
        if (pa.GetHeight() != pb.GetHeight())
            return pa.GetHeight() > pb.GetHeight();
        if (pa.GetWidth() != pb.GetWidth())
            return pa.GetWidth() > pb.GetWidth();
        return m_Inputs[a].name < m_Inputs[b].name;
    });

    std::vector<std::pair<unsigned, unsigned>> cells;
    unsigned first = 0;
    while (first < order.size())
    {
        // The smallest page (wide before square) that takes every remaining picture, else a full one.
        unsigned width = m_MaxSide, height = m_MaxSide;
        // Sizes double from 64: 64x32, 64x64, 128x64, 128x128 and so on. The first size that takes
        // every remaining picture wins.
        for (unsigned side = kMinSide; side <= m_MaxSide; side *= 2)
        {
            if (Shelve(order, first, side, side / 2, cells) == order.size() - first)
            {
                width = side;
                height = side / 2;
                break;
            }
            if (Shelve(order, first, side, side, cells) == order.size() - first)
            {
                width = height = side;
                break;
            }
        }
        // Each page takes at least one picture, because every picture in order fits a full page on
        // its own, so the loop always ends.
        const unsigned count = Shelve(order, first, width, height, cells);
        SPage page;
        // Pages are named baseName, then baseName_2, baseName_3 and so on.
        page.name = m_Pages.empty() ? baseName : baseName + "_" + std::to_string(m_Pages.size() + 1);
        page.image = std::make_unique<Image>();
        page.image->Create(width, height, 4);
        for (unsigned k = 0; k < count; ++k)
        {
            const SInput& input = m_Inputs[order[first + k]];
            Blit(*page.image, *input.image, cells[k].first, cells[k].second);
            SPlaced placed;
            placed.name = input.name;
            placed.entry.atlas = page.name;
            // The entry points at the picture inside its cell, past the extruded border.
            placed.entry.x = short(cells[k].first + m_Extrude);
            placed.entry.y = short(cells[k].second + m_Extrude);
            placed.entry.w = placed.entry.wba = short(input.image->GetWidth());
            placed.entry.h = placed.entry.hba = short(input.image->GetHeight());
            m_Placed.push_back(placed);
        }
        m_Pages.push_back(std::move(page));
        first += count;
    }
}

std::string CAtlasBuilder::GetDefinition() const
{
    std::string text = "<!-- texture atlas table: written by the atlas tool -->\n";
    char line[512];
    // Writes one image element per placed picture, in placement order. Add already kept quote and
    // markup characters out of the names.
    for (const SPlaced& placed : m_Placed)
    {
        const SAtlasEntry& e = placed.entry;
        std::snprintf(line, sizeof(line),
                      "<image filename=\"%s\" atlas=\"%s\" x=\"%d\" y=\"%d\" w=\"%d\" h=\"%d\" wba=\"%d\" hba=\"%d\" "
                      "r=\"0\" ox=\"%d\" oy=\"%d\"/>\n",
                      placed.name.c_str(), e.atlas.c_str(), e.x, e.y, e.w, e.h, e.wba, e.hba, e.ox, e.oy);
        text += line;
    }
    return text;
}
