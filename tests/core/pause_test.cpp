// PauseOrStop's time: a pause never ends before it, however little of it
// is left when the wait is worked out.
#include "Shutdown.h"

#include <gtest/gtest.h>

#include <chrono>

namespace orven::testing {

namespace {

TEST(Pause, NeverEndsBeforeItsTime) {
    for (int ms : {1, 2, 5, 20})
        for (int i = 0; i < 20; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            PauseOrStop(ms);
            ASSERT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(ms)) << ms;
        }
}

}  // namespace

}  // namespace orven::testing
