#pragma once
#include <cstdint>

// The process-wide MT19937 pseudo-random source (GRand, owned by CSystem). Main thread only; no lock.
class RandomGenerator
{
public:
    explicit RandomGenerator(int seed);

    // Next tempered MT19937 output.
    uint32_t RandomInt();
    // [0, 1], both ends reachable.
    float RandomFloat();
    // [a, b] for a <= b; the end values are half as likely as the inner ones.
    int RandomRangeInt(int a, int b);
    float RandomRangeFloat(float a, float b);
    bool RandomBool();

private:
    static constexpr int N = 624;
    static constexpr int M = 397;

    void Generate();

    uint32_t m_State[N];
    int m_Next = 0;
    int m_Left = 0;
};

extern RandomGenerator* GRand;
