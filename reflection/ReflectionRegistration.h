#pragma once

// Registers the reflection layer's types: the engine structures (RegisterEngineStructures). Every layer's
// Register…Classes calls the one of the layer below it first, so a program calls only its top layer's.
// GNames and GRTTI must exist; calling it again does nothing new.
void RegisterReflectionClasses();
