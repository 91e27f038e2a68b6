#pragma once
#include "core/math/Color.h"

#include <cstdint>

class CNode;
class CTexture;
struct Matrix;

// One drawable batch: what to draw, with which texture, colour and blend mode. Plain record, allocated
// and recycled only by the renderer.
struct RenderObject
{
    enum EFlags : uint8_t
    {
        RF_WaitingInsert = 0x01,
        RF_Released = 0x02,
        RF_WorldSpace = 0x08,     // no object matrix (batches, line helpers)
        RF_Batched = 0x10,        // merged into the pass batch this frame
        RF_OwnsMatrix = 0x20,
        RF_NoRenderTarget = 0x40, // never drawn into render targets
        RF_Smooth = 0x80,         // Gouraud shading
    };
    enum EOwnFlags : uint8_t
    {
        ROF_OwnsVertices = 0x01,
        ROF_OwnsIndices = 0x02,
        ROF_NoColors = 0x04, // vertex format 8 without colours
    };
    enum EPrimitive : int
    {
        RP_Triangles = 0, // indexed
        RP_TriangleStrip = 1,
        RP_TriangleFan = 2,
        RP_Lines = 4,
        RP_LineStrip = 5,
        RP_Points = 6,
    };
    enum EMaterialKind : int
    {
        RM_Color = 1,
        RM_Texture = 2,
        RM_TextureWithColors = 3,
    };

    CNode* m_Owner = nullptr;
    uint16_t m_Passes = 0;
    int16_t m_Depth = 0;
    uint16_t m_Index = 0;
    uint8_t m_Flags = 0;
    uint8_t m_OwnFlags = 0;
    int m_BlendMode = 0;
    int m_Primitive = RP_Triangles;
    int m_MaterialKind = RM_Color;
    Matrix* m_Matrix = nullptr;
    Matrix* m_TexMatrix = nullptr;
    CTexture* m_Texture = nullptr;
    CTexture* m_Texture2 = nullptr;
    const void* m_TexCoords = nullptr;
    uint16_t m_Count = 0; // vertices to draw (triangles for indexed triangles)
    const uint16_t* m_Indices = nullptr;
    int m_IndexCount = 0;
    const void* m_Vertices = nullptr;
    int m_VertexFormat = 0; // 0 or 1: separate arrays
    const void* m_Colors = nullptr;
    Color m_Color = Color(1, 1, 1, 1);
    Color* m_ColorRef = nullptr; // used instead of m_Color when set
    uint8_t m_LineWidth = 1;
};
