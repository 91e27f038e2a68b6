#pragma once

// The engine services every test binary above the scene layer needs: names, a quiet log (diagnostics are
// checked by adding a recording device to GLog), errors that do not trap, the registry with the engine
// structures, and a seeded GRand. Called from a binary's global test environment.
void StartSceneTestServices(int randomSeed);
// The scene classes and a stand-in "CCamera" class for the world's default camera (the render layer's
// in the game). After any render-pass options the binary adds.
void RegisterSceneTestClasses();
// Releases queued objects and deletes the services in reverse order.
void StopSceneTestServices();
