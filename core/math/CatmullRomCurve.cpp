/*
 * Each point query takes a segment's two end points and two neighbours, wrapping or mirroring the
 * neighbours at the ends, and hands all four to SegmentControls, which rescales the neighbours and
 * evaluates the cubic. Interpolate(float) maps a whole-curve parameter onto a segment and a local
 * t. CalculateSegmentLength sums chords between Interpolate samples.
 */
#include "core/math/CatmullRomCurve.h"

namespace
{
// The largest unsigned short, which GetNumPoints and UpdatePoint use for counts and indices, so
// every stored point stays reachable.
constexpr size_t MaxPoints = 65535;

// The segment's control points after its neighbours are pulled to its length.
struct SegmentControls
{
    Vector3 a, p1, p2, b;

    SegmentControls(const Vector3& p0, const Vector3& p1_, const Vector3& p2_, const Vector3& p3)
        : p1(p1_), p2(p2_)
    {
        // Each neighbour is moved along its own direction from the nearer end point to the
        // segment's length; e.g. p1 = (0,0,0), p2 = (1,0,0), p0 = (-10,0,0) gives a = (-1,0,0).
        const float length = p1.Distance(p2);
        a = p1 + (p0 - p1).GetNormalized() * length;
        b = p2 + (p3 - p2).GetNormalized() * length;
    }

    Vector3 Point(float t) const
    {
        const float t2 = t * t, t3 = t2 * t;
        // At t = 0 the weights are 0, 2, 0, 0 (halved: p1) and at t = 1 they are 0, 0, 2, 0 (p2),
        // so adjacent segments meet.
        return (a * (-t3 + 2.0f * t2 - t) + p1 * (3.0f * t3 - 5.0f * t2 + 2.0f) +
                p2 * (-3.0f * t3 + 4.0f * t2 + t) + b * (t3 - t2)) *
               0.5f;
    }

    Vector3 Derivative(float t) const
    {
        const float t2 = t * t;
        return (a * (-3.0f * t2 + 4.0f * t - 1.0f) + p1 * (9.0f * t2 - 10.0f * t) +
                p2 * (-9.0f * t2 + 8.0f * t + 1.0f) + b * (3.0f * t2 - 2.0f * t)) *
               0.5f;
    }
};

// Mirrors p across q: the neighbour an open end lacks.
Vector3 Mirror(const Vector3& p, const Vector3& q)
{
    return q + (q - p);
}
} // namespace

void CatmullRomCurve::AddPoint(const Vector3& p)
{
    if (m_Points.size() < MaxPoints)
        m_Points.push_back(p);
}

void CatmullRomCurve::UpdatePoint(unsigned short index, const Vector3& p)
{
    if (index < m_Points.size())
        m_Points[index] = p;
}

Vector3 CatmullRomCurve::Interpolate(unsigned int segment, float t) const
{
    const size_t n = m_Points.size();
    if (n == 0)
        return ZeroVector;
    if (size_t(segment) + 1 >= n)
        return m_Points[n - 1];

    const Vector3& p1 = m_Points[segment];
    const Vector3& p2 = m_Points[segment + 1];
    Vector3 p0, p3;
    // A closed curve's first and last points coincide, so the point before the first is the one
    // before the last, and the point after the last is the second.
    if (segment > 0)
        p0 = m_Points[segment - 1];
    else if (m_Closed)
        p0 = m_Points[n - 2];
    else
        p0 = Mirror(p2, p1);

    // On a closed curve, the segment ending at the repeated last point takes the second point as
    // its next neighbour; e.g. with 5 points, segment 3 uses point 1.
    if (m_Closed && size_t(segment) + 2 == n)
        p3 = m_Points[1];
    else if (size_t(segment) + 2 < n)
        p3 = m_Points[segment + 2];
    else
        p3 = Mirror(p1, p2);

    return SegmentControls(p0, p1, p2, p3).Point(t);
}

Vector3 CatmullRomCurve::Interpolate(float u) const
{
    if (m_Points.empty())
        return ZeroVector;
    u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
    // For 5 points and u = 0.6: s = 2.4, segment 2, t = 0.4. For u = 1, segment is 4 = n - 1,
    // which the segment overload turns into the last point.
    const float s = u * float(m_Points.size() - 1);
    const unsigned int segment = static_cast<unsigned int>(s);
    return Interpolate(segment, s - float(segment));
}

Vector3 CatmullRomCurve::GetTangent(unsigned int segment, float t) const
{
    const size_t n = m_Points.size();
    if (size_t(segment) + 1 >= n)
        return ZeroVector;

    const Vector3& p1 = m_Points[segment];
    const Vector3& p2 = m_Points[segment + 1];
    const Vector3 p0 = segment > 0 ? m_Points[segment - 1] : Mirror(p2, p1);
    const Vector3 p3 = size_t(segment) + 2 < n ? m_Points[segment + 2] : Mirror(p1, p2);
    return SegmentControls(p0, p1, p2, p3).Derivative(t);
}

float CatmullRomCurve::CalculateSegmentLength(unsigned short segment, unsigned short steps) const
{
    float length = 0.0f;
    Vector3 previous = Interpolate(segment, 0.0f);
    // i is unsigned int so that i <= steps still ends at steps = 65535. A segment at or past the
    // last point samples the last point every time, so its length is 0.
    for (unsigned int i = 1; i <= steps; ++i)
    {
        const Vector3 current = Interpolate(segment, float(i) / float(steps));
        length += previous.Distance(current);
        previous = current;
    }
    return length;
}
