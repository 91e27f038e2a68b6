#include "tools/common/ToolRegistration.h"

#include "drawables/DrawableRegistration.h"
#include "logic/ActionManager.h"
#include "physics/PhysicsClasses.h"
#include "reflection/EngineTypes.h"
#include "reflection/Enum.h"
#include "render/RenderRegistration.h"
#include "resources/Resource.h"
#include "resources/Texture.h"
#include "scene/Node.h"
#include "scene/SceneRegistration.h"

namespace
{
// The renderer names its passes as it creates them; tools have no renderer, so the same names and
// identifiers (the order of creation makes them) are entered here. Data stores passes by name.
void RegisterRenderPassNames()
{
    static const struct
    {
        const char* name;
        int id;
    } s_Passes[] = {
        {"Back2D", 1},  {"Back3D", 2},   {"Main3D", 4},       {"GUI2D", 8},
        {"Final2D", 16}, {"Debug2D", 32}, {"FullScreen2D", 64}, {"GameObjects3D", 128},
    };
    CEnum* passes = CNode::GetRenderPassesEnum();
    if (!passes)
        return;
    for (const auto& pass : s_Passes)
    {
        int existing = 0;
        if (!passes->FindValue(CName::Find(pass.name), existing))
            passes->Add(CName(pass.name), pass.id);
    }
}
} // namespace

void RegisterToolClasses()
{
    RegisterEngineStructures();
    RegisterRenderPassNames();
    CResource::GetStaticClass();
    CTexture::GetStaticClass();
    RegisterSceneClasses();
    RegisterRenderClasses();
    RegisterDrawableClasses();
    RegisterLogicClasses();
    RegisterPhysicsClasses();
}
