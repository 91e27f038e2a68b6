#pragma once
// Calls drawables make into layers above them (the system object, the renderer's projection, physics
// shapes). Each is a plain function the owning layer installs at start-up; until then a stand-in answers
// "none" so drawables work headless and in tests. Main thread only.
#include "core/math/Vector3.h"

#include <string>

class CNode;
class CObject;
class CRenderPass;

namespace DrawableHooks
{
// The value of a "%name" text variable (the system's named values); null when there is no such entry.
using TextVariableFn = const std::string* (*)(const std::string& name);
// A window point turned into the z = 0 plane of a perspective pass; false when it cannot be. Without
// one, a camera pass un-projects through the renderer.
using PassPlanePointFn = bool (*)(const CRenderPass* pass, const Vector3& windowPoint, Vector3& out);
// Input an edit handle forwards to the object it edits; true takes the event.
using EditOwnerInputFn = bool (*)(CObject* owner, CNode* handle, int device, int action, const Vector3& position);

void SetTextVariableLookup(TextVariableFn fn);
void SetPassPlanePoint(PassPlanePointFn fn);
void SetEditOwnerInput(EditOwnerInputFn fn);

// `name` itself unless it starts with "%" and a variable of that name exists.
std::string ResolveTextVariable(const std::string& name);
// Falls back to the pass's own un-projection, or the point unchanged in a 2D pass.
Vector3 ToPassPlane(const CRenderPass* pass, const Vector3& windowPoint);
bool ForwardEditOwnerInput(CObject* owner, CNode* handle, int device, int action, const Vector3& position);
} // namespace DrawableHooks
