/*
 * Checks only that the platform clock reports a positive frequency.
 */
#include "app/platform/PlatformClock.h"

#include <gtest/gtest.h>

TEST(PlatformClock, Placeholder)
{
    CPlatformClock clock;
    EXPECT_GT(clock.GetFrequency(), 0.0);
}
