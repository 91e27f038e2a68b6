#pragma once
#include "tools/common/Diagnostics.h"
#include "tools/rigbake/Rig.h"

#include <string>

// Reads a rig source:
//
//   # comment
//   atlas critter_atlas 128 128     texture name, the picture's width and height in pixels
//   size 160 128                    motion width and height
//   fps 12                          frames per second of every animation (1 to 255)
//   worldscale 1                    optional, 1 when left out
//   part body 0 0 64 48 32 24       name, atlas rectangle x y width height, pivot x y in the rectangle
//   animation idle 1.0              name (quoted when it holds blanks), length in seconds
//     body 0   80 80 0 1            indented keys: part, time, x, y, rotation (degrees), scale (s or sx,sy)
//
// The pivot of a part is placed at (x, y) of its key, rotated and scaled about it; between keys values
// are interpolated linearly, before the first and after the last key they hold. Parts are drawn in
// the order they are declared; a part with no key in an animation is not drawn in it.
class CRigParser
{
public:
    explicit CRigParser(CDiagnostics& diagnostics) : m_Diagnostics(diagnostics) {}

    // False when the source has errors (all of them reported).
    bool Parse(const std::string& text, SRig& rig);

private:
    bool Number(int line, const std::string& word, const char* what, float& value);
    bool Whole(int line, const std::string& word, const char* what, int low, int high, int& value);
    void ParseKey(int line, const std::vector<std::string>& words, SRig& rig);

    CDiagnostics& m_Diagnostics;
    int m_AtlasLine = 0, m_SizeLine = 0, m_FpsLine = 0;
};
