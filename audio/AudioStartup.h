#pragma once
// The audio system's place in the system object's life: made after the renderer, gone after the
// resource manager (the application shell calls these through its audio module). Creating publishes
// GAudio, installs the action-language and world hooks and lets the resource manager drop finished
// sounds before its releases; destroying undoes all of it. Main thread only.

// False keeps the next CreateAudioSystem from asking for a device (headless runs: silent, one log line).
void SetAudioDeviceWanted(bool wanted);
void CreateAudioSystem();
void DestroyAudioSystem();
