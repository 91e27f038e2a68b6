#pragma once
#include "core/math/Vector3.h"

class CatmullRomCurve;

// Walks a Catmull-Rom curve by distance rather than by curve parameter, so that equal steps give
// equal arc lengths. The curve is not owned and must outlive the walker; changing its points
// while walking is allowed but the distance already covered is not re-measured.
class CurveWalker
{
public:
    explicit CurveWalker(CatmullRomCurve* curve);

    // Back to the start of the curve.
    void Reset();
    // Moves on by delta along the curve and updates the position and tangent. False, with the
    // position left where it was, once the walk runs past the last point (and on every later call).
    bool Advance(float delta);

    const Vector3& GetPosition() const { return m_Position; }
    // Derivative of the curve at the position (not normalised).
    const Vector3& GetTangent() const { return m_Tangent; }
    // Total distance asked for so far.
    float GetDistance() const { return m_Distance; }
    unsigned short GetSegment() const { return m_Segment; }

private:
    CatmullRomCurve* m_Curve;
    unsigned short m_Segment = 0;
    float m_Distance = 0.0f;
    Vector3 m_Position;
    Vector3 m_Tangent;
    // Arc length up to the last sample, and that sample's parameter within the segment.
    float m_ReachedDistance = 0.0f;
    float m_T = 0.0f;
};
