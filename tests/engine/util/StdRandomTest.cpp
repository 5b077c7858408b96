#include "engine/util/StdRandom.h"

#include <gtest/gtest.h>

namespace {

TEST(StdRandom, FollowsTheClassicSequence)
{
    // The first values of the C library generator seeded with 1 and with 0.
    StdSrand(1);
    EXPECT_EQ(StdRand(), 41);
    EXPECT_EQ(StdRand(), 18467);
    EXPECT_EQ(StdRand(), 6334);
    StdSrand(0);
    EXPECT_EQ(StdRand(), 38);
    EXPECT_EQ(StdRand(), 7719);
    for (int i = 0; i < 1000; ++i) {
        const int r = StdRand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, kStdRandMax);
    }
}

} // namespace
