#pragma once
// What drawables ask of the layers above them (the system object, the renderer's projection, physics
// shapes), in the engine's hook form: an interface whose defaults answer "none", the installed one or
// that default from DrawableServices(), and InstallDrawableServices (null restores the default). So
// drawables work headless and in tests. Main thread only.
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

#include <string>
#include <vector>

class CNode;
class CObject;
class CRenderPass;

class IDrawableServices
{
public:
    virtual ~IDrawableServices() = default;

    // The value of a "%name" text variable (the system's named values); null when there is no such entry.
    virtual const std::string* FindTextVariable(const std::string& name) { return nullptr; }
    // A window point turned into the z = 0 plane of a perspective pass; false when it cannot be (then a
    // camera pass un-projects through the renderer).
    virtual bool PassPlanePoint(const CRenderPass* pass, const Vector3& windowPoint, Vector3& out) { return false; }
    // Input an edit handle forwards to the object it edits; true takes the event.
    virtual bool EditOwnerInput(CObject* owner, CNode* handle, int device, int action, const Vector3& position)
    {
        return false;
    }
    // A static physics body at `position` (world units) with one polygon fixture per entry of `polygons`
    // (points relative to the position); an opaque handle for DestroyStaticBody, null without physics.
    virtual void* CreateStaticBody(const Vector2& position, const std::vector<std::vector<Vector2>>& polygons,
                                   float friction, float restitution)
    {
        return nullptr;
    }
    // A handle the current physics world no longer knows (the scene's world went) is ignored.
    virtual void DestroyStaticBody(void* body) {}
};

IDrawableServices& DrawableServices();
void InstallDrawableServices(IDrawableServices* services);

namespace Drawables
{
// `name` itself unless it starts with "%" and a variable of that name exists.
std::string ResolveTextVariable(const std::string& name);
// Falls back to the pass's own un-projection, or the point unchanged in a 2D pass.
Vector3 ToPassPlane(const CRenderPass* pass, const Vector3& windowPoint);
bool ForwardEditOwnerInput(CObject* owner, CNode* handle, int device, int action, const Vector3& position);
} // namespace Drawables
