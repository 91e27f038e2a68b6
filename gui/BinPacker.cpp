/*
 * Packs (width, height) pairs into as many equal bins as needed. Free regions live in the flat
 * vector m_Packs and refer to their children by index. Pack checks every size, then opens one root
 * region per bin and lets Fill place rectangles in input order. Each placement makes Split cut the
 * remaining space into a right piece and a lower piece, which Fill visits in turn. AddPackToArray
 * then walks each tree and emits four integers per placed rectangle.
 */
#include "gui/BinPacker.h"

#include <algorithm>

void BinPacker::Clear()
{
    m_NumPacked = 0;
    m_Rects.clear();
    m_Packs.clear();
    m_Roots.clear();
}

void BinPacker::Pack(const std::vector<int>& sizes, std::vector<std::vector<int>>& packs, int width, int height,
                     bool allowRotation)
{
    Clear();
    packs.clear();
    m_Width = width;
    m_Height = height;
    if (width <= 0 || height <= 0)
        return;
    const Rect bin{0, 0, width, height};
    // Reads the sizes two at a time, so a trailing value with no height is ignored; the id is the
    // pair index.
    for (size_t i = 0; i + 1 < sizes.size(); i += 2)
    {
        Rect rect;
        rect.width = sizes[i];
        rect.height = sizes[i + 1];
        rect.id = int(i / 2);
        // If one rectangle fits the empty bin in neither orientation, or has a negative size,
        // everything is cleared, so the caller gets no bins rather than a partial result.
        if (rect.width < 0 || rect.height < 0 || !Fits(rect, bin, allowRotation))
        {
            Clear();
            return;
        }
        // The bin check may have marked it rotated; the orientation is decided again in each
        // region it is tried in.
        rect.rotated = false;
        m_Rects.push_back(rect);
    }
    while (m_NumPacked < int(m_Rects.size()))
    {
        const int before = m_NumPacked;
        m_Roots.push_back(int(m_Packs.size()));
        m_Packs.push_back(PackNode{bin});
        Fill(m_Roots.back(), allowRotation);
        if (m_NumPacked == before)
            break; // cannot happen after the size check above; never loop on it
    }
    for (int root : m_Roots)
    {
        std::vector<int> out;
        AddPackToArray(root, out);
        packs.push_back(std::move(out));
    }
}

bool BinPacker::Fits(Rect& rect, const Rect& into, bool allowRotation) const
{
    if (rect.width <= into.width && rect.height <= into.height)
    {
        rect.rotated = false;
        return true;
    }
    if (allowRotation && rect.height <= into.width && rect.width <= into.height)
    {
        rect.rotated = true;
        return true;
    }
    return false;
}

void BinPacker::Fill(int pack, bool allowRotation)
{
    if (!PackIsValid(pack))
        return;
    for (size_t i = 0; i < m_Rects.size(); ++i)
    {
        Rect& rect = m_Rects[i];
        // The first unplaced rectangle in input order that fits takes the region's top-left
        // corner, and Fits records whether it had to be turned.
        if (rect.packed || !Fits(rect, m_Packs[pack].rect, allowRotation))
            continue;
        rect.packed = true;
        rect.x = m_Packs[pack].rect.x;
        rect.y = m_Packs[pack].rect.y;
        m_Packs[pack].packedRect = int(i);
        ++m_NumPacked;
        Split(pack, int(i));
        // Indexes, not references: the recursion grows m_Packs.
        const int right = m_Packs[pack].children[0];
        const int below = m_Packs[pack].children[1];
        // The right piece is filled before the lower one, so placement inside a bin runs depth
        // first.
        Fill(right, allowRotation);
        Fill(below, allowRotation);
        return;
    }
}

void BinPacker::Split(int pack, int rectIndex)
{
    const Rect free = m_Packs[pack].rect;
    const Rect& rect = m_Rects[rectIndex];
    const int w = rect.rotated ? rect.height : rect.width;
    const int h = rect.rotated ? rect.width : rect.height;
    // Full-height right part, or full-width lower part: keep the larger single piece whole.
    const long long rightTall = (long long)(free.width - w) * free.height;
    const long long belowNarrow = (long long)w * (free.height - h);
    const long long rightShort = (long long)(free.width - w) * h;
    const long long belowWide = (long long)free.width * (free.height - h);
    // Trace for a 30 x 10 rectangle in a free 64 x 64 region: right-tall is 2176, below-narrow
    // 1620, right-short 340 and below-wide 3456. The cut is therefore horizontal, giving right
    // {30,0,34,10} and below {0,10,64,54}. A following 12 x 12 rectangle misses the right piece
    // and lands at (0, 10). The 64-bit products keep large bins from overflowing.
    const bool vertical = std::max(rightTall, belowNarrow) >= std::max(rightShort, belowWide);
    PackNode right, below;
    right.rect = Rect{free.x + w, free.y, free.width - w, vertical ? free.height : h};
    below.rect = Rect{free.x, free.y + h, vertical ? w : free.width, free.height - h};
    m_Packs[pack].children[0] = int(m_Packs.size());
    m_Packs.push_back(right);
    m_Packs[pack].children[1] = int(m_Packs.size());
    m_Packs.push_back(below);
}

void BinPacker::AddPackToArray(int pack, std::vector<int>& out) const
{
    if (!PackIsValid(pack))
        return;
    // This is a pre-order walk: the region's own rectangle, then everything to its right, then
    // everything below it.
    const int index = m_Packs[pack].packedRect;
    if (RectIsValid(index))
    {
        const Rect& rect = m_Rects[index];
        out.insert(out.end(), {rect.id, rect.x, rect.y, rect.rotated ? 1 : 0});
    }
    AddPackToArray(m_Packs[pack].children[0], out);
    AddPackToArray(m_Packs[pack].children[1], out);
}

bool BinPacker::RectIsValid(int index) const { return index >= 0 && index < int(m_Rects.size()); }

bool BinPacker::PackIsValid(int index) const { return index >= 0 && index < int(m_Packs.size()); }
