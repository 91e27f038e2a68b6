#pragma once
#include "core/math/Matrix.h"
#include "core/math/TexCoord.h"
#include "core/math/Vector3.h"

#include <array>
#include <cstdint>

// The shared quad and index tables. Every quad lists its corners in triangle-strip order (two corners of
// one edge, then the two of the opposite edge).
constexpr unsigned MaxIndexedQuads = 1024;
// For quad i: 4i, 4i+1, 4i+2, 4i+2, 4i+1, 4i+3. Bounds every draw that uses the shared table.
extern const std::array<uint16_t, MaxIndexedQuads * 6> g_Indices;
extern const Vector3 g_QuadVerts[4];   // unit quad centred on the origin
extern const Vector3 g_QuadVerts01[4]; // unit quad for y-down passes
extern const Vector3 g_QuadVerts10[4]; // unit quad for y-up passes
extern const TexCoord g_TexCoords[4];  // the full texture, matching the quads
// Texture coordinates stored as 16-bit integers in units of 1/2048 into 0..1.
extern const Matrix g_TextureMatrix16;
