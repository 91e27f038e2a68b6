#pragma once
// Reflected properties reached by a dotted path ("Transform.Position", "SunLight.AmbientColor",
// "PhysicsWorld.Gravity", "Points.2.X"), with values checked strictly before the engine imports them:
// a scene source that names a wrong property or gives a malformed value fails the build instead of
// loading as a default.
#include <functional>
#include <string>

class CObject;

namespace PropertyPath
{
// Imports `value` into the property at `path` of `object`, creating what the path passes through
// when it is empty (a node's transform, a by-pointer structure, an array element at the end of the
// array), then tells the owning object (OnPropertyPostChange). Value forms:
//   numbers, "true"/"false", text as is; enumeration options by name (bit sets: names joined by ",");
//   structures as their members' values joined by "," ("512,384,0"); an owned object property takes
//   a class name (its object is created) or "NULL"; a reference property takes "@" and a node path,
//   which `resolve` turns into the node (null with `error` set when there is none).
// False with `error` set (e.g. `unknown property "Sise" of class CSpriteNode`).
using ReferenceResolver = std::function<CObject*(const std::string& path, std::string& error)>;
bool Assign(CObject* object, const std::string& path, const std::string& value, std::string& error,
            const ReferenceResolver& resolve = {});

// Whether `value` names a node to refer to ("@Path.To.Node").
inline bool IsReference(const std::string& value)
{
    return !value.empty() && value[0] == '@';
}

// The engine's text form of the property at `path` (an owned object's class name for object
// properties, "@" and the referred node's path for references, see NodePath). False with `error`
// set when the path does not resolve.
bool Read(CObject* object, const std::string& path, std::string& text, std::string& error);

// The names from the top-level node down to `object`, joined by "."; empty for no node.
std::string NodePath(const CObject* object);
}
