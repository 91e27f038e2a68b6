/*
 * Routes the drawables' requests to the layers above through one hook slot. The helpers fall back
 * when the installed services decline: names stay as given, and points un-project through the
 * pass's camera or stay unchanged.
 */
#include "drawables/DrawableServices.h"

#include "core/Hook.h"
#include "render/RenderPass.h"

namespace
{
THookSlot<IDrawableServices> s_Services;
} // namespace

IDrawableServices& DrawableServices()
{
    return s_Services.Get();
}

void InstallDrawableServices(IDrawableServices* services)
{
    s_Services.Install(services);
}

namespace Drawables
{
std::string ResolveTextVariable(const std::string& name)
{
    // Only names starting with "%" are looked up, so "%score" with no entry comes back as
    // "%score".
    if (name.empty() || name[0] != '%')
        return name;
    const std::string* value = DrawableServices().FindTextVariable(name);
    return value ? *value : name;
}

Vector3 ToPassPlane(const CRenderPass* pass, const Vector3& windowPoint)
{
    Vector3 out;
    if (DrawableServices().PassPlanePoint(pass, windowPoint, out))
        return out;
    // The renderer sits below drawables: a camera pass un-projects the point itself.
    if (pass && pass->m_Camera)
        return pass->Calc3DPointFromScreen(int(windowPoint.x), int(windowPoint.y), 0.0f);
    return windowPoint;
}

bool ForwardEditOwnerInput(CObject* owner, CNode* handle, int device, int action, const Vector3& position)
{
    // A null owner refuses the event without asking the services.
    return owner && DrawableServices().EditOwnerInput(owner, handle, device, action, position);
}
} // namespace Drawables
