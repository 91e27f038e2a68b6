#pragma once
// Reflected properties reached by a dotted path ("Transform.Position", "SunLight.AmbientColor",
// "PhysicsWorld.Gravity", "Points.2.X"), with values checked strictly before the engine imports them:
// a scene source that names a wrong property or gives a malformed value fails the build instead of
// loading as a default.
#include <string>

class CObject;

namespace PropertyPath
{
// Imports `value` into the property at `path` of `object`, creating what the path passes through
// when it is empty (a node's transform, a by-pointer structure, an array element at the end of the
// array), then tells the owning object (OnPropertyPostChange). Value forms:
//   numbers, "true"/"false", text as is; enumeration options by name (bit sets: names joined by ",");
//   structures as their members' values joined by "," ("512,384,0"); an owned object property takes
//   a class name (its object is created) or "NULL".
// False with `error` set (e.g. `unknown property "Sise" of class CSpriteNode`).
bool Assign(CObject* object, const std::string& path, const std::string& value, std::string& error);

// The engine's text form of the property at `path` (an owned object's class name for object
// properties). False with `error` set when the path does not resolve.
bool Read(CObject* object, const std::string& path, std::string& text, std::string& error);
}
