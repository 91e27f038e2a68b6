#pragma once

// Registers the resource classes (CResource, CTexture) after the reflection layer's types, so that data
// naming them loads before the first resource is made. Calling it again does nothing new.
void RegisterResourceClasses();
