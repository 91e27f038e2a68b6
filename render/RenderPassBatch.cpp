// Sprite batching: this frame's sprites on the pass atlas become one indexed draw, and runs of
// neighbouring sprites that share texture and blend mode are drawn with one call.
#include "render/RenderBatch_internal.h"
#include "render/RenderObject.h"
#include "render/RenderOrder.h"
#include "render/RenderPass.h"
#include "render/RenderObjectSetup.h"
#include "render/GfxDriver.h"
#include "render/RenderTables.h"
#include "render/Renderer.h"
#include "render/SpriteBatch.h"
#include "resources/Texture.h"
#include "scene/Node.h"
#include "scene/World.h"

#include <algorithm>
#include <cstring>

namespace
{
// Where position, texture coordinates and colours of one vertex format live.
struct SLayout
{
    // Two for 2D positions and three for 3D positions, counted in floats, or in int16 values when
    // shortPosition is set.
    int positionSize;
    bool shortPosition;
    // Byte offsets within one vertex; for example, format 6 puts two float coordinates at byte 8
    // and four colour bytes at byte 16, in a 20-byte stride.
    int texOffset; // -1: none
    bool shortTex;
    int colorOffset; // -1: none
    int stride;
};

// Maps interleaved vertex formats 2 to 10 to byte layouts and returns false for any other format.
// Formats 0 and 1 keep their data in separate arrays, so SVertexReader handles them without
// calling this.
bool GetLayout(const RenderObject& object, SLayout& layout)
{
    switch (object.m_VertexFormat)
    {
    // Format 2 has no texture coordinates, so IsUsable rejects it, and objects in this format are
    // never merged.
    case 2: layout = {2, false, -1, false, 8, 12}; return true;
    case 3: layout = {2, false, 8, false, -1, 16}; return true;
    case 4: layout = {2, false, 8, true, -1, 12}; return true;
    case 5: layout = {2, true, 4, true, -1, 8}; return true;
    case 6: layout = {2, false, 8, false, 16, 20}; return true;
    case 7: layout = {2, false, 8, true, 12, 16}; return true;
    case 8:
        // With ROF_NoColors set, the same 12-byte stride is read but its colour bytes are ignored.
        layout = {2, true, 4, true, (object.m_OwnFlags & RenderObject::ROF_NoColors) ? -1 : 8, 12};
        return true;
    case 9: layout = {2, false, 8, false, 24, 28}; return true;
    case 10: layout = {3, false, 12, false, 20, 24}; return true;
    default: return false;
    }
}

// Reads vertex i of any supported format as a position, a (u, v) pair and an optional pointer to
// four colour bytes. MergeIntoBatch uses it to turn any sprite into BatchVertex data.
struct SVertexReader
{
    const RenderObject& object;
    SLayout layout{};
    bool separate = false;

    explicit SVertexReader(const RenderObject& o) : object(o)
    {
        // Formats 0 and 1 keep positions, texture coordinates and colours in separate arrays, so
        // the stride stays 0 for them.
        separate = o.m_VertexFormat == 0 || o.m_VertexFormat == 1;
        if (separate)
            layout = {o.m_VertexFormat == 0 ? 3 : 2, false, -1, false, -1, 0};
        else if (!GetLayout(o, layout))
            layout.stride = 0;
    }

    // A vertex can only be merged when it has positions and texture coordinates, whether
    // interleaved or in a separate array.
    bool IsUsable() const
    {
        if (!object.m_Vertices)
            return false;
        if (separate)
            return object.m_TexCoords != nullptr;
        return layout.stride > 0 && layout.texOffset >= 0;
    }

