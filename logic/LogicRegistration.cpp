/*
 * Registers GUI classes, then puts CActionNode in the Logic category, when reflection exists.
 */
#include "logic/LogicRegistration.h"

#include "gui/GuiRegistration.h"
#include "logic/ActionNode.h"
#include "reflection/RTTISystem.h"

void RegisterLogicClasses()
{
    if (!GRTTI)
        return;
    RegisterGuiClasses();
    CActionNode::GetStaticClass()->SetCategory(CName("Logic"));
}
