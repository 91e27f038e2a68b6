/*
 * Holds the hook function pointers that higher layers install, and wraps each call with a fallback
 * for when none is installed.
 */
#include "drawables/DrawableHooks.h"

#include "render/RenderPass.h"

namespace
{
DrawableHooks::TextVariableFn s_TextVariable = nullptr;
DrawableHooks::PassPlanePointFn s_PassPlanePoint = nullptr;
DrawableHooks::EditOwnerInputFn s_EditOwnerInput = nullptr;
} // namespace

namespace DrawableHooks
{
void SetTextVariableLookup(TextVariableFn fn) { s_TextVariable = fn; }
void SetPassPlanePoint(PassPlanePointFn fn) { s_PassPlanePoint = fn; }
void SetEditOwnerInput(EditOwnerInputFn fn) { s_EditOwnerInput = fn; }

std::string ResolveTextVariable(const std::string& name)
{
    // Only names starting with '%' are looked up. Empty names, other names, or no installed lookup
    // return the input unchanged.
    if (name.empty() || name[0] != '%' || !s_TextVariable)
        return name;
    const std::string* value = s_TextVariable(name);
    return value ? *value : name;
}

Vector3 ToPassPlane(const CRenderPass* pass, const Vector3& windowPoint)
{
    // An installed hook that returns true wins; returning false falls through to the camera
    // un-projection below.
    Vector3 out;
    if (s_PassPlanePoint && s_PassPlanePoint(pass, windowPoint, out))
        return out;
    // The renderer sits below drawables: a camera pass un-projects the point itself.
    if (pass && pass->m_Camera)
        return pass->Calc3DPointFromScreen(int(windowPoint.x), int(windowPoint.y), 0.0f);
    // Without a pass camera the window point is already in the plane and comes back as is.
    return windowPoint;
}

bool ForwardEditOwnerInput(CObject* owner, CNode* handle, int device, int action, const Vector3& position)
{
    // False when no hook is installed or there is no owner, so the event stays with the handle.
    return s_EditOwnerInput && owner && s_EditOwnerInput(owner, handle, device, action, position);
}
} // namespace DrawableHooks