    // The index i must be below the object's m_Count. The colour pointer is left null when the
    // format carries no colours.
    void Read(unsigned i, Vector3& position, float& u, float& v, const uint8_t*& color) const
    {
        const auto* base = static_cast<const uint8_t*>(object.m_Vertices);
        color = nullptr;
        if (separate)
        {
            // Format 0 has three floats per position and format 1 has two.
            const float* p = reinterpret_cast<const float*>(base) + i * unsigned(layout.positionSize);
            position = Vector3(p[0], p[1], layout.positionSize == 3 ? p[2] : 0.0f);
            const float* t = static_cast<const float*>(object.m_TexCoords) + i * 2;
            u = t[0];
            v = t[1];
            if (object.m_Colors)
                color = static_cast<const uint8_t*>(object.m_Colors) + i * 4;
            return;
        }
        const uint8_t* vertex = base + size_t(i) * unsigned(layout.stride);
        if (layout.shortPosition)
        {
            int16_t p[2];
            // memcpy reads from the byte buffer without relying on the vertex's alignment.
            std::memcpy(p, vertex, sizeof(p));
            position = Vector3(p[0], p[1], 0.0f);
        }
        else
        {
            // Two-float positions keep z at 0.
            float p[3] = {0, 0, 0};
            std::memcpy(p, vertex, sizeof(float) * size_t(layout.positionSize));
            position = Vector3(p[0], p[1], p[2]);
        }
        if (layout.shortTex)
        {
            int16_t t[2];
            std::memcpy(t, vertex + layout.texOffset, sizeof(t));
            // Without a texture matrix, short coordinates are 1/2048 units (g_TextureMatrix16).
            const float scale = object.m_TexMatrix ? 1.0f : 1.0f / 2048.0f;
            // Example: a raw coordinate of 1024 becomes 0.5. When a texture matrix is present, the
            // raw value is kept here and MergeIntoBatch transforms it afterwards.
            u = t[0] * scale;
            v = t[1] * scale;
        }
        else
        {
            float t[2];
            std::memcpy(t, vertex + layout.texOffset, sizeof(t));
            u = t[0];
            v = t[1];
        }
        if (layout.colorOffset >= 0)
            color = vertex + layout.colorOffset;
    }
};

// Clamps to [0, 1] and rounds to the nearest step of 1/255; for example, 0.5 becomes 127.5 + 0.5,
// which is 128.
uint8_t ToByte(float value) { return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }
}

// Only strips and fans with at least one triangle and readable texture coordinates can be
// rewritten as indexed triangles.
bool IsMergeable(const RenderObject& object)
{
    if ((object.m_Primitive != RenderObject::RP_TriangleStrip && object.m_Primitive != RenderObject::RP_TriangleFan) ||
        object.m_Count < 3)
        return false;
    return SVertexReader(object).IsUsable();
}

// Appends the object's vertices to the batch in world space, with its colour and fade baked into
// each vertex, followed by triangle-list indices. A Full result leaves the batch untouched,
// because capacity is checked before anything is written.
EMerge MergeIntoBatch(SpriteBatch& batch, const RenderObject& object)
{
    const unsigned n = object.m_Count;
    if (!IsMergeable(object))
        return EMerge::NotMergeable;
    const SVertexReader reader(object);
    // A strip or fan of n vertices holds n - 2 triangles; for example, 4 vertices give 6 indices.
    const unsigned indices = (n - 2) * 3;
    if (unsigned(batch.m_VertexCount) + n > batch.m_VertexCapacity ||
        unsigned(batch.m_IndexCount) + indices > batch.m_IndexCapacity)
        return EMerge::Full;

    // When m_ColorRef is set, it takes the place of m_Color.
    const Color& c = object.m_ColorRef ? *object.m_ColorRef : object.m_Color;
    // The owner's absolute transparency scales only the alpha.
    const float fade = object.m_Owner ? object.m_Owner->GetAbsoluteTransparency() : 1.0f;
    // Vertices flagged RF_WorldSpace are already in world coordinates. All others are moved by
    // their matrix here, so the merged object can be drawn as world space.
    const bool transform = !(object.m_Flags & RenderObject::RF_WorldSpace) && object.m_Matrix;
    const bool texMatrix = object.m_TexMatrix != nullptr;
    // This object's indices are offset by first, the number of vertices already in the batch.
    const uint16_t first = batch.m_VertexCount;
    for (unsigned i = 0; i < n; ++i)
    {
        Vector3 position;
        float u = 0, v = 0;
        const uint8_t* vertexColor = nullptr;
        reader.Read(i, position, u, v, vertexColor);
        if (transform)
            position = object.m_Matrix->TransformPoint(position);
        if (texMatrix)
        {
            const Vector3 t = object.m_TexMatrix->TransformPoint(Vector3(u, v, 0.0f));
            u = t.x;
            v = t.y;
        }
        BatchVertex& out = batch.m_VertexData[first + i];
        out = {position.x, position.y, position.z, u, v, {}};
        // Example: colour alpha 1, fade 0.5 and vertex alpha 128 give 0.5 * 128 / 255 ≈ 0.251,
        // which ToByte turns into 64.
        float rgba[4] = {c.r, c.g, c.b, c.a * fade};
        if (vertexColor)
            for (int k = 0; k < 4; ++k)
                rgba[k] *= vertexColor[k] / 255.0f;
        for (int k = 0; k < 4; ++k)
            out.rgba[k] = ToByte(rgba[k]);
    }
    uint16_t* index = batch.m_IndexData + batch.m_IndexCount;
    // A fan shares its first vertex: 5 vertices give (0,1,2), (0,2,3) and (0,3,4), each offset by
    // first.
    for (unsigned k = 0; k + 2 < n; ++k)
    {
        if (object.m_Primitive == RenderObject::RP_TriangleFan)
        {
            *index++ = first;
            *index++ = uint16_t(first + k + 1);
            *index++ = uint16_t(first + k + 2);
        }
        else
        {
            // Strips alternate their winding: (v, v+1, v+2), (v+2, v+1, v+3), ...
            const bool odd = (k & 1) != 0;
            *index++ = uint16_t(first + k + (odd ? 1 : 0));
            *index++ = uint16_t(first + k + (odd ? 0 : 1));
            *index++ = uint16_t(first + k + 2);
        }
    }
    // The counts are raised only after the data is written, so the next object is appended behind
    // this one.
    batch.m_VertexCount = uint16_t(batch.m_VertexCount + n);
    batch.m_IndexCount = uint16_t(batch.m_IndexCount + indices);
    return EMerge::Merged;
}

