#include "core/math/CurveWalker.h"

#include "core/math/CatmullRomCurve.h"

namespace
{
// Parameter step between samples: short enough that chords follow the arc closely on the
// gentle curves paths and effects use.
constexpr float SampleStep = 0.01f;
} // namespace

CurveWalker::CurveWalker(CatmullRomCurve* curve) : m_Curve(curve)
{
    Reset();
}

void CurveWalker::Reset()
{
    m_Segment = 0;
    m_T = 0.0f;
    m_Distance = 0.0f;
    m_ReachedDistance = 0.0f;
    m_Tangent = ZeroVector;
    m_Position = m_Curve && m_Curve->GetNumPoints() > 0 ? m_Curve->Interpolate(0u, 0.0f) : ZeroVector;
}

bool CurveWalker::Advance(float delta)
{
    if (!m_Curve)
        return false;

    m_Distance += delta;
    Vector3 previous = m_Curve->Interpolate(m_Segment, m_T);

    // Sample forwards in small parameter steps, summing chord lengths, until the sample that
    // passes the requested distance; the last point has no segment, so stepping past it ends the walk.
    float c = 0.0f;
    float reachedAtC = 0.0f;
    for (;;)
    {
        c = m_T + SampleStep;
        if (c > 1.0f)
            c = 1.0f;
        if (m_Segment >= m_Curve->GetNumPoints())
            return false;
        const Vector3 current = m_Curve->Interpolate(m_Segment, c);
        reachedAtC = m_ReachedDistance + previous.Distance(current);
        if (m_Distance < reachedAtC)
            break;
        if (c >= 1.0f)
        {
            ++m_Segment;
            c = 0.0f;
        }
        m_T = c;
        m_ReachedDistance = reachedAtC;
        previous = current;
    }

    // The requested distance lies between the last two samples: place it proportionally.
    const float f = (m_Distance - m_ReachedDistance) / (reachedAtC - m_ReachedDistance);
    const float t = m_T + f * (c - m_T);
    m_Position = m_Curve->Interpolate(m_Segment, t);
    m_Tangent = m_Curve->GetTangent(m_Segment, t);
    return true;
}
