/*
 * Turns a level's two thresholds into three star limits and a pointer angle for the results board.
 */
#include "game/flow/ResultsScale.h"

#include <algorithm>

// The middle limit lies halfway, rounded down in integer math, so thresholds 100 and 201 give 150.
CResultsScale::CResultsScale(int a, int b) : m_A(a), m_B(b), m_Mid(a + (b - a) / 2) {}

int CResultsScale::GetThreshold(int star) const
{
    return star <= 1 ? m_A : star == 2 ? m_Mid : m_B;
}

int CResultsScale::StarsFor(int count) const
{
    int stars = 0;
    for (int star = 1; star <= 3; ++star)
        if (count >= GetThreshold(star))
            stars = star;
    return stars;
}

float CResultsScale::PointerAngle(int score) const
{
    const float s = float(score);
    float angle;
    // Degenerate tables (a threshold of 0, equal thresholds) must not divide by zero.
    if (score <= m_A)
        angle = m_A > 0 ? s / float(m_A) * 0.55f - 1.5f : -0.95f;
    else if (score <= m_Mid)
        angle = m_Mid > m_A ? (s - float(m_A)) / float(m_Mid - m_A) - 0.95f : 0.05f;
    else
        angle = m_B > m_Mid ? (s - float(m_Mid)) / float(m_B - m_Mid) * 1.02f + 0.05f : MaxPointerAngle;
    // The segments join up: a score of 0 gives -1.5, A gives -0.95, the middle gives 0.05 and B
    // gives 1.07; higher scores keep rising until capped.
    return std::min(angle, MaxPointerAngle);
}
