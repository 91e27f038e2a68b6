#pragma once
#include "tools/common/Diagnostics.h"

#include <string>

class CTiledMapResource;

// Compiles a tiled-map source into the engine's ".gmap". The source:
//
//   # The ground of the effects scene.
//   tileset tiles_forest
//   .. .. 20 00 00 30 .. ..
//   .. 00 01 01 01 01 00 ..
//
// "tileset" names the tile set the cells draw from; every other line is one row of the map, top row
// first, one word per cell: ".." for an empty cell, or the tile's column and row in the tile set as two
// digits, with a trailing "n" for a tile without physics. The map is as wide as its longest row.
// Built through the engine's map resource and read back before it replaces the old file. Needs
// CToolServices; main thread only.
class CMapSource
{
public:
    explicit CMapSource(const std::string& sourceName);
    ~CMapSource();

    bool Parse(const std::string& text);
    bool Write(const std::string& output);

    const CDiagnostics& GetDiagnostics() const { return m_Diagnostics; }
    CTiledMapResource* GetMap() const { return m_Map; }

private:
    CDiagnostics m_Diagnostics;
    CTiledMapResource* m_Map = nullptr;
};
