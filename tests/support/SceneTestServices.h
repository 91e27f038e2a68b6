#pragma once
// The engine services every test binary and benchmark from the scene layer up needs, through the core
// start-up (CoreTestServices): names, a quiet log (diagnostics are checked by a CLogCapture), errors that
// do not trap, the registry with the engine structures, and a seeded GRand. Called from a binary's global
// test environment (or a benchmark's first use), which then registers its top layer's classes.
void StartSceneTestServices(int randomSeed);
// For binaries without the render layer: the scene classes and a stand-in camera class, which the world
// makes its default camera of.
void RegisterSceneTestClasses();
// Releases queued objects and deletes the services in reverse order.
void StopSceneTestServices();
