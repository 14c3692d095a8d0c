// The two builds of the fast transform (any processor; AVX2 and FMA) give
// the same bins to rounding, for every size and both precisions; the FFTW
// comparison checks the one this processor's handles use. Built from the
// library's sources, so that both can be called directly.
#include <gtest/gtest.h>

#include <string>

#include "kernels.h"
#include "ZufftTestUtil.h"

namespace orven::testing {

namespace {

using namespace fft;

template <class T>
void compareBuilds(int n, int direction) {
    SCOPED_TRACE("N " + std::to_string(n) + ", direction " + std::to_string(direction));
    size_t bytes = 0;
    ASSERT_TRUE(zufft::planBytes(n, false, &bytes));
    std::vector<double> memory(bytes / sizeof(double) + 1);
    zufft::Plan plan;
    zufft::buildPlan(&plan, memory.data(), n, direction, false);
    const auto x = roundTo<T>(randomSignal(n, 3u * n, false));
    CallerArrays<T> a(x, 0x06), b(x, 0x06);
    zufft::fastTransform(zufft::GenericIsa{}, a.first.data(), plan, n);
    zufft::fastTransform(zufft::Avx2Isa{}, b.first.data(), plan, n);
    const double tol = sizeof(T) == sizeof(double) ? 1e-14 : 1e-6;
    EXPECT_LE(relativeError(complexResult(a.first, a.second, n, false),
                            complexResult(b.first, b.second, n, false), n),
              tol);
}

TEST(InstructionSets, BothBuildsAgree) {
    if (!zufft::processorHasAvx2()) GTEST_SKIP() << "this processor has no AVX2 and FMA";
    for (int n = 1; n <= 65536; n *= 2) {
        for (int direction : {1, -1}) {
            compareBuilds<double>(n, direction);
            compareBuilds<float>(n, direction);
        }
    }
}

}  // namespace

}  // namespace orven::testing
