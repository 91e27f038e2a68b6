#pragma once

// Registers the render classes with the type registry: the camera node "CCamera" (the world makes
// its default camera by that name) and the material family, and makes sure the "ERenderPasses"
// enumeration exists. The scene layer's registration runs first; calling it again does nothing new.
void RegisterRenderClasses();

// The passes a running game creates, in the order it creates them: the renderer's six standard passes,
// the window's full-screen pass, the game's object pass. A pass's identifier is 1 << its index.
extern const char* const kRenderPassNames[8];

// Enters every name of kRenderPassNames into "ERenderPasses" with its identifier, for programs without
// a renderer (tools) whose data names passes. Names already there are kept.
void RegisterRenderPassNames();