namespace
{
// A null texture never matches. Two texture objects count as the atlas when they share the same
// non-zero driver handle.
bool SameTexture(const CTexture* texture, const CTexture* atlas)
{
    if (!texture)
        return false;
    if (texture == atlas)
        return true;
    return atlas->GetHandle() != 0 && texture->GetHandle() == atlas->GetHandle();
}
}

// Returns early while m_RenderObject is set, so the merged object is built only once until that
// field is cleared. Each merged sprite is flagged RF_Batched.
void CRenderPass::BuildBatch()
{
    SpriteBatch* batch = m_Batch;
    if (!batch || !batch->m_Atlas || batch->m_RenderObject || !GRenderer)
        return;
    if (!batch->m_VertexData || !batch->m_IndexData)
        return;
    // Hit proxies draw every node in its own colour.
    if (GWorld && GWorld->IsPickPending())
        return;
    // The atlas buffers are refilled from empty on every build.
    batch->m_VertexCount = 0;
    batch->m_IndexCount = 0;
    // The list size serves as the "nothing merged" marker; first ends as the index of the earliest
    // merged sprite.
    size_t first = m_Objects.size();
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        RenderObject* object = m_Objects[i];
        // Only plain alpha-blended sprites: the batch draws with BM_Alpha.
        if (object->m_BlendMode != BM_Alpha || !SameTexture(object->m_Texture, batch->m_Atlas) ||
            (object->m_Flags & (RenderObject::RF_Batched | RenderObject::RF_NoRenderTarget)))
            continue;
        // Sprites without an owner skip the visibility and layer tests.
        if (const CNode* owner = object->m_Owner)
            if (!owner->IsVisible() || owner->GetAbsoluteLayer() != batch->m_BatchLayer)
                continue;
        const EMerge result = MergeIntoBatch(*batch, *object);
        // The scan stops at the first sprite that does not fit, even if a later, smaller one
        // would. The remaining sprites stay unmerged.
        if (result == EMerge::Full)
            break;
        if (result == EMerge::NotMergeable)
            continue;
        // The flag test above skips RF_Batched sprites, so no sprite is merged twice.
        object->m_Flags |= RenderObject::RF_Batched;
        first = std::min(first, i);
    }
    if (first == m_Objects.size())
        return;
    // The merged object takes the list position of the earliest merged sprite, so it is drawn
    // where that sprite would have been in the sorted order.
    RenderObject* merged = GRenderer->CreateRenderObject(m_Id, true, true);
    merged->m_Primitive = RenderObject::RP_Triangles;
    merged->m_VertexFormat = 10;
    merged->m_BlendMode = BM_Alpha;
    merged->m_MaterialKind = RenderObject::RM_TextureWithColors;
    merged->m_Texture = batch->m_Atlas;
    merged->m_Flags |= RenderObject::RF_WorldSpace;
    merged->m_Vertices = batch->m_VertexData;
    merged->m_Indices = batch->m_IndexData;
    merged->m_IndexCount = batch->m_IndexCount;
    // For RP_Triangles, m_Count holds the triangle count; for example, two 4-vertex strips give 12
    // indices, so the count is 4.
    merged->m_Count = uint16_t(batch->m_IndexCount / 3);
    // The insert moves every later object one position up.
    m_Objects.insert(m_Objects.begin() + std::ptrdiff_t(first), merged);
    batch->m_RenderObject = merged;
}

