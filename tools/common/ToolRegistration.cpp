#include "tools/common/ToolRegistration.h"

#include "app/AppRegistration.h"
#include "game/GameRegistration.h"
#include "render/RenderRegistration.h"

void RegisterToolClasses()
{
    RegisterEngineClasses();
    // Scenes and templates name the game's classes too, so the tools check them the same way.
    RegisterGameClasses();
    // Tools have no renderer to name the passes as it creates them; data stores passes by name.
    RegisterRenderPassNames();
}
