#include "game/flow/ScreenCopy.h"

#include "render/GfxDriver.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"
#include "render/Viewport.h"
#include "resources/Resource.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"

namespace
{
CViewport* LevelViewport()
{
    CRenderPass* pass = GRenderer ? GRenderer->GetRenderPass(RPASS_MAIN_3D) : nullptr;
    return pass ? pass->GetViewport() : nullptr;
}
}

CTexture* CScreenCopy::Capture()
{
    CViewport* viewport = LevelViewport();
    if (!GfxDriver || !GRenderer || !GRenderer->CanDraw() || !viewport || viewport->m_Width <= 0 || viewport->m_Height <= 0)
        return nullptr;
    // The back buffer still holds a drawn frame of the level (the last one, or on a flipping swap
    // chain the one before it); drawing again here would run the renderer twice in one tick.
    CTexture* texture = GfxDriver->Texture_CreateFromScreen(viewport->m_X, viewport->m_Y, unsigned(viewport->m_Width),
                                                            unsigned(viewport->m_Height), TextureName);
    if (texture)
        texture->SetFlag(CResource::RF_Permanent);
    return texture;
}

CTexture* CScreenCopy::Find()
{
    if (!GResourceManager)
        return nullptr;
    CResource* resource = GResourceManager->FindResource(CResource::MakeLoadKey(TextureName));
    return resource && resource->IsA<CTexture>() ? static_cast<CTexture*>(resource) : nullptr;
}

Vector2 CScreenCopy::ReferenceSize()
{
    const CViewport* viewport = LevelViewport();
    return viewport && viewport->m_RefSize.x > 0.0f ? viewport->m_RefSize : Vector2(1024.0f, 768.0f);
}
