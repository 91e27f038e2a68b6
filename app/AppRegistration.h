#pragma once

// Registers every engine class, layer by layer from the bottom (each layer's Register…Classes calls the
// one below it first). The system object's core start-up calls it; calling it again does nothing new.
void RegisterEngineClasses();
