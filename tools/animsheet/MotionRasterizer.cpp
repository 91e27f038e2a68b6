/*
 * Rasterizes one frame of a motion sprite into an RGBA image in software. Draw looks up the
 * frame's packed entry, reads each piece's vertices from the shared vertex data, turns positions
 * into target pixels and texture coordinates into atlas pixels, and cuts every four vertices into
 * two triangles. Triangle walks each triangle's bounding box, tests pixel centres with barycentric
 * weights, and blends a premultiplied sample over the target. Sample reads the atlas bilinearly
 * and treats the area between the picture and its padded power-of-two size as transparent. The
 * padded size is fixed once, in the constructor.
 */
#include "tools/animsheet/MotionRasterizer.h"

#include "drawables/MotionResource.h"
#include "resources/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Raw texture coordinates count in these units across the padded atlas side, so a raw 1024 lands
// halfway across it.
constexpr float kTexCoordUnits = 2048.0f;

// Smallest power of two at or above value: 300 gives 512, 512 stays 512, and 0 gives 1 because the
// loop never runs.
unsigned NextPowerOfTwo(unsigned value)
{
    unsigned power = 1;
    while (power < value)
        power <<= 1;
    return power;
}

// Cross product of (b - a) and (p - a), twice the signed area of a, b, p; its sign tells which
// side of edge ab the point lies on.
float Edge(float ax, float ay, float bx, float by, float px, float py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}
} // namespace

CMotionRasterizer::CMotionRasterizer(const CMotionResource& motion, const Image& atlas) : m_Motion(motion), m_Atlas(atlas)
{
    // Coordinates are fractions of the padded size, so a 300 x 200 atlas spreads the full range
    // over 512 x 256 pixels and anything past 300 x 200 samples as transparent.
    m_PaddedWidth = float(NextPowerOfTwo(atlas.GetWidth()));
    m_PaddedHeight = float(NextPowerOfTwo(atlas.GetHeight()));
}

bool CMotionRasterizer::Draw(unsigned animation, unsigned frame, float left, float top, float scale, Image& target) const
{
    // An out-of-range animation or frame returns false before anything is drawn.
    if (animation >= m_Motion.m_Animations.size() || frame >= m_Motion.m_Animations[animation].m_Frames.size())
        return false;
    const uint32_t entry = m_Motion.m_Animations[animation].m_Frames[frame];
    // The low 16 bits hold the first piece and the high 16 bits the count; 0x00030005 draws pieces
    // 5, 6 and 7.
    const unsigned first = entry & 0xFFFF, count = entry >> 16;
    // Raw positions are motion units times the divisor, so this factor turns a raw value straight
    // into target pixels.
    const float unit = scale / float(m_Motion.m_Divisor);
    // Stopping at the end of the piece list means an entry that reaches past it draws only the
    // pieces that exist.
    for (unsigned p = first; p < first + count && p < m_Motion.m_Pieces.size(); ++p)
    {
        const CMotionResource::SPiece& piece = m_Motion.m_Pieces[p];
        const unsigned stride = CMotionResource::VertexStride(piece.m_Kind);
        // Six indices and four vertices per quad: 12 indices give 8 vertices, and a remainder
        // under six is dropped.
        const unsigned vertices = piece.m_IndexCount / 6 * 4;
        // A piece running past the vertex data stops the draw with false, though earlier pieces
        // are already in the target.
        if (piece.m_Offset + vertices * stride > m_Motion.m_VertexData.size())
            return false;
        std::vector<SVertex> corners(vertices);
        for (unsigned v = 0; v < vertices; ++v)
        {
            int16_t raw[4];
            // Only the first four 16-bit values (x, y, u, v) are read; the stride skips whatever
            // else this kind stores, and memcpy avoids an unaligned read.
            std::memcpy(raw, m_Motion.m_VertexData.data() + piece.m_Offset + v * stride, sizeof(raw));
            // v is flipped against the top-down rows of the picture: a raw v of 0 maps to the
            // bottom of the padded atlas.
            corners[v] = {left + raw[0] * unit, top + raw[1] * unit, raw[2] / kTexCoordUnits * m_PaddedWidth,
                          (1.0f - raw[3] / kTexCoordUnits) * m_PaddedHeight};
        }
        // The shared quad index list: 0 1 2, 2 1 3 per quad.
        for (unsigned q = 0; q + 3 < vertices; q += 4)
        {
            // Both triangles share the edge from vertex 1 to vertex 2, so together they cover the
            // quad without a gap.
            Triangle(corners[q], corners[q + 1], corners[q + 2], target);
            Triangle(corners[q + 2], corners[q + 1], corners[q + 3], target);
        }
    }
    // True also for a frame with no pieces.
    return true;
}

