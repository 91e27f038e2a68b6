#pragma once
#include <vector>

// A guillotine rectangle packer for glyph atlases. Rectangles keep their given order (no sorting):
// each goes to the top-left corner of the first free region it fits, and the region is cut into the
// part to its right and the part below it, whichever cut leaves the larger single piece. Bins of the
// given size are opened until every rectangle is placed.
//
//   std::vector<std::vector<int>> bins;
//   packer.Pack({30, 10, 12, 12}, bins, 64, 64, false);   // bins[0] = {0, 0, 0, 0, 1, 30, 0, 0}
class BinPacker
{
public:
    // `sizes` holds (width, height) pairs. Each result bin lists, per placed rectangle, four integers:
    // id (its pair index), x, y, rotated (1 when turned a quarter). No bins at all when some rectangle
    // fits the bin in neither orientation, or a size is negative.
    void Pack(const std::vector<int>& sizes, std::vector<std::vector<int>>& packs, int width, int height,
              bool allowRotation);
    void Clear();

private:
    struct Rect
    {
        int x = 0, y = 0, width = 0, height = 0, id = -1;
        bool rotated = false;
        bool packed = false;
    };
    struct PackNode
    {
        Rect rect;
        int packedRect = -1;
        int children[2] = {-1, -1};
    };

    void Fill(int pack, bool allowRotation);
    void Split(int pack, int rect);
    bool Fits(Rect& rect, const Rect& into, bool allowRotation) const;
    void AddPackToArray(int pack, std::vector<int>& out) const;
    bool RectIsValid(int index) const;
    bool PackIsValid(int index) const;

    int m_Width = 0;
    int m_Height = 0;
    int m_NumPacked = 0;
    std::vector<Rect> m_Rects;
    std::vector<PackNode> m_Packs;
    std::vector<int> m_Roots;
};
