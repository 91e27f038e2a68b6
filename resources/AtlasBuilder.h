#pragma once
#include "resources/ResourceManager.h"

#include <memory>
#include <string>
#include <vector>

class Image;

// Packs small pictures into atlas pages for the resource manager's atlas table: each picture keeps its
// size (no trimming, no turning) and gets its edge texels repeated `extrude` texels outwards, so that
// filtered and scaled sprites sample their own colours at their edges instead of a neighbour's.
// Pages are powers of two up to `maxSide`; a picture that cannot fit an empty page is left out, and
// pictures that fill one page go on to the next. Build tools only; main thread.
//
//   CAtlasBuilder builder(1024, 4);
//   builder.Add("crumbs", image);
//   builder.Build("atlas_food");
//   builder.GetPage(0).Save("atlas_food.png");
//   std::string xml = builder.GetDefinition();   // the "*.atex" text
class CAtlasBuilder
{
public:
    struct SPlaced
    {
        std::string name;
        SAtlasEntry entry;
    };

    CAtlasBuilder(unsigned maxSide, unsigned extrude);
    CAtlasBuilder(const CAtlasBuilder&) = delete;
    CAtlasBuilder& operator=(const CAtlasBuilder&) = delete;
    ~CAtlasBuilder();

    // Copies the picture (gray, RGB or RGBA, rows top first) as RGBA. False, with a log line, for an
    // empty picture, another format or a name given twice.
    bool Add(const std::string& name, const Image& image);
    // Lays every added picture out on pages named `baseName`, `baseName`_2, ... Repeatable.
    void Build(const std::string& baseName);

    unsigned GetNumPages() const { return unsigned(m_Pages.size()); }
    // RGBA, rows top first, as the PNG of the atlas texture is written.
    Image& GetPage(unsigned index) const { return *m_Pages[index].image; }
    const std::string& GetPageName(unsigned index) const { return m_Pages[index].name; }
    const std::vector<SPlaced>& GetPlaced() const { return m_Placed; }
    // Names too large for a page of maxSide.
    const std::vector<std::string>& GetLeftOut() const { return m_LeftOut; }
    // The atlas table text: one element per placed picture, read back by LoadAtlasDefinition.
    std::string GetDefinition() const;

private:
    struct SInput
    {
        std::string name;
        std::unique_ptr<Image> image;
    };
    struct SPage
    {
        std::string name;
        std::unique_ptr<Image> image;
    };

    // Shelf layout of `order` (indices into m_Inputs) from `first` on a page of width x height. Returns
    // how many fit; their cell positions go to `cells`.
    unsigned Shelve(const std::vector<unsigned>& order, unsigned first, unsigned width, unsigned height,
                    std::vector<std::pair<unsigned, unsigned>>& cells) const;
    void Blit(Image& page, const Image& picture, unsigned x, unsigned y) const;

    unsigned m_MaxSide;
    unsigned m_Extrude;
    std::vector<SInput> m_Inputs;
    std::vector<SPage> m_Pages;
    std::vector<SPlaced> m_Placed;
    std::vector<std::string> m_LeftOut;
};
