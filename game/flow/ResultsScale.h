#pragma once
// The arithmetic of the results screen: which stars a count lights and where the weighing scale's
// pointer stands. Thresholds a (one star) and b (three stars); two stars halfway, rounded down.
class CResultsScale
{
public:
    static constexpr float MaxPointerAngle = 1.65f;

    CResultsScale(int a, int b);

    int GetThreshold(int star) const; // star 1, 2 or 3
    // 0 to 3: the stars a count has reached.
    int StarsFor(int count) const;
    // Radians; the scale's three arcs grow at different rates so the thresholds sit at fixed marks.
    float PointerAngle(int score) const;

private:
    int m_A;
    int m_B;
    int m_Mid;
};
