#include "core/RandomGenerator.h"

#include <gtest/gtest.h>

#include <random>

TEST(RandomGenerator, MatchesPublishedMt19937)
{
    // The reference generator seeded with 5489 starts 3499211612, 581869302, 3890346734, ...
    RandomGenerator rng(5489);
    EXPECT_EQ(rng.RandomInt(), 3499211612u);
    EXPECT_EQ(rng.RandomInt(), 581869302u);
    EXPECT_EQ(rng.RandomInt(), 3890346734u);

    // Several blocks (regeneration included) for a few seeds, against the standard library's engine.
    for (int seed : {0, 1, 5489, -1, 123456789})
    {
        RandomGenerator ours(seed);
        std::mt19937 reference(static_cast<uint32_t>(seed));
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(ours.RandomInt(), reference()) << "seed " << seed << " output " << i;
    }
}

TEST(RandomGenerator, RangesAndDistribution)
{
    RandomGenerator rng(42);
    int counts[3] = {};
    int zeroOne[2] = {};
    for (int i = 0; i < 40000; ++i)
    {
        EXPECT_EQ(rng.RandomRangeInt(0, 0), 0);
        int v = rng.RandomRangeInt(0, 2);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 2);
        ++counts[v];
        ++zeroOne[rng.RandomRangeInt(0, 1)];
        float f = rng.RandomRangeFloat(-2.0f, 3.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 3.0f);
    }
    // The ends are half as likely as the middle: about 1/4, 1/2, 1/4.
    EXPECT_NEAR(counts[0] / 40000.0, 0.25, 0.02);
    EXPECT_NEAR(counts[1] / 40000.0, 0.50, 0.02);
    EXPECT_NEAR(counts[2] / 40000.0, 0.25, 0.02);
    EXPECT_NEAR(zeroOne[0] / 40000.0, 0.5, 0.02);
}

TEST(RandomGenerator, FloatCoversBothEnds)
{
    // RandomFloat maps the full 32-bit range onto [0, 1]: the top 128 outputs round to exactly 1,
    // about one draw in 33 million. The seed is fixed, so the run is the same every time.
    RandomGenerator rng(7);
    bool sawOne = false;
    for (int i = 0; i < 400000000 && !sawOne; ++i)
    {
        float f = rng.RandomFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        sawOne = f == 1.0f;
    }
    EXPECT_TRUE(sawOne);
}