// ---------------------------------------------------------------------------------------------------
// Runs: neighbours in the sorted list that one call can draw
// ---------------------------------------------------------------------------------------------------

namespace
{
// These limits keep every vertex index within uint16_t and keep the totals within DrawRun's
// uint16_t capacities.
constexpr unsigned MaxRunVertices = 0xFFFF;
constexpr unsigned MaxRunIndices = 0xFFFF;

// Plain alpha-blended sprites: their colour and fade can travel in the vertex colours.
bool IsRunCandidate(const RenderObject& object)
{
    // The run object's vertex format carries only one pair of texture coordinates, so objects with
    // a second texture cannot join a run.
    return object.m_BlendMode == BM_Alpha && !object.m_Texture2 && IsMergeable(object);
}

// Objects with equal keys share one scissor rectangle; keys are compared only by pointer.
const void* ClipKey(const RenderObject& object)
{
    return RenderObjectClipKey(object);
}

// Equal texture pointers, including two nulls, count as the same texture. RF_Smooth must match
// because the run object copies the head's flag.
bool SameRun(const RenderObject& head, const RenderObject& object)
{
    const bool sameTexture = head.m_Texture == object.m_Texture ||
                             (head.m_Texture && object.m_Texture && head.m_Texture->GetHandle() != 0 &&
                              head.m_Texture->GetHandle() == object.m_Texture->GetHandle());
    return sameTexture && IsRunCandidate(object) &&
           (head.m_Flags & RenderObject::RF_Smooth) == (object.m_Flags & RenderObject::RF_Smooth) &&
           ClipKey(head) == ClipKey(object);
}

// The object must have m_Count of at least 3, as IsMergeable guarantees; otherwise the unsigned
// subtraction wraps around.
unsigned IndicesOf(const RenderObject& object) { return (unsigned(object.m_Count) - 2) * 3; }
}

// The returned range can include objects that are not drawn. Example: head at 5, object 6 not
// drawn, object 7 matching, object 8 not matching gives 8. DrawRun checks IsDrawn again, so object
// 6 stays undrawn.
size_t CRenderPass::FindRun(size_t first, bool toTarget) const
{
    const RenderObject& head = *m_Objects[first];
    if (!IsRunCandidate(head))
        return first + 1;
    unsigned vertices = head.m_Count, indices = IndicesOf(head);
    size_t last = first;
    for (size_t i = first + 1; i < m_Objects.size(); ++i)
    {
        const RenderObject& object = *m_Objects[i];
        // Objects that are not drawn anyway do not break a run.
        if (!IsDrawn(&object, toTarget))
            continue;
        // SameRun is tested first, so IndicesOf is only reached for candidates with m_Count of at
        // least 3.
        if (!SameRun(head, object) || vertices + object.m_Count > MaxRunVertices ||
            indices + IndicesOf(object) > MaxRunIndices)
            break;
        vertices += object.m_Count;
        indices += IndicesOf(object);
        last = i;
    }
    return last + 1;
}

