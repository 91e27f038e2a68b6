#pragma once
#include <cstdint>
#include <vector>

class CMotionResource;
class Image;

// Draws frames of a baked motion sprite in software, the way the renderer lays its pieces out: the
// shared quad index list over each piece's vertices, 16-bit positions over the divisor, texture
// coordinates in 1/2048 of the atlas padded to powers of two and flipped. Pieces drawn with colours
// (kinds 1, 2 and 4) or additively are drawn plainly over, which is enough for a look at the rig.
class CMotionRasterizer
{
public:
    // `atlas` holds the atlas picture as read from its PNG (rows top-down, its own size).
    CMotionRasterizer(const CMotionResource& motion, const Image& atlas);

    // Draws frame `frame` of animation `animation` into `target` (RGBA), motion point (0, 0) at
    // (left, top) and `scale` pixels per motion unit. False when the frame does not exist.
    bool Draw(unsigned animation, unsigned frame, float left, float top, float scale, Image& target) const;

private:
    struct SVertex
    {
        float x, y, u, v; // target pixels; atlas pixels
    };
    void Triangle(const SVertex& a, const SVertex& b, const SVertex& c, Image& target) const;
    // Bilinear, premultiplied.
    void Sample(float u, float v, float out[4]) const;

    const CMotionResource& m_Motion;
    const Image& m_Atlas;
    float m_PaddedWidth = 1.0f, m_PaddedHeight = 1.0f;
};