void CMotionRasterizer::Triangle(const SVertex& a, const SVertex& b, const SVertex& c, Image& target) const
{
    // Zero-area triangles are skipped; dividing by the signed area later makes the weights
    // positive inside for either winding.
    const float area = Edge(a.x, a.y, b.x, b.y, c.x, c.y);
    if (std::fabs(area) < 1e-6f)
        return;
    // The box is clamped to the target, so a triangle wholly outside leaves x0 > x1 or y0 > y1 and
    // the loops do nothing.
    const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    const int x1 = std::min(int(target.GetWidth()) - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y1 = std::min(int(target.GetHeight()) - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float wa = Edge(b.x, b.y, c.x, c.y, px, py) / area;
            const float wb = Edge(c.x, c.y, a.x, a.y, px, py) / area;
            // The three weights sum to one, so the third follows from the other two.
            const float wc = 1.0f - wa - wb;
            // A negative weight means the centre is outside; a centre exactly on a shared edge has
            // weight 0 and is drawn by both triangles.
            if (wa < 0.0f || wb < 0.0f || wc < 0.0f)
                continue;
            float texel[4];
            Sample(wa * a.u + wb * b.u + wc * c.u, wa * a.v + wb * b.v + wc * c.v, texel);
            // Fully transparent samples leave the pixel as it was.
            if (texel[3] <= 0.0f)
                continue;
            unsigned char* pixel = target.Scanline(unsigned(y)) + x * 4;
            for (int k = 0; k < 3; ++k)
                pixel[k] = (unsigned char)std::lround(std::clamp(texel[k] + pixel[k] * (1.0f - texel[3]), 0.0f, 255.0f));
            pixel[3] = (unsigned char)std::lround(std::clamp(texel[3] * 255.0f + pixel[3] * (1.0f - texel[3]), 0.0f, 255.0f));
        }
}

void CMotionRasterizer::Sample(float u, float v, float out[4]) const
{
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    // Shifting by half a texel makes u = 3.5 land exactly on texel 3 with weight 1.
    const float fx = u - 0.5f, fy = v - 0.5f;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const float tx = fx - float(ix), ty = fy - float(iy);
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
        {
            const int sx = ix + dx, sy = iy + dy;
            // Outside the picture is the padding: transparent.
            if (sx < 0 || sy < 0 || sx >= int(m_Atlas.GetWidth()) || sy >= int(m_Atlas.GetHeight()))
                continue;
            // With tx 0.25 and ty 0 the left texel gets 0.75 and the right one 0.25; skipped
            // padding texels simply add nothing.
            const float weight = (dx ? tx : 1.0f - tx) * (dy ? ty : 1.0f - ty);
            const ColorRGBA texel = m_Atlas.GetPixel(unsigned(sx), unsigned(sy));
            // Colour is multiplied by alpha here so that transparent texels add no colour to
            // edges.
            const float alpha = texel.a / 255.0f;
            out[0] += weight * texel.r * alpha;
            out[1] += weight * texel.g * alpha;
            out[2] += weight * texel.b * alpha;
            out[3] += weight * alpha;
        }
}
