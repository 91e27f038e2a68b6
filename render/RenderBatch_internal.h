#pragma once
// Merging sprites into batch buffers; used by the render passes only.
#include "render/SpriteBatch.h"

struct RenderObject;

enum class EMerge
{
    Merged,
    NotMergeable, // drawn on its own
    Full,         // no room left: this and every later sprite draw on their own
};

// Strips and fans of at least three vertices whose format carries texture coordinates.
bool IsMergeable(const RenderObject& object);
// Appends the object's vertices (in world space, its colour and owner fade packed per vertex) and
// triangle indices, never past the batch's capacities.
EMerge MergeIntoBatch(SpriteBatch& batch, const RenderObject& object);

// Indexed quads in world space that carry their own colours (vertex format 10: particle emitters),
// drawn white and unfaded: their vertices can join one call as they are, in any blend mode.
bool IsQuadListCandidate(const RenderObject& object);
