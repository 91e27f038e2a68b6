#include "tools/common/ToolRegistration.h"

#include "app/AppRegistration.h"
#include "render/RenderRegistration.h"

void RegisterToolClasses()
{
    RegisterEngineClasses();
    // Tools have no renderer to name the passes as it creates them; data stores passes by name.
    RegisterRenderPassNames();
}
