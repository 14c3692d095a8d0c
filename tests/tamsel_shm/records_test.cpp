// The byte layout is pinned by static_asserts in the header itself; here the
// state-word bits are checked against the field values the programs agree on.
#include "TamselRecords.h"

#include <gtest/gtest.h>

namespace orven::testing {

TEST(Records, StateWordBits) {
    EXPECT_EQ(kDvsInitialized, 0x10000000u);
    EXPECT_EQ(kDvsFailed, 0x20000000u);
    EXPECT_EQ(kDvsContinuousMask, 0xC0000000u);
    EXPECT_EQ(DvsContinuous(kDvsContinuousMask | kDvsFailed), 3u);
    EXPECT_EQ(DvsContinuous(2u << kDvsContinuousShift), 2u);
    EXPECT_EQ(DvsContinuous(kDvsInitialized | kDvsFailed), 0u);
}

}  // namespace orven::testing
