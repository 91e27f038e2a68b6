#pragma once
#include "core/ErrorSystem.h"
#include "core/math/Vector3.h"

#include <vector>

// A Catmull-Rom spline through its control points: segment i runs from point i to point i + 1.
// The neighbours that shape a segment are pulled to the segment's own length, so uneven spacing
// does not make it overshoot. An open curve mirrors its end segments for the missing neighbours;
// a closed curve repeats its first point as its last (the caller adds it) and wraps around.
// Holds at most 65535 points; further points are ignored.
class CatmullRomCurve
{
public:
    void AddPoint(const Vector3& p);
    void Clear() { m_Points.clear(); }
    unsigned short GetNumPoints() const { return static_cast<unsigned short>(m_Points.size()); }
    // index must be below GetNumPoints().
    const Vector3& GetPoint(unsigned short index) const
    {
        VESK_ASSERT(index < m_Points.size(), "curve point %u of %u", unsigned(index), unsigned(m_Points.size()));
        return m_Points[index];
    }
    // Ignored for an index past the end.
    void UpdatePoint(unsigned short index, const Vector3& p);

    bool IsClosed() const { return m_Closed; }
    void SetClosed(bool closed) { m_Closed = closed; }

    // Point at t (0..1) of a segment. The last point, and any segment past it, give the last
    // point; an empty curve gives zero.
    Vector3 Interpolate(unsigned int segment, float t) const;
    // Point at u over the whole curve, every segment taking an equal share of u; u is clamped to
    // 0..1 and 1 is the last point.
    Vector3 Interpolate(float u) const;
    // Derivative with respect to t. Always uses the open curve's neighbours; zero where there is
    // no segment (at or past the last point).
    Vector3 GetTangent(unsigned int segment, float t) const;
    // Length of the polyline through steps + 1 evenly spaced samples of the segment; 0 for no steps.
    float CalculateSegmentLength(unsigned short segment, unsigned short steps) const;

private:
    bool m_Closed = false;
    std::vector<Vector3> m_Points;
};
