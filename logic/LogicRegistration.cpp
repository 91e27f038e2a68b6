#include "logic/LogicRegistration.h"

#include "drawables/DrawablesRegistration.h"
#include "logic/ActionNode.h"
#include "reflection/RTTISystem.h"

void RegisterLogicClasses()
{
    if (!GRTTI)
        return;
    RegisterDrawableClasses();
    CActionNode::GetStaticClass()->SetCategory(CName("Logic"));
}
