/*
 * Tests the colour types: float-to-byte conversion, byte round trips, the ARGB and ABGR
 * packed-word orders, and the arithmetic operators and Lerp.
 */
#include "core/math/Color.h"
#include "tests/core/math/MathTestHelpers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

// ToByte scales by 255, rounds to the nearest integer and clamps to 0..255. NaN is expected to
// give 0 and infinity 255.
TEST(Color, ByteConversionRoundsAndClamps)
{
    struct Case
    {
        float value;
        uint8_t expected;
    };
    // Worked values: 0.498 * 255 = 126.99, which gives 127; 0.0019 * 255 = 0.48, which gives 0.
    const Case cases[] = {
        {0.0f, 0},
        {1.0f, 255},
        {0.5f, 128},            // 127.5 rounds up
        {0.498f, 127},
        {1.0f / 255.0f, 1},
        {0.0019f, 0},           // below half a step
        {-0.2f, 0},
        {1.7f, 255},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Color::ToByte(c.value), c.expected) << "value " << c.value;
}

TEST(Color, EveryByteValueSurvivesARoundTripThroughFloats)
{
    for (int v = 0; v <= 255; ++v)
    {
        // Each channel follows a different pattern, so a swapped channel fails the test. Using v /
        // 2 covers both odd and even inputs.
        const ColorRGBA bytes(uint8_t(v), uint8_t(255 - v), uint8_t(v / 2), uint8_t(v));
        EXPECT_EQ(Color(bytes).ToRGBA(), bytes) << "byte " << v;
    }
    // A three-channel colour is expected to get alpha 255.
    EXPECT_EQ(Color(ColorRGB(255, 0, 51)).ToRGBA(), ColorRGBA(255, 0, 51, 255));
}

TEST(Color, PackedWordsUseTheirNamedChannelOrder)
{
    // In the ARGB word 0x80FF4020, alpha is the top byte 0x80, then r 0xFF, g 0x40, b 0x20. ABGR
    // keeps alpha on top and reverses the other three: 0x802040FF.
    const ColorRGBA c = ColorRGBA::FromARGB(0x80FF4020u);
    EXPECT_EQ(c, ColorRGBA(0xFF, 0x40, 0x20, 0x80));
    EXPECT_EQ(c.ToARGB(), 0x80FF4020u);
    EXPECT_EQ(c.ToABGR(), 0x802040FFu);
    EXPECT_EQ(ColorRGBA::FromABGR(0x802040FFu), c);
    EXPECT_TRUE(Near(Color::FromARGB(0xFF0000FFu), Color(0, 0, 1, 1)));
    // Green 0.5 * 255 = 127.5 rounds to 128, which is 0x80.
    EXPECT_EQ(Color(1, 0.5f, 0, 1).ToARGB(), 0xFFFF8000u);

    // Vertex colours are sent as bytes r, g, b, a: on a little-endian host that is the ABGR word.
    if constexpr (std::endian::native == std::endian::little)
    {
        uint32_t word;
        std::memcpy(&word, &c, sizeof(word));
        EXPECT_EQ(word, c.ToABGR());
    }
}

TEST(Color, ArithmeticAndLerp)
{
    const Color from(1, 0, 0, 1), to(0, 0, 1, 0);
    // Lerp works per channel: r = 1 + (0 - 1) * 0.25 = 0.75, and alpha likewise gives 0.75.
    EXPECT_TRUE(Near(Color::Lerp(from, to, 0.25f), Color(0.75f, 0, 0.25f, 0.75f)));
    EXPECT_EQ(Color::Lerp(from, to, 1), to);
    // Multiplying colours modulates channel by channel (tinting).
    EXPECT_TRUE(Near(Color(0.5f, 1, 0.2f, 1) * Color(1, 0.5f, 0.5f, 0.5f), Color(0.5f, 0.5f, 0.1f, 0.5f)));
    EXPECT_TRUE(Near((from + to) * 0.5f, Color(0.5f, 0, 0.5f, 0.5f)));
    EXPECT_EQ(OneColor.ToRGBA(), ColorRGBA(255, 255, 255, 255));
    EXPECT_EQ(ZeroColor.ToRGBA(), ColorRGBA(0, 0, 0, 0));
}