// A first pass sizes the scratch buffers to the exact total, so MergeIntoBatch cannot return Full.
// A second pass merges the objects, and the result is drawn with one call. The scratch vectors
// only ever grow and are reused across calls.
int CRenderPass::DrawRun(size_t first, size_t end, bool toTarget)
{
    unsigned vertices = 0, indices = 0;
    for (size_t i = first; i < end; ++i)
        if (IsDrawn(m_Objects[i], toTarget))
        {
            vertices += m_Objects[i]->m_Count;
            indices += IndicesOf(*m_Objects[i]);
        }
    if (m_RunVertices.size() < vertices)
        m_RunVertices.resize(vertices);
    if (m_RunIndices.size() < indices)
        m_RunIndices.resize(indices);
    // A temporary SpriteBatch over the member vectors; the pointers stay valid until the vectors
    // are next resized.
    SpriteBatch run;
    run.m_VertexData = m_RunVertices.data();
    run.m_IndexData = m_RunIndices.data();
    run.m_VertexCapacity = uint16_t(vertices);
    run.m_IndexCapacity = uint16_t(indices);
    int merged = 0;
    for (size_t i = first; i < end; ++i)
        if (IsDrawn(m_Objects[i], toTarget) && MergeIntoBatch(run, *m_Objects[i]) == EMerge::Merged)
            ++merged;

    const RenderObject& head = *m_Objects[first];
    // Resetting to defaults keeps fields from an earlier run or quad list out of this draw.
    m_RunObject = RenderObject();
    m_RunObject.m_Primitive = RenderObject::RP_Triangles;
    m_RunObject.m_VertexFormat = 10;
    m_RunObject.m_BlendMode = BM_Alpha;
    m_RunObject.m_MaterialKind = RenderObject::RM_TextureWithColors;
    m_RunObject.m_Texture = head.m_Texture;
    // The matrices were already applied while merging, so the run is drawn as world space.
    m_RunObject.m_Flags = uint8_t(RenderObject::RF_WorldSpace | (head.m_Flags & RenderObject::RF_Smooth));
    m_RunObject.m_Vertices = run.m_VertexData;
    m_RunObject.m_Indices = run.m_IndexData;
    m_RunObject.m_IndexCount = run.m_IndexCount;
    m_RunObject.m_Count = uint16_t(run.m_IndexCount / 3);
    // If setup fails, nothing is drawn and the function returns 0, although the objects were
    // merged into the scratch buffers.
    if (!SetupForRenderObject(&m_RunObject))
        return 0;
    GRenderer->m_Triangles += int(DrawRenderObject(*GfxDriver, m_RunObject));
    ++GRenderer->m_DrawCalls;
    return merged;
}

// ---------------------------------------------------------------------------------------------------
// Quad lists: world-space indexed quads with their own colours (particles)
// ---------------------------------------------------------------------------------------------------

bool IsQuadListCandidate(const RenderObject& object)
{
    // Member vertices are copied as they are, with no matrix and no colour applied. Only
    // world-space, indexed format-10 lists with one texture, white colour and no fade can join.
    if (object.m_Primitive != RenderObject::RP_Triangles || object.m_VertexFormat != 10 || !object.m_Indices ||
        !object.m_Vertices || object.m_Count == 0 || object.m_Texture2 || object.m_TexMatrix ||
        !(object.m_Flags & RenderObject::RF_WorldSpace))
        return false;
    const Color& c = object.m_ColorRef ? *object.m_ColorRef : object.m_Color;
    if (c.r != 1.0f || c.g != 1.0f || c.b != 1.0f || c.a != 1.0f)
        return false;
    return !object.m_Owner || object.m_Owner->GetAbsoluteTransparency() == 1.0f;
}

namespace
{
// The owner's layer plus the object's depth, wrapped to 16 bits; for example, layer 3 and depth -1
// give 2.
int EffectiveLayer(const RenderObject& object)
{
    return int16_t((object.m_Owner ? object.m_Owner->GetAbsoluteLayer() : 0) + object.m_Depth);
}

bool SameTextureAs(const RenderObject& a, const RenderObject& b)
{
    return a.m_Texture == b.m_Texture ||
           (a.m_Texture && b.m_Texture && a.m_Texture->GetHandle() != 0 &&
            a.m_Texture->GetHandle() == b.m_Texture->GetHandle());
}

// The vertex count is not stored, so it is taken as the highest index plus one. Indices up to 7
// give 8 vertices, and all of them are copied.
unsigned VerticesOf(const RenderObject& object)
{
    unsigned last = 0;
    const unsigned n = unsigned(object.m_Count) * 3;
    for (unsigned i = 0; i < n; ++i)
        last = std::max<unsigned>(last, object.m_Indices[i]);
    return last + 1;
}
}

