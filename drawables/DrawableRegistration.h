#pragma once

// Registers the drawable classes (sprites, deformers, animated and motion sprites, the motion resource,
// motion blur, edit points) and their enumerations with GRTTI, each with its editor category. GRTTI,
// GNames and the scene classes must exist. Called once by the system at start-up; again does nothing new.
void RegisterDrawableClasses();
