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
//   ease inout                      optional: how the keys after it run to their next key (linear)
//   part body 0 0 64 48 32 24       name, atlas rectangle x y width height, pivot x y in the rectangle
//   part head 64 0 32 32 16 30 parent=body    keyed in the parent's frame, its pivot at (0, 0)
//   pose stand [<base pose>]        a named set of placements (starting from a copy of the base)
//     head 0 -20 0 1 image=head_b   indented: part, x, y, rotation, scale, options
//   animation idle 1.0              name (quoted when it holds blanks), length in seconds
//     body 0   80 80 0 1            indented keys: part, time, x, y, rotation (degrees), scale (s or sx,sy)
//     pose 0.5 stand                every placement of a pose as keys at that time
//
// Options after a key or placement: ease=<linear|in|out|inout|step> (towards the next key),
// image=<part> (draw that part's rectangle and pivot instead: eyes shut, mouth shapes), layer=<n>
// (draw order, lower first; 0 by default) and hidden; image, layer and hidden hold until the next key.
//
// The pivot of a part is placed at (x, y) of its key, rotated and scaled about it; before the first and
// after the last key values hold. Parts are drawn by layer, then in the order they are declared; a part
// with no key in an animation, or whose parent has none, is not drawn in it. A part's own key at the
// time of a pose line replaces the pose's placement of that part.
class CRigParser
{
public:
    explicit CRigParser(CDiagnostics& diagnostics) : m_Diagnostics(diagnostics) {}

    // False when the source has errors (all of them reported).
    bool Parse(const std::string& text, SRig& rig);

private:
    enum class EBlock
    {
        None,
        Pose,
        Animation,
    };

    bool Number(int line, const std::string& word, const char* what, float& value);
    bool Whole(int line, const std::string& word, const char* what, int low, int high, int& value);
    bool Ease(int line, const std::string& word, ERigEase& ease);
    // x, y, rotation and scale from words[first] on.
    bool Placement(int line, const std::vector<std::string>& words, size_t first, SRigKey& key);
    bool Options(int line, const std::vector<std::string>& words, size_t first, const SRig& rig, SRigKey& key,
                 bool& easeGiven);
    bool InAnimation(int line, float time, const SRigAnimation& animation);
    void ParsePart(int line, const std::vector<std::string>& words, SRig& rig);
    void ParsePose(int line, const std::vector<std::string>& words, SRig& rig);
    void ParsePoseEntry(int line, const std::vector<std::string>& words, SRig& rig);
    void ParseKey(int line, const std::vector<std::string>& words, SRig& rig);
    void AddKey(int line, const std::string& name, int part, const SRigKey& key, SRigAnimation& animation);
    void ResolveParents(SRig& rig);

    CDiagnostics& m_Diagnostics;
    int m_AtlasLine = 0, m_SizeLine = 0, m_FpsLine = 0;
    EBlock m_Block = EBlock::None;
    ERigEase m_DefaultEase = ERigEase::Linear;
    std::vector<int> m_PoseParts; // parts placed so far by the pose being read
};
