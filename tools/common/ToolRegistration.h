#pragma once

// Registers every reflected class a tool may meet in content (engine structures, resources, scene,
// logic and physics classes) and the render-pass names node data refers to, in the order the game's
// start-up uses. GNames, GRTTI and GLog must exist. Calling it again does nothing new.
void RegisterToolClasses();
