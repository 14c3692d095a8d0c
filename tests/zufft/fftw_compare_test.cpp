// Every size, precision, direction, input layout and output form against
// FFTW's double-precision transform of the same (seeded, random) input.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ZufftTestUtil.h"

namespace orven::testing {

namespace {

using namespace fft;

// Tolerances: largest error of a bin relative to the largest reference bin.
// The double path carries sums in double (error grows with log2 N for the
// fast transform, with the number of terms for the direct one); the single
// path computes in double and rounds each stored value to float.
constexpr double kTolDouble = 4e-14;
// Rounding to float alone costs up to about 6e-8 of a value, so this leaves a factor of roughly
// 16.
constexpr double kTolSingle = 1e-6;

// FFTW does not scale its result, so the forward direction is divided by N here to match the
// library's convention. Four ones give 4 in bin 0 from FFTW and 1 after the division; the backward
// direction stays unscaled.
std::vector<Complex> fftwReference(const std::vector<Complex>& x, int direction) {
    const int n = static_cast<int>(x.size());
    fftw_complex* in = fftw_alloc_complex(n);
    fftw_complex* out = fftw_alloc_complex(n);
    // FFTW_ESTIMATE plans without touching the arrays; the measuring planner modes overwrite them,
    // so the input is filled in only after planning.
    fftw_plan plan =
        fftw_plan_dft_1d(n, in, out, direction == 1 ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_ESTIMATE);
    for (int i = 0; i < n; ++i) {
        in[i][0] = x[i].real();
        in[i][1] = x[i].imag();
    }
    fftw_execute(plan);
    std::vector<Complex> r(n);
    for (int i = 0; i < n; ++i) {
        r[i] = Complex(out[i][0], out[i][1]);
        if (direction == 1) r[i] /= n;
    }
    // The plan and both arrays come from FFTW and must go back through its own release functions.
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    return r;
}

struct Layout {
    int flags;
    const char* name;
};
// CallerArrays reads the same flags: 0x02 marks complex input and 0x08 separate arrays. So 0x0a is
// split, 0x06 is complex without 0x08 and hence interleaved, and 0x01 is real.
constexpr Layout kInputs[] = {{0x01, "real"}, {0x0a, "split"}, {0x06, "interleaved"}};

// Tells readBack where a bin lies: the split forms use both arrays at k, the pair forms use the
// first array at 2k and 2k+1, and the rest use the first array at k.
enum class Form {
    ComplexSplit,
    ComplexPairs,
    Power,
    Magnitude,
    MagnitudeByBit0,
    MagPhaseSplit,
    MagPhasePairs
};
struct OutputCase {
    int flags;
    Form form;
    const char* name;
};
constexpr OutputCase kOutputs[] = {{0x82, Form::ComplexSplit, "complex split"},
                                   {0x42, Form::ComplexPairs, "complex pairs"},
                                   {0x04, Form::Power, "power"},
                                   {0x08, Form::Magnitude, "magnitude"},
                                   {0x11, Form::MagnitudeByBit0, "magnitude 0x01"},
                                   {0x10, Form::MagPhaseSplit, "mag/phase split"},
                                   {0x50, Form::MagPhasePairs, "mag/phase pairs"}};

// The output of one form, read back as complex values where it can be
// (magnitude and phase), else as (value, 0); ref is turned the same way.
template <class T>
void readBack(Form form, const std::vector<T>& p, const std::vector<T>& q, size_t bins,
              std::vector<Complex>& got, std::vector<Complex>& ref) {
    // got is sized here, but ref must already hold at least bins values.
    got.resize(bins);
    for (size_t k = 0; k < bins; ++k) {
        switch (form) {
            case Form::ComplexSplit: got[k] = Complex(p[k], q[k]); break;
            case Form::ComplexPairs: got[k] = Complex(p[2 * k], p[2 * k + 1]); break;
            case Form::Power:
                got[k] = p[k];
                // std::norm is the squared magnitude: a reference bin 3+4i becomes 25 here, and 5
                // in the magnitude forms.
                ref[k] = std::norm(ref[k]);
                break;
            case Form::Magnitude:
            case Form::MagnitudeByBit0:
                got[k] = p[k];
                ref[k] = std::abs(ref[k]);
                break;
            // Comparing as points in the plane avoids comparing angles, where pi and -pi differ
            // though they mean the same direction. The phase is taken in radians.
            case Form::MagPhaseSplit: got[k] = std::polar<double>(p[k], q[k]); break;
            case Form::MagPhasePairs: got[k] = std::polar<double>(p[2 * k], p[2 * k + 1]); break;
        }
    }
}

// Runs 84 transforms for one size and precision: 2 directions, 3 input layouts, 7 output forms,
// each in full and half length.
template <class T>
void checkAll(int n) {
    const int precision = sizeof(T) == sizeof(double) ? 1 : 2;
    const double tol = precision == 1 ? kTolDouble : kTolSingle;
    for (int direction : {1, -1}) {
        for (const Layout& in : kInputs) {
            // The seed is fixed by size and direction, so a failure repeats: n = 4 gives 1029
            // forward and 1027 backward. Real input needs zero imaginary parts, because the
            // library is not given them while the reference would use them.
            const auto x =
                roundTo<T>(randomSignal(n, 1000u + n * 7u + direction, in.flags == 0x01));
            const auto fftw = fftwReference(x, direction);
            for (const OutputCase& out : kOutputs) {
                for (int half : {0, 0x100}) {
                    SCOPED_TRACE(std::string(in.name) + " in, " + out.name + " out, direction " +
                                 std::to_string(direction) + (half ? ", half" : ""));
                    int error = -1;
                    Handle h = makeHandle(precision, n, direction, in.flags, out.flags | half, 0,
                                          nullptr, nullptr, &error);
                    ASSERT_TRUE(h);
                    ASSERT_EQ(error, 0);
                    // Filled again for every transform, since the output replaces the input in
                    // these arrays.
                    CallerArrays<T> a(x, in.flags);
                    ASSERT_EQ(ZuFFT(h.get(), a.first.data(), a.second.data()), 1);
                    // Integer division: half of 4097 is 2048 bins and half of 3 is 1. For n = 1 no
                    // bins remain, and the error is then 0.
                    const size_t bins = half ? n / 2 : n;
                    // A copy, because readBack changes ref for the power and magnitude forms while
                    // fftw serves all the outputs.
                    std::vector<Complex> ref(fftw.begin(), fftw.begin() + bins), got;
                    readBack(out.form, a.first, a.second, bins, got, ref);
                    if (out.form == Form::Power) {
                        // Squaring doubles a small relative error: (1 + e) squared is about 1 +
                        // 2e.
                        EXPECT_LE(relativeError(got, ref, bins), 2 * tol);
                    } else {
                        EXPECT_LE(relativeError(got, ref, bins), tol);
                    }
                }
            }
        }
    }
}

// The parameter is the transform length N.
class AgainstFftw : public ::testing::TestWithParam<int> {};

TEST_P(AgainstFftw, DoublePrecision) { checkAll<double>(GetParam()); }
TEST_P(AgainstFftw, SinglePrecision) { checkAll<float>(GetParam()); }

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, AgainstFftw,
                         ::testing::Values(1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096,
                                           8192, 16384, 32768, 65536));
// None of these is a power of two; 4097 is one more than 4096, and 3 is the smallest odd length
// above 1.
INSTANTIATE_TEST_SUITE_P(OtherSizes, AgainstFftw, ::testing::Values(3, 6, 100, 1000, 4097));

}  // namespace

}  // namespace orven::testing
