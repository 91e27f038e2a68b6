#pragma once

// Registers every physics class with the type registry and gives each its editor category ("Physics"
// for the world base, "Physics 2D" for the rest), so that scenes can name them. The system calls it
// with the other engine registrations; calling it again does nothing new.
void RegisterPhysicsClasses();
