#include "game/app/GameRenderSetup.h"

#include "render/GfxDriver.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"
#include "render/SpriteBatch.h"
#include "render/Viewport.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"

#include <algorithm>

unsigned short CGameRenderSetup::s_GameObjectsPass = 0;

namespace
{
// The batch's stores: 0x6000 bytes of vertices and 2560 bytes of indices. The renderer borrows them
// until it goes, which is after the game, so they live as long as the process.
alignas(16) BatchVertex s_BatchVertices[0x6000 / sizeof(BatchVertex)];
alignas(4) uint16_t s_BatchIndices[2560 / sizeof(uint16_t)];
SpriteBatch s_Batch;

CTexture* LoadResidentTexture(const char* name)
{
    if (!GResourceManager)
        return nullptr;
    CTexture* texture = GResourceManager->GetResource<CTexture>(name, CTexture::TLF_Clamp | CTexture::TLF_MipMaps);
    if (texture)
        texture->SetFlag(CResource::RF_Permanent);
    return texture;
}
}

bool CGameRenderSetup::Apply()
{
    const bool frameBuffers = GfxDriver && GfxDriver->IsFrameBufferSupported();
    if (!GRenderer || GRenderer->GetRenderPassByName(PassName))
        return frameBuffers;

    // A copy of the first viewport: the same picture now, and the one the device orientation turns.
    CViewport* first = GRenderer->GetViewport(0);
    const float width = first ? std::max(first->m_RefSize.x, first->m_RefSize.y) : 1024.0f;
    const float height = first ? std::min(first->m_RefSize.x, first->m_RefSize.y) : 768.0f;
    CViewport* viewport = GRenderer->AddViewport(width, height);
    if (first)
        viewport->SetViewRect(first->m_X, first->m_Y, first->m_Width, first->m_Height);

    CRenderPass* pass = GRenderer->CreateRenderPass(PassName, s_GameObjectsPass, PassPriority);
    if (!pass)
        return frameBuffers;
    pass->m_Viewport = viewport;
    pass->m_UsesDefaultCamera = true; // drawn in world units through the world's camera
    s_Batch.m_VertexData = s_BatchVertices;
    s_Batch.m_IndexData = s_BatchIndices;
    s_Batch.m_VertexCapacity = uint16_t(sizeof(s_BatchVertices) / sizeof(BatchVertex));
    s_Batch.m_IndexCapacity = uint16_t(sizeof(s_BatchIndices) / sizeof(uint16_t));
    s_Batch.m_Atlas = LoadResidentTexture("objects_00");
    pass->m_Batch = &s_Batch;
    pass->m_TargetColor = Color(0.75f, 0.75f, 0.75f, 1.0f);
    pass->m_TargetOffset = Vector2(0.13f, -0.13f);
    if (frameBuffers)
        pass->m_RenderTarget = GRenderer->CreateRenderTarget(512, GTF_RGBA, "rt:shadows", true);

    for (unsigned short id : {RPASS_BACK_2D, RPASS_BACK_3D, RPASS_MAIN_3D, RPASS_GUI_2D, RPASS_FINAL_2D})
        if (CRenderPass* standard = GRenderer->GetRenderPass(id))
            standard->m_Viewport = viewport;
    GRenderer->ReorderRenderPasses();
    LoadResidentTexture("backbtn_00");
    return frameBuffers;
}
