#pragma once

// The engine services every test binary above the scene layer needs, through the engine's core start-up:
// names, a quiet log (diagnostics are checked by adding a recording device to GLog), errors that do not
// trap, the registry with the engine structures, and a seeded GRand. Called from a binary's global test
// environment, which then registers its top layer's classes.
void StartSceneTestServices(int randomSeed);
// For binaries without the render layer: the scene classes and a stand-in camera class, which the world
// makes its default camera of.
void RegisterSceneTestClasses();
// Releases queued objects and deletes the services in reverse order.
void StopSceneTestServices();
