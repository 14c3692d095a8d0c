// The handle's rules, error codes, edge cases and the transforms' laws
// (Parseval, round trip, fast against direct, the half-spectrum flag).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>

#include "handle.h"
#include "ZufftTestUtil.h"

namespace orven::testing {

namespace {

using namespace fft;

// Maps the element type to makeHandle's precision argument by its size: double gives 1, float
// gives 2, so the arrays and the handle of a templated test agree on their element type.
template <class T>
constexpr int precisionOf() {
    return sizeof(T) == sizeof(double) ? 1 : 2;
}

// Bound on the relative error that the laws allow for one precision; checkParseval widens it
// tenfold for its sum over all bins.
template <class T>
double tolerance() {
    return precisionOf<T>() == 1 ? 1e-13 : 1e-6;
}

// ---- handle and error codes -------------------------------------------------

struct InitCase {
    // Shown through SCOPED_TRACE, so that a failure names its row.
    const char* name;
    int precision, n, inFlags, outFlags;
    bool handle;
    int error;  // -1: left untouched
};

TEST(Init, ErrorCodes) {
    const InitCase cases[] = {
        {"console's handle", 2, 128, 0x0a, 0x82, true, 0},
        {"double, real in, power out", 1, 64, 0x01, 0x04, true, 0},
        {"input flags 0", 1, 64, 0x00, 0x82, false, 1},
        {"only the direct bit", 1, 64, 0x10, 0x82, false, 1},
        {"complex without layout", 1, 64, 0x02, 0x82, false, 2},
        {"output 0x01 alone", 1, 64, 0x01, 0x01, false, 3},
        {"output layout bits only", 1, 64, 0x01, 0xc0, false, 3},
        {"complex output without layout", 1, 64, 0x01, 0x02, false, 4},
        {"first failing check decides", 1, 64, 0x00, 0x00, false, 1},
        {"input checks before output", 2, 100, 0x02, 0x02, false, 2},
        {"magnitude by 0x01 with phase", 2, 100, 0x01, 0x11, true, 0},
        {"precision 3", 3, 64, 0x0a, 0x82, false, -1},
        {"precision 0", 0, 64, 0x0a, 0x82, false, -1},
        {"N = 0", 1, 0, 0x0a, 0x82, false, -1},
        {"N negative", 2, -8, 0x0a, 0x82, false, -1},
    };
    for (const InitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // 77 is a code no row expects. A row marked -1 passes only if makeHandle leaves the
        // variable alone, and a row with 0 only if success is really written.
        int error = 77;
        Handle h =
            makeHandle(c.precision, c.n, -1, c.inFlags, c.outFlags, 0, nullptr, nullptr, &error);
        EXPECT_EQ(h != nullptr, c.handle);
        EXPECT_EQ(error, c.error == -1 ? 77 : c.error);
        // Every path takes a null error pointer.
        Handle again = makeHandle(c.precision, c.n, -1, c.inFlags, c.outFlags);
        EXPECT_EQ(again != nullptr, c.handle);
    }
}

TEST(Init, BuffersAndFlags) {
    struct Case {
        int n, inFlags;
        bool work, dft;
        // The flags as the handle keeps them. A size that is not a power of two gets the direct
        // bit 0x10 added: N 100 turns 0x0a into 0x1a, while N 128 keeps 0x0a.
        int storedIn;
    };
    const Case cases[] = {
        {128, 0x0a, true, false, 0x0a},
        {100, 0x0a, true, true, 0x1a},
        {1, 0x01, true, false, 0x01},
        {128, 0x06, false, false, 0x06},
        {6, 0x06, false, true, 0x16},
        {128, 0x1a, true, true, 0x1a},
        // Layouts that would pack 2N values into an array of N use the work
        // buffer.
        {128, 0x0e, true, false, 0x0e},
        {128, 0x05, true, false, 0x05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("N " + std::to_string(c.n) + ", input flags " + std::to_string(c.inFlags));
        Handle h = makeHandle(2, c.n, -1, c.inFlags, 0x82);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->inputFlags, c.storedIn);
        EXPECT_EQ(h->work != nullptr, c.work);
        EXPECT_EQ(h->dft != nullptr, c.dft);
        // In the rows without a work buffer this compares null with null: a fresh handle holds no
        // input pointer of its own.
        EXPECT_EQ(h->input, h->work);
        // The direct transform needs a separate destination, because every bin reads all the
        // inputs and overwriting one would spoil the later bins. The fast one leaves its result
        // where its input was.
        EXPECT_EQ(h->output, c.dft ? h->dft : h->input);
        EXPECT_EQ(h->window, nullptr);
        EXPECT_EQ(h->precision, 2);
        EXPECT_EQ(h->outputFlags, 0x82);
        EXPECT_EQ(ZuFFTGetSize(h.get()), c.n);
    }
}

TEST(Init, NullHandleEverywhere) {
    EXPECT_EQ(ZuFFT(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ZuFFTGetSize(nullptr), 0);
    EXPECT_EQ(ZuFFTGetWindowPtr(nullptr), nullptr);
    // The value 3 must survive the call, which shows that a null handle copies nothing.
    double dest = 3;
    ZuFFTCopyWindowData(nullptr, &dest);
    EXPECT_EQ(dest, 3);
    ZuFFTClose(nullptr);
}

// The split layout 0x0a with output 0x82 needs both arrays, so leaving out either one makes the
// call return 0.
TEST(Transform, NullArraysAreRefusedUntouched) {
    Handle split = makeHandle(1, 8, 1, 0x0a, 0x82);
    Handle real = makeHandle(1, 8, 1, 0x01, 0x04);
    std::vector<double> p(8, 1.0);
    EXPECT_EQ(ZuFFT(split.get(), p.data(), nullptr), 0);
    // The refusal has to come before any write, since the first array was valid and could have
    // been changed.
    EXPECT_EQ(p, std::vector<double>(8, 1.0));
    EXPECT_EQ(ZuFFT(split.get(), nullptr, p.data()), 0);
    EXPECT_EQ(ZuFFT(real.get(), nullptr, nullptr), 0);
    EXPECT_EQ(ZuFFT(real.get(), p.data(), nullptr), 1);  // power needs one array
    // Eight ones in direction 1 give bin 0 = 8/8 = 1, and its power is 1 as well. This relies on
    // the refused calls above having left p at all ones.
    EXPECT_EQ(p[0], 1.0);
}

// ---- edge cases --------------------------------------------------------------

struct EdgeCase {
    const char* name;
    std::function<void()> check;
};

// Compares the first want.size() bins, so re and im must be at least that long. A tol of 0 demands
// exact equality.
void expectBins(const std::vector<double>& re, const std::vector<double>& im,
                const std::vector<Complex>& want, double tol) {
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_NEAR(re[k], want[k].real(), tol) << "bin " << k;
        EXPECT_NEAR(im[k], want[k].imag(), tol) << "bin " << k;
    }
}

TEST(Transform, EdgeCases) {
    const EdgeCase cases[] = {
        {"N 4, direction 1, impulse: every bin 0.25",
         [] {
             Handle h = makeHandle(1, 4, 1, 0x01, 0x82);
             // The input is real only, so q is pure output; filling it with 9 shows that the zero
             // imaginary parts were written.
             std::vector<double> p = {1, 0, 0, 0}, q(4, 9.0);
             ASSERT_EQ(ZuFFT(h.get(), p.data(), q.data()), 1);
             // Direction 1 divides by N, and 1/4 is exact in binary, so no tolerance is needed.
             expectBins(p, q, std::vector<Complex>(4, Complex(0.25, 0)), 0);
         }},
        {"N 4, direction -1, impulse: every bin 1",
         [] {
             Handle h = makeHandle(1, 4, -1, 0x01, 0x82);
             std::vector<double> p = {1, 0, 0, 0}, q(4, 9.0);
             ASSERT_EQ(ZuFFT(h.get(), p.data(), q.data()), 1);
             // Direction -1 does not scale, so the impulse's 1 arrives unchanged in every bin.
             expectBins(p, q, std::vector<Complex>(4, Complex(1, 0)), 0);
         }},
        {"N 8, direction 1, cosine: bins 1 and 7 are 0.5",
         [] {
             Handle h = makeHandle(1, 8, 1, 0x01, 0x82);
             std::vector<double> p(8), q(8);
             for (int i = 0; i < 8; ++i) p[i] = std::cos(2 * M_PI * i / 8);
             ASSERT_EQ(ZuFFT(h.get(), p.data(), q.data()), 1);
             std::vector<Complex> want(8);
             // A cosine is half the sum of two opposite exponentials, which fall in bins 1 and 8 -
             // 1 = 7. With the division by N each keeps 0.5, and the other bins stay at zero.
             want[1] = want[7] = 0.5;
             expectBins(p, q, want, 1e-15);
         }},
        {"N 6 direct transform matches the definition",
         [] {
             for (int dir : {1, -1}) {
                 const auto x = randomSignal(6, 6, false);
                 Handle h = makeHandle(1, 6, dir, 0x0a, 0x82);
                 CallerArrays<double> a(x, 0x0a);
                 ASSERT_EQ(ZuFFT(h.get(), a.first.data(), a.second.data()), 1);
                 // Six is not a power of two, so the handle takes the direct path without being
                 // asked to.
                 expectBins(a.first, a.second, slowDft(x, dir), 1e-15);
             }
         }},
        {"N 8 fast and forced direct agree",
         [] {
             const auto x = randomSignal(8, 8, false);
             // The flags differ only in 0x10, which forces the direct path for a size the fast one
             // could handle.
             Handle fast = makeHandle(1, 8, 1, 0x0a, 0x82),
                    direct = makeHandle(1, 8, 1, 0x1a, 0x82);
             CallerArrays<double> a(x, 0x0a), b(x, 0x0a);
             ASSERT_EQ(ZuFFT(fast.get(), a.first.data(), a.second.data()), 1);
             ASSERT_EQ(ZuFFT(direct.get(), b.first.data(), b.second.data()), 1);
             for (int k = 0; k < 8; ++k) {
                 EXPECT_NEAR(a.first[k], b.first[k], 1e-15);
                 EXPECT_NEAR(a.second[k], b.second[k], 1e-15);
             }
         }},
        {"magnitude and phase pairs of bin (0, 2) are (2, pi/2)",
         [] {
             Handle h = makeHandle(1, 4, -1, 0x0a, 0x50);
             // Four pairs need eight values in p, although only its first four are input. The sum
             // of q is 2, so unscaled bin 0 is 2i: magnitude 2, phase pi/2.
             std::vector<double> p(8, 0.0), q = {0.5, 0.5, 0.5, 0.5};
             ASSERT_EQ(ZuFFT(h.get(), p.data(), q.data()), 1);
             EXPECT_DOUBLE_EQ(p[0], 2.0);
             EXPECT_DOUBLE_EQ(p[1], M_PI / 2);
             EXPECT_EQ(q, std::vector<double>(4, 0.5));  // pairs leave q alone
         }},
        {"half flag with N 8 writes four values per array",
         [] {
             // 0x182 is the split output 0x82 with the half-spectrum flag 0x100 added.
             Handle h = makeHandle(1, 8, 1, 0x0a, 0x182);
             std::vector<double> p = {1, 2, 3, 4, 5, 6, 7, 8}, q = {8, 7, 6, 5, 4, 3, 2, 1};
             const auto p0 = p, q0 = q;
             ASSERT_EQ(ZuFFT(h.get(), p.data(), q.data()), 1);
             for (int k = 4; k < 8; ++k) {
                 EXPECT_EQ(p[k], p0[k]);
                 EXPECT_EQ(q[k], q0[k]);
             }
             // Both arrays sum to 36, and 36/8 = 4.5 is bin 0 in the real and the imaginary part.
             EXPECT_DOUBLE_EQ(p[0], 4.5);
             EXPECT_DOUBLE_EQ(q[0], 4.5);
         }},
        {"interleaved in place: the caller's array holds the transform",
         [] {
             const auto x = randomSignal(16, 16, false);
             Handle h = makeHandle(1, 16, 1, 0x06, 0x42);
             // Without a work buffer the transform has to run in the caller's own array, which is
             // the path this case is about.
             ASSERT_EQ(h->work, nullptr);
             CallerArrays<double> a(x, 0x06);
             ASSERT_EQ(ZuFFT(h.get(), a.first.data(), nullptr), 1);
             const auto got = complexResult(a.first, a.second, 16, false);
             EXPECT_LE(relativeError(got, slowDft(x, 1), 16), 1e-15);
         }},
        {"console's use: float, 128, direction -1, split in and out",
         [] {
             const auto x = roundTo<float>(randomSignal(128, 128, false));
             // Starts away from 0 so that the check below proves the success code was stored.
             int status = 5;
             Handle h = makeHandle(2, 128, -1, 0x0a, 0x82, 0, nullptr, nullptr, &status);
             ASSERT_EQ(status, 0);
             CallerArrays<float> a(x, 0x0a);
             ASSERT_EQ(ZuFFT(h.get(), a.first.data(), a.second.data()), 1);
             const auto got = complexResult(a.first, a.second, 128, true);
             EXPECT_LE(relativeError(got, slowDft(x, -1), 128), 3e-7);
         }},
        {"handle without window: null pointer, nothing copied",
         [] {
             Handle h = makeHandle(1, 32, 1, 0x01, 0x08);
             EXPECT_EQ(ZuFFTGetSize(h.get()), 32);
             EXPECT_EQ(ZuFFTGetWindowPtr(h.get()), nullptr);
             std::vector<double> dest(32, 7.0);
             ZuFFTCopyWindowData(h.get(), dest.data());
             EXPECT_EQ(dest, std::vector<double>(32, 7.0));
         }},
        {"N 1: the value itself, scaled by 1",
         [] {
             Handle h = makeHandle(2, 1, 1, 0x0a, 0x82);
             std::vector<float> p = {3.5f}, q = {-2.0f};
             ASSERT_EQ(ZuFFT(h.get(), p.data(), q.data()), 1);
             EXPECT_EQ(p[0], 3.5f);
             EXPECT_EQ(q[0], -2.0f);
         }},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A failing ASSERT inside a check returns from that lambda only, so the remaining cases
        // still run.
        c.check();
    }
}

// ---- laws of the transform -----------------------------------------------------

template <class T>
void checkParseval(int n) {
    SCOPED_TRACE("N " + std::to_string(n));
    // Rounding to T first makes the energy below that of the very values the handle receives, not
    // of their double originals.
    const auto x = roundTo<T>(randomSignal(n, 31 * n, false));
    double energy = 0;
    for (auto& v : x) energy += std::norm(v);
    for (int dir : {1, -1}) {
        // Output 0x04 puts the power of each bin in the first array, so adding up that array gives
        // the spectrum's energy.
        Handle h = makeHandle(precisionOf<T>(), n, dir, 0x0a, 0x04);
        CallerArrays<T> a(x, 0x0a);
        ASSERT_EQ(ZuFFT(h.get(), a.first.data(), a.second.data()), 1);
        double spectrum = 0;
        for (int k = 0; k < n; ++k) spectrum += a.first[k];
        // Direction 1 divides each bin by N, hence its power by N squared, which leaves energy /
        // N; unscaled, the sum is energy * N. For an impulse with N 4 that is 4 * 0.0625 = 0.25
        // one way and 4 the other.
        const double expected = dir == 1 ? energy / n : energy * n;
        // Comparing the ratio with 1 keeps the bound relative, whatever the size of the energy.
        EXPECT_NEAR(spectrum / expected, 1.0, 10 * tolerance<T>()) << "direction " << dir;
    }
}

TEST(Laws, Parseval) {
    // 100 and 1001 go through the direct transform, the powers of two through the fast one.
    for (int n : {2, 128, 100, 4096, 1001}) {
        checkParseval<double>(n);
        checkParseval<float>(n);
    }
}

// Transforms x with direction 1 and then -1 in the same array. Only the first divides by N, so the
// pair together must give x back.
template <class T>
void checkRoundTrip(int n) {
    SCOPED_TRACE("N " + std::to_string(n));
    const auto x = roundTo<T>(randomSignal(n, 17 * n, false));
    Handle forward = makeHandle(precisionOf<T>(), n, 1, 0x06, 0x42);
    Handle inverse = makeHandle(precisionOf<T>(), n, -1, 0x06, 0x42);
    CallerArrays<T> a(x, 0x06);
    ASSERT_EQ(ZuFFT(forward.get(), a.first.data(), nullptr), 1);
    // Takes the first call's output as its input without any copying, which works because 0x06 and
    // 0x42 both lay the values out as interleaved pairs.
    ASSERT_EQ(ZuFFT(inverse.get(), a.first.data(), nullptr), 1);
    EXPECT_LE(relativeError(complexResult(a.first, a.second, n, false), x, n), tolerance<T>());
}

TEST(Laws, RoundTrip) {
    for (int n : {1, 2, 3, 128, 1000, 4096}) {
        checkRoundTrip<double>(n);
        checkRoundTrip<float>(n);
    }
}

// Runs one signal through two handles that differ only in the direct bit and compares the results;
// n must be a power of two.
template <class T>
void checkFastAgainstDirect(int n, int dir) {
    SCOPED_TRACE("N " + std::to_string(n) + ", direction " + std::to_string(dir));
    const auto x = roundTo<T>(randomSignal(n, 5 * n + dir, false));
    Handle fast = makeHandle(precisionOf<T>(), n, dir, 0x0a, 0x82);
    Handle direct = makeHandle(precisionOf<T>(), n, dir, 0x1a, 0x82);
    // Without this check, a handle that had switched itself to the direct path would be compared
    // with its own algorithm and the test would prove nothing.
    ASSERT_FALSE(fast->inputFlags & 0x10);
    CallerArrays<T> a(x, 0x0a), b(x, 0x0a);
    ASSERT_EQ(ZuFFT(fast.get(), a.first.data(), a.second.data()), 1);
    ASSERT_EQ(ZuFFT(direct.get(), b.first.data(), b.second.data()), 1);
    EXPECT_LE(relativeError(complexResult(a.first, a.second, n, true),
                            complexResult(b.first, b.second, n, true), n),
              tolerance<T>());
}

TEST(Laws, FastAgainstDirect) {
    for (int n : {1, 2, 4, 8, 64, 512, 2048}) {
        for (int dir : {1, -1}) {
            checkFastAgainstDirect<double>(n, dir);
            checkFastAgainstDirect<float>(n, dir);
        }
    }
}

// The half-spectrum flag writes the first N/2 values of each form (N/2
// pairs for the pair forms) exactly as the full transform does, and
// nothing else.
template <class T>
void checkHalfSpectrum(int n) {
    const int outputs[] = {0x82, 0x42, 0x04, 0x08, 0x01 | 0x10, 0x10, 0x50};
    const auto x = roundTo<T>(randomSignal(n, 3 * n, true));
    for (int out : outputs) {
        SCOPED_TRACE("N " + std::to_string(n) + ", output flags " + std::to_string(out));
        const T sentinel = T(-12345);
        auto run = [&](int flags, std::vector<T>& p, std::vector<T>& q) {
            Handle h = makeHandle(precisionOf<T>(), n, 1, 0x01, flags);
            // Room for N pairs plus a sentinel in each unused place, so that a write beyond the
            // expected range shows up.
            p.assign(2 * n, sentinel);
            q.assign(2 * n, sentinel);
            for (int i = 0; i < n; ++i) p[i] = static_cast<T>(x[i].real());
            // An ASSERT needs a function returning void, which is why the results come back
            // through p and q.
            ASSERT_EQ(ZuFFT(h.get(), p.data(), q.data()), 1);
        };
        std::vector<T> fullP, fullQ, halfP, halfQ, inputP, unusedQ;
        run(out, fullP, fullQ);
        run(out | 0x100, halfP, halfQ);
        // Rebuilds what the first array held before the call: N inputs followed by sentinels.
        // Everything past the written part must still equal it.
        inputP.assign(2 * n, sentinel);
        for (int i = 0; i < n; ++i) inputP[i] = static_cast<T>(x[i].real());
        const bool pairs = (out & 0x40) != 0;
        // Among the forms tried, only these two fill the second array; for the others it must keep
        // the sentinel throughout.
        const bool usesQ = out == 0x82 || out == 0x10;
        // Integer division rounds an odd size down: N 7 gives 3 values, or 6 for three pairs; N 8
        // gives 4, or 8 for four pairs.
        const int written = pairs ? 2 * (n / 2) : n / 2;
        for (int i = 0; i < 2 * n; ++i) {
            // Exact equality: the flag may change how much is written, but not a single bit of
            // what is written.
            EXPECT_EQ(halfP[i], i < written ? fullP[i] : inputP[i]) << "first array, index " << i;
            EXPECT_EQ(halfQ[i], usesQ && i < written ? fullQ[i] : sentinel)
                << "second, index " << i;
        }
    }
}

TEST(Laws, HalfSpectrumChangesOnlyTheFirstHalf) {
    // 12 and 7 cover the direct path, 7 also the odd size.
    for (int n : {8, 12, 256, 7}) {
        checkHalfSpectrum<double>(n);
        checkHalfSpectrum<float>(n);
    }
}

// A handle holds everything it needs: two handles transform at once in two
// threads and give exactly what each gives alone.
TEST(Threads, TwoHandlesAtOnce) {
    const int n = 1024;
    const auto x = roundTo<float>(randomSignal(n, 99, false));
    auto once = [&](ZuFFTHandle h, int in) {
        CallerArrays<float> a(x, in);
        // EXPECT and not ASSERT, because this lambda returns a value.
        EXPECT_EQ(ZuFFT(h, a.first.data(), a.second.data()), 1);
        return a.first;
    };
    // The sizes put the fast path in one thread (1024) and the direct path in the other (1000),
    // with different layouts and output forms.
    Handle a = makeHandle(2, n, 1, 0x0a, 0x82), b = makeHandle(2, 1000, -1, 0x06, 0x04);
    const auto wantA = once(a.get(), 0x0a);
    std::vector<float> wantB;
    {
        CallerArrays<float> c(std::vector<Complex>(x.begin(), x.begin() + 1000), 0x06);
        ASSERT_EQ(ZuFFT(b.get(), c.first.data(), nullptr), 1);
        wantB = c.first;
    }
    // Each flag is written by one thread only and read here after the joins, so neither needs to
    // be atomic.
    bool sameA = true, sameB = true;
    std::thread ta([&] {
        // The && stops further transforms after the first mismatch, so a failure ends the work
        // early and cannot be overwritten by a later match.
        for (int r = 0; r < 50; ++r) sameA = sameA && once(a.get(), 0x0a) == wantA;
    });
    std::thread tb([&] {
        for (int r = 0; r < 5; ++r) {
            CallerArrays<float> c(std::vector<Complex>(x.begin(), x.begin() + 1000), 0x06);
            ZuFFT(b.get(), c.first.data(), nullptr);
            sameB = sameB && c.first == wantB;
        }
    });
    ta.join();
    tb.join();
    EXPECT_TRUE(sameA);
    EXPECT_TRUE(sameB);
}

}  // namespace

}  // namespace orven::testing
