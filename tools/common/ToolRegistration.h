#pragma once

// Registers every engine and game class, as the game's start-up does, and the render-pass names node
// data refers to (a tool has no renderer that would enter them). GNames, GRTTI and GLog must exist.
// Calling it again does nothing new.
void RegisterToolClasses();
