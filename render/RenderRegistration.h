#pragma once

// Registers the render classes with the type registry: the camera node "CCamera" (the world makes
// its default camera by that name) and the material family, and makes sure the "ERenderPasses"
// enumeration exists. After the scene classes; calling it again does nothing new.
void RegisterRenderClasses();
