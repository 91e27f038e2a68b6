#include "core/Name.h"

#include <gtest/gtest.h>

TEST(Name, Placeholder)
{
    CNamesMap names;
    EXPECT_EQ(names.AllocateIndex(""), 0);
}