// m_QuadListDone must hold one entry for each listed object. Members are found from first onward
// until the layer, clip or blend mode changes, skipping objects that cannot join.
int CRenderPass::DrawQuadLists(size_t first, bool toTarget)
{
    const RenderObject& head = *m_Objects[first];
    // The list orders objects of one layer, clip rectangle and blend mode only by the identity of their
    // data, an order with no meaning: every one of them on the head's texture may join its call.
    m_QuadListMembers.clear();
    m_QuadListVertices.clear();
    unsigned vertices = 0, indices = 0;
    // m_Count * 3 indices are read, so an object whose m_IndexCount is set but smaller is never
    // joined. An m_IndexCount of 0 passes this test.
    if (head.m_IndexCount > 0 && unsigned(head.m_Count) * 3 > unsigned(head.m_IndexCount))
        return 0;
    for (size_t i = first; i < m_Objects.size(); ++i)
    {
        const RenderObject& object = *m_Objects[i];
        // The sorted list keeps equal layer, clip and blend mode together, so the first difference
        // ends the search.
        if (EffectiveLayer(object) != EffectiveLayer(head) || ClipKey(object) != ClipKey(head) ||
            object.m_BlendMode != head.m_BlendMode)
            break;
        if (m_QuadListDone[i] || !IsDrawn(&object, toTarget) || !IsQuadListCandidate(object) ||
            !SameTextureAs(head, object) ||
            (object.m_IndexCount > 0 && unsigned(object.m_Count) * 3 > unsigned(object.m_IndexCount)))
            continue;
        const unsigned n = VerticesOf(object), k = unsigned(object.m_Count) * 3;
        // Gathering stops at the first object that would exceed the 16-bit limits.
        if (vertices + n > MaxRunVertices || indices + k > MaxRunIndices)
            break;
        vertices += n;
        indices += k;
        m_QuadListMembers.push_back(i);
        m_QuadListVertices.push_back(n);
    }
    // With fewer than two members nothing is marked done, and the head is drawn on its own.
    if (m_QuadListMembers.size() < 2)
        return 0;
    if (m_RunVertices.size() < vertices)
        m_RunVertices.resize(vertices);
    if (m_RunIndices.size() < indices)
        m_RunIndices.resize(indices);
    unsigned vertexBase = 0, indexBase = 0;
    for (size_t m = 0; m < m_QuadListMembers.size(); ++m)
    {
        const size_t i = m_QuadListMembers[m];
        const RenderObject& object = *m_Objects[i];
        const unsigned n = m_QuadListVertices[m], k = unsigned(object.m_Count) * 3;
        // Format 10 is BatchVertex's layout, so whole vertices are copied byte for byte.
        std::memcpy(&m_RunVertices[vertexBase], object.m_Vertices, size_t(n) * sizeof(BatchVertex));
        for (unsigned j = 0; j < k; ++j)
            m_RunIndices[indexBase + j] = uint16_t(object.m_Indices[j] + vertexBase);
        vertexBase += n;
        indexBase += k;
        m_QuadListDone[i] = 1;
    }
    m_RunObject = RenderObject();
    m_RunObject.m_Primitive = RenderObject::RP_Triangles;
    m_RunObject.m_VertexFormat = 10;
    m_RunObject.m_BlendMode = head.m_BlendMode;
    // An untextured head is drawn with plain colour.
    m_RunObject.m_MaterialKind = head.m_Texture ? RenderObject::RM_TextureWithColors : RenderObject::RM_Color;
    m_RunObject.m_Texture = head.m_Texture;
    m_RunObject.m_Flags = RenderObject::RF_WorldSpace;
    m_RunObject.m_Vertices = m_RunVertices.data();
    m_RunObject.m_Indices = m_RunIndices.data();
    m_RunObject.m_IndexCount = int(indices);
    m_RunObject.m_Count = uint16_t(indices / 3);
    // Members count as handled even when setup fails, so they are not drawn one by one either.
    if (!SetupForRenderObject(&m_RunObject))
        return int(m_QuadListMembers.size());
    GRenderer->m_Triangles += int(DrawRenderObject(*GfxDriver, m_RunObject));
    ++GRenderer->m_DrawCalls;
    return int(m_QuadListMembers.size());
}
