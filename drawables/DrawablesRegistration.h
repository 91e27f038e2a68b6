#pragma once

// Registers the drawable classes (sprites, deformers, animated and motion sprites, the motion resource,
// motion blur, edit points) and their enumerations with GRTTI, each with its editor category. The render
// layer's registration runs first. GRTTI and GNames must exist; calling it again does nothing new.
void RegisterDrawableClasses();

// Frees the caches the effect nodes keep for the program's life (pooled particles and the shared index
// table, recycled trail points, parsed tile sets). Only when no such node lives any more.
void ReleaseDrawableCaches();
