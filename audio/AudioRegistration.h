#pragma once

// Registers the sound resources (category "Resource") and the sound node (category "Audio") after
// every class of the layers below. Calling it again does nothing new.
void RegisterAudioClasses();
