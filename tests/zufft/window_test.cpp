// The analysis windows: against reference values computed in high precision
// (make_window_reference.py), their shapes, parameters and the array rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "ZufftTestUtil.h"

namespace orven::testing {

namespace {

using namespace fft;

struct Reference {
    int type;
    int n;
    bool hasParameter;
    double parameter;
    std::vector<long double> values;
};

const std::vector<Reference>& references() {
    static const std::vector<Reference> table = {
#include "window_reference.inc"
    };
    return table;
}

// The generated window of a handle, as doubles.
template <class T>
std::vector<double> windowOf(int n, int type, const double* parameter) {
    const int precision = sizeof(T) == sizeof(double) ? 1 : 2;
    Handle h = makeHandle(precision, n, 1, 0x01, 0x82, type, nullptr, parameter);
    EXPECT_TRUE(h);
    if (!h) return {};
    std::vector<T> w(n, T(-99));
    ZuFFTCopyWindowData(h.get(), w.data());
    EXPECT_EQ(std::memcmp(w.data(), ZuFFTGetWindowPtr(h.get()), n * sizeof(T)), 0);
    return std::vector<double>(w.begin(), w.end());
}

// Each value is the reference rounded once: within one unit in the last place
// of the precision, or 1e-18 absolute where the value is near zero. The
// Dolph-Chebyshev window comes from an inverse transform of a spectrum that
// peaks at 10^(A/20) and is sensitive to its own parameters: long double
// arithmetic leaves it within 2e-14 relative (double) for N up to 64 and A up
// to 100 dB; single precision still rounds to within 2 units.
template <class T>
void checkAgainstReference() {
    const double eps = std::numeric_limits<T>::epsilon();
    for (const Reference& r : references()) {
        SCOPED_TRACE("type " + std::to_string(r.type) + ", N " + std::to_string(r.n) +
                     (r.hasParameter ? ", parameter " + std::to_string(r.parameter) : ""));
        const auto w = windowOf<T>(r.n, r.type, r.hasParameter ? &r.parameter : nullptr);
        ASSERT_EQ(w.size(), r.values.size());
        double relative = eps;
        if (r.type == 15) relative = sizeof(T) == sizeof(double) ? 2e-14 : 2 * eps;
        for (size_t i = 0; i < w.size(); ++i) {
            const double ref = static_cast<double>(r.values[i]);
            EXPECT_NEAR(w[i], ref, std::max(relative * std::fabs(ref), 1e-18)) << "index " << i;
        }
    }
}

TEST(WindowValues, DoubleMatchesReference) { checkAgainstReference<double>(); }
TEST(WindowValues, SingleMatchesReference) { checkAgainstReference<float>(); }

TEST(WindowShapes, SymmetricTypesAndTheirEnds) {
    for (int type : {2, 3, 4, 5, 6, 7, 8, 12, 14}) {
        for (int n : {7, 64, 255}) {
            SCOPED_TRACE("type " + std::to_string(type) + ", N " + std::to_string(n));
            const auto w = windowOf<double>(n, type, nullptr);
            for (int i = 0; i < n; ++i) EXPECT_NEAR(w[i], w[n - 1 - i], 1e-15);
            if (type == 2 || type == 3 || type == 5) { EXPECT_EQ(w[0], 0.0); }
            if (type == 6) { EXPECT_NEAR(w[0], 0.08, 1e-16); }
            if (type == 8 && n % 2) { EXPECT_EQ(w[n / 2], 1.0); }
        }
    }
}

TEST(WindowShapes, GaussianParameterBelowTwoTakesTheDefault) {
    const double low = 1.5, high = 3.0;
    EXPECT_EQ(windowOf<double>(33, 9, &low), windowOf<double>(33, 9, nullptr));
    const auto w = windowOf<double>(33, 9, &high);
    // w[0] = exp(-0.5 a^2) at d = -C.
    EXPECT_NEAR(w[0], std::exp(-4.5), 1e-16);
    EXPECT_NE(w, windowOf<double>(33, 9, nullptr));
}

TEST(WindowShapes, TukeyOfElevenPoints) {
    const double r = 0.4;
    const auto w = windowOf<double>(11, 13, &r);
    const std::vector<double> expected = {0, 0.5, 1, 1, 1, 1, 1, 1, 1, 0.5, 0};
    for (int i = 0; i < 11; ++i) EXPECT_NEAR(w[i], expected[i], 1e-15) << "index " << i;
}

TEST(WindowShapes, TukeyWithoutTaperIsFlat) {
    for (double r : {0.0, -1.0}) {
        for (double v : windowOf<double>(16, 13, &r)) EXPECT_EQ(v, 1.0);
    }
}

TEST(WindowShapes, KaiserBesselStaysFiniteForLargeArguments) {
    const double b = 1e5;  // e^(b C) is far beyond any floating range
    const auto w = windowOf<double>(64, 10, &b);
    for (double v : w) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_GE(v, 0.0);
    }
    // Next to the centre, with s = sqrt(C^2 - 1/4): e^(b (s - C)) sqrt(C / s)
    // to within the polynomials' ratio.
    const double s = std::sqrt(31.5 * 31.5 - 0.25);
    EXPECT_NEAR(w[31] / (std::exp(-b * (31.5 - s)) * std::sqrt(31.5 / s)), 1.0, 1e-6);
}

// The Dolph-Chebyshev window's side lobes all lie at the attenuation asked
// for below its main lobe.
TEST(WindowShapes, DolphChebyshevSideLobesAtTheAttenuation) {
    for (double db : {40.0, 72.0}) {
        const int n = 31;
        const auto w = windowOf<double>(n, 15, &db);
        EXPECT_DOUBLE_EQ(w[0], 1.0);
        EXPECT_DOUBLE_EQ(w[n - 1], 1.0);
        auto response = [&](double theta) {
            double re = 0, im = 0;
            for (int i = 0; i < n; ++i) {
                re += w[i] * std::cos(theta * i);
                im += w[i] * std::sin(theta * i);
            }
            return std::hypot(re, im);
        };
        const double peak = response(0);
        // Beyond the main lobe, whose edge is at 2 acos(1/x0).
        const double r = std::pow(10.0, db / 20);
        const double x0 = std::cosh(std::acosh(r) / (n - 1));
        const double edge = 2 * std::acos(1 / x0);
        double highest = 0;
        for (int s = 0; s <= 4000; ++s) {
            const double theta = edge + (M_PI - edge) * s / 4000 + 1e-9;
            highest = std::max(highest, response(theta));
        }
        EXPECT_NEAR(20 * std::log10(peak / highest), db, 0.05) << db << " dB";
    }
}

TEST(WindowShapes, OnePointGivesOne) {
    for (int type = 2; type <= 17; ++type) {
        EXPECT_EQ(windowOf<double>(1, type, nullptr), std::vector<double>{1.0}) << type;
        EXPECT_EQ(windowOf<float>(1, type, nullptr), std::vector<double>{1.0}) << type;
    }
}

TEST(WindowRules, ZeroWindowZeroesTheTransform) {
    for (int type : {16, 40}) {
        EXPECT_EQ(windowOf<double>(8, type, nullptr), std::vector<double>(8, 0.0));
        Handle h = makeHandle(1, 8, 1, 0x0a, 0x82, type);
        std::vector<double> re = {1, 2, 3, 4, 5, 6, 7, 8}, im = re;
        ASSERT_EQ(ZuFFT(h.get(), re.data(), im.data()), 1);
        EXPECT_EQ(re, std::vector<double>(8, 0.0));
        EXPECT_EQ(im, std::vector<double>(8, 0.0));
    }
}

TEST(WindowRules, NoArrayForTypesZeroAndNegative) {
    for (int type : {0, -1, -100}) {
        Handle h = makeHandle(1, 16, 1, 0x01, 0x04, type);
        ASSERT_TRUE(h);
        EXPECT_EQ(ZuFFTGetWindowPtr(h.get()), nullptr);
        std::vector<double> dest(16, 5.0);
        ZuFFTCopyWindowData(h.get(), dest.data());
        EXPECT_EQ(dest, std::vector<double>(16, 5.0));
    }
}

TEST(WindowRules, CallersWindowIsUsedAndNeverFreed) {
    std::vector<float> callers(8);
    std::iota(callers.begin(), callers.end(), 1.0f);
    const auto kept = callers;
    {
        Handle h = makeHandle(2, 8, -1, 0x01, 0x82, 1, callers.data());
        ASSERT_TRUE(h);
        EXPECT_EQ(ZuFFTGetWindowPtr(h.get()), callers.data());
        std::vector<float> p(8, 1.0f), q(8, 0.0f);
        ASSERT_EQ(ZuFFT(h.get(), p.data(), q.data()), 1);
        EXPECT_FLOAT_EQ(p[0], 36.0f);  // bin 0 of the unscaled inverse: the sum
        callers[0] = 101.0f;  // read at every call
        std::vector<float> p2(8, 1.0f), q2(8, 0.0f);
        ASSERT_EQ(ZuFFT(h.get(), p2.data(), q2.data()), 1);
        EXPECT_FLOAT_EQ(p2[0], 136.0f);
        callers[0] = 1.0f;
    }
    EXPECT_EQ(callers, kept);
}

// A window multiplies the input: transform with the window equals transform
// of the input multiplied beforehand, for every input layout.
TEST(WindowRules, WindowMultipliesEveryLayout) {
    const int n = 64;
    const auto x = randomSignal(n, 42, false);
    const auto w = windowOf<double>(n, 5, nullptr);
    std::vector<Complex> windowed(n);
    for (int i = 0; i < n; ++i) windowed[i] = x[i] * w[i];
    for (int in : {0x01, 0x0a, 0x06}) {
        SCOPED_TRACE("input flags " + std::to_string(in));
        std::vector<Complex> src = x, pre = windowed;
        if (in == 0x01)
            for (int i = 0; i < n; ++i) src[i].imag(0), pre[i].imag(0);
        Handle withWindow = makeHandle(1, n, 1, in, 0x82, 5);
        Handle without = makeHandle(1, n, 1, in, 0x82, 0);
        CallerArrays<double> a(src, in), b(pre, in);
        ASSERT_EQ(ZuFFT(withWindow.get(), a.first.data(), a.second.data()), 1);
        ASSERT_EQ(ZuFFT(without.get(), b.first.data(), b.second.data()), 1);
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(a.first[k], b.first[k], 1e-15);
            EXPECT_NEAR(a.second[k], b.second[k], 1e-15);
        }
    }
}

}  // namespace

}  // namespace orven::testing
