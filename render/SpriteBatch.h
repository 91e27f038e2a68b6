#pragma once
#include <cstdint>

class CTexture;
struct RenderObject;

// One vertex of a sprite batch (vertex format 10): position, texture coordinates, RGBA bytes.
struct BatchVertex
{
    float x, y, z;
    float u, v;
    uint8_t rgba[4];
};
static_assert(sizeof(BatchVertex) == 24, "vertex format 10 has a stride of 24 bytes");

// Sprites of one atlas merged into a single indexed draw per frame. Plain record created and filled
// by whoever creates the pass (the buffers belong to it and must outlive the pass). The capacities
// bound every build: sprites that no longer fit are drawn on their own.
struct SpriteBatch
{
    CTexture* m_Atlas = nullptr;
    RenderObject* m_RenderObject = nullptr; // this frame's batch object; null: build again
    BatchVertex* m_VertexData = nullptr;
    uint16_t* m_IndexData = nullptr;
    uint16_t m_IndexCount = 0;  // reset per build
    uint16_t m_VertexCount = 0; // reset per build
    int m_BatchLayer = 0;       // the accumulated layer whose sprites are merged
    uint16_t m_VertexCapacity = 0;
    uint16_t m_IndexCapacity = 0;
};
