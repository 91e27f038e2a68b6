#pragma once
#include "tools/common/Diagnostics.h"

#include <string>

// The compact level form, turned into the scene source form line for line (so the scene builder's
// "file:line" reports point at the level source). One thing per line:
//
//   level timeout=60                          the controller; "timeout" is a bonus level's countdown
//   food Berry1 rowan -1.5,2.25               a food piece from its base template, placed by its body
//   knot K1 0,4.5          nail N1 2,5        anchors (templates "knot" and "nail")
//   strand K1 Berry1 Berry2                   strands along the chain: K1-Berry1, Berry1-Berry2
//   animal Sq squirrel 3,-3 eats=rowan amount=2   an animal from "eater_<species>", placed by its body
//   device Ice1 freezer 0,1 FrozenWebObject=@Berry1   a device from its template, placed by its body
//   put Rock stump 2,-4                       any template, placed by its own transform
//   wall Log -3,1 0,2 3,1.5 Thickness=0.5      a wall strip along points in world units (two or more)
//   rope R1 Peg Cone    rope R2 -2,6 Cone      a rope (a soft distance joint that only pulls) between two
//                                             bodies named at the top level (a "put" of a prop, whose
//                                             root is its body) or from a fixed point to a body; the
//                                             ropes are drawn by a visualizer added at the end
//   node CSpriteNode Sign Texture=sign Transform.Position=0,6,0   a scene source line as it is
//
// After the position, "key=value" words set properties as in scene sources (paths inside the node
// with "Node/Key"); a line indented under a "put", "device", "animal", "food", "wall" or "node" line is a
// scene source line for a child of it. Comments start with '#'. Without a "level" line the
// controller is added at the end.
namespace LevelSource
{
// The scene source, with as many lines as `text` (plus the controller when there is no "level"
// line); errors go to `diagnostics` and leave their line blank.
std::string ToSceneSource(const std::string& text, CDiagnostics& diagnostics);
}
