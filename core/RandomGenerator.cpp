/*
 * Implements MT19937. The constructor expands a seed into 624 state words, and Generate twists the
 * whole state at once. RandomInt tempers one word per call and twists again after every 624
 * outputs. The float, range and bool helpers all derive from RandomInt.
 */
#include "core/RandomGenerator.h"

RandomGenerator* GRand = nullptr;

RandomGenerator::RandomGenerator(int seed)
{
    m_State[0] = uint32_t(seed);
    for (int i = 1; i < N; ++i)
        m_State[i] = 1812433253u * (m_State[i - 1] ^ (m_State[i - 1] >> 30)) + uint32_t(i);
    // The first twist runs here, so the state is never output unmixed.
    Generate();
}

void RandomGenerator::Generate()
{
    constexpr uint32_t kMatrix = 0x9908B0DFu, kUpper = 0x80000000u, kLower = 0x7FFFFFFFu;
    for (int i = 0; i < N; ++i)
    {
        uint32_t y = (m_State[i] & kUpper) | (m_State[(i + 1) % N] & kLower);
        m_State[i] = m_State[(i + M) % N] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
    }
    m_Next = 0;
    m_Left = N;
}

uint32_t RandomGenerator::RandomInt()
{
    if (m_Left == 0)
        Generate();
    --m_Left;
    uint32_t y = m_State[m_Next++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

float RandomGenerator::RandomFloat()
{
    // Dividing by 2^32 − 1 rather than 2^32 maps the largest output to exactly 1.
    return float(double(RandomInt()) * (1.0 / 4294967295.0));
}

int RandomGenerator::RandomRangeInt(int a, int b)
{
    // For a=0, b=2 the value x·2+0.5 truncates to 0 below x=0.25, to 2 above 0.75, and to 1
    // between, so the ends are half as likely.
    return a + int(double(RandomFloat()) * double(b - a) + 0.5);
}

float RandomGenerator::RandomRangeFloat(float a, float b)
{
    return a + RandomFloat() * (b - a);
}

bool RandomGenerator::RandomBool()
{
    return RandomFloat() > 0.5f;
}
