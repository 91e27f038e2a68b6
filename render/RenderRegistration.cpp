/*
 * Registers the render layer's classes on top of the scene layer's. It also fills the
 * "ERenderPasses" enumeration from a fixed table of pass names. A name's position in that table
 * decides its identifier.
 */
#include "render/RenderRegistration.h"

#include "reflection/Enum.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/Renderer.h"
#include "scene/SceneRegistration.h"

const char* const kRenderPassNames[8] = {
    "Back2D", "Back3D", "Main3D", "GUI2D", "Final2D", "Debug2D", "FullScreen2D", "GameObjects3D",
};

void RegisterRenderClasses()
{
    RegisterSceneClasses();
    // Read only after the scene classes are registered, because the enumeration comes from CNode.
    CRenderer::s_RenderPassesEnum = CNode::GetRenderPassesEnum();
    CCamera::GetStaticClass()->SetCategory(CName("Logic"));
    // The materials are grouped under no category at all.
    CClass* materials[] = {
        CMaterial::GetStaticClass(),   CMaterialColor::GetStaticClass(), CMaterialTexture::GetStaticClass(),
        CMaterialColoredTexture::GetStaticClass(), CMaterialUV::GetStaticClass(), CMaterialTransform::GetStaticClass(),
    };
    for (CClass* cls : materials)
        cls->SetCategory(CName());
}

void RegisterRenderPassNames()
{
    CEnum* passes = CNode::GetRenderPassesEnum();
    if (!passes)
        return;
    int id = 1;
    for (const char* name : kRenderPassNames)
    {
        int existing = 0;
        if (!passes->FindValue(CName::Find(name), existing))
            passes->Add(CName(name), id);
        // Identifiers double with each entry: 1, 2, 4 and so on up to 128 for the eighth name.
        // This matches the bit CreateRenderPass gives the pass created at that position.
        id <<= 1;
    }
}
