#pragma once

// Registers the logic layer's reflected classes (CActionNode) after the drawables layer's. The action
// manager's constructor calls it too; calling it again does nothing new.
void RegisterLogicClasses();
