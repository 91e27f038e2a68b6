#include "render/RenderRegistration.h"

#include "render/Camera.h"
#include "render/Material.h"
#include "render/Renderer.h"

void RegisterRenderClasses()
{
    CRenderer::s_RenderPassesEnum = CNode::GetRenderPassesEnum();
    CCamera::GetStaticClass()->SetCategory(CName("Node"));
    CMaterial::GetStaticClass();
    CMaterialColor::GetStaticClass();
    CMaterialTexture::GetStaticClass();
    CMaterialColoredTexture::GetStaticClass();
    CMaterialUV::GetStaticClass();
    CMaterialTransform::GetStaticClass();
}
