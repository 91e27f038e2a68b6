/*
 * Defines the shared unit-quad vertex, texture-coordinate and index tables. The index table is
 * generated at compile time by repeating one six-index pattern per quad.
 */
#include "render/RenderTables.h"

namespace
{
constexpr std::array<uint16_t, MaxIndexedQuads * 6> MakeIndices()
{
    std::array<uint16_t, MaxIndexedQuads * 6> indices{};
    // Two triangles per quad sharing the 1-2 diagonal; for example, quad 2 gives 8, 9, 10, 10, 9,
    // 11.
    constexpr uint16_t pattern[6] = {0, 1, 2, 2, 1, 3};
    for (unsigned quad = 0; quad < MaxIndexedQuads; ++quad)
        for (unsigned i = 0; i < 6; ++i)
            indices[quad * 6 + i] = uint16_t(quad * 4 + pattern[i]);
    return indices;
}
}

// Built at compile time: the tables exist before and after any renderer.
constexpr std::array<uint16_t, MaxIndexedQuads * 6> g_Indices = MakeIndices();
const Vector3 g_QuadVerts[4] = {{0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}};
const Vector3 g_QuadVerts01[4] = {{1, 1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}};
const Vector3 g_QuadVerts10[4] = {{1, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const TexCoord g_TexCoords[4] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}};
// Scales x and y so that an integer coordinate of 2048 maps to 1.0.
const Matrix g_TextureMatrix16(1.0f / 2048, 0, 0, 0, 0, 1.0f / 2048, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
