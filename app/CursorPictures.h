#pragma once
#include "host/host.h"

#include <string>

// The hand cursors are textures of the game ("cursor_open", "cursor_grab", "cursor_point"), read through
// the engine's files like every other picture, so that they come from the texture pack when the game
// runs from its packs. The host only turns the pixels into desktop cursors. Main thread, after the
// system object exists.

// The texture a cursor is drawn from; null for the arrow, which stays the system's.
const char* CursorTextureName(EHostCursor cursor);

// The picture of texture `texture`, straight-alpha RGBA rows top first, cut to the drawn size. The hot
// spot is where the drawings put it, (20, 25) of 44 x 53, scaled to the picture. False, with a log
// line naming the texture, when it cannot be read.
bool ReadCursorPicture(const std::string& texture, HostCursorPicture& picture);

// Hands every hand cursor that can be read to the host; returns how many.
unsigned HandCursorPicturesToHost(IHost& host);
