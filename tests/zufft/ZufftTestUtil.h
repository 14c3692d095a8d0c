// Helpers of the transform tests: owned handles, seeded input, a plain
// long double DFT, and the caller's arrays for each input layout.
#ifndef ZUFFT_TEST_UTIL_H
#define ZUFFT_TEST_UTIL_H

#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "ZuFFT.h"

namespace orven::testing::fft {

struct HandleCloser {
    void operator()(ZuFFTHandleRec* h) const { ZuFFTClose(h); }
};
using Handle = std::unique_ptr<ZuFFTHandleRec, HandleCloser>;

inline Handle makeHandle(int precision, int n, int direction, int inFlags, int outFlags,
                         int windowType = 0, void* callerWindow = nullptr,
                         const double* parameter = nullptr, int* error = nullptr) {
    return Handle(ZuFFTInit(precision, n, direction, windowType, callerWindow, inFlags, outFlags,
                            parameter, 0, error));
}

using Complex = std::complex<double>;

inline std::vector<Complex> randomSignal(size_t n, uint32_t seed, bool real) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<Complex> x(n);
    for (auto& v : x) {
        const double re = dist(gen);
        v = Complex(re, real ? 0.0 : dist(gen));
    }
    return x;
}

// Rounds every value to T, so that the reference sees exactly the input the
// library gets.
template <class T>
std::vector<Complex> roundTo(const std::vector<Complex>& x) {
    std::vector<Complex> r(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        r[i] = Complex(static_cast<T>(x[i].real()), static_cast<T>(x[i].imag()));
    return r;
}

// The definition: direction 1 scaled by 1/N with e^(-i...), else e^(+i...).
inline std::vector<Complex> slowDft(const std::vector<Complex>& x, int direction) {
    const size_t n = x.size();
    std::vector<Complex> out(n);
    const long double pi2 = 6.283185307179586476925286766559L;
    for (size_t k = 0; k < n; ++k) {
        long double re = 0, im = 0;
        for (size_t j = 0; j < n; ++j) {
            const long double a = pi2 * static_cast<long double>((j * k) % n) / n;
            const long double c = std::cos(a), s = direction == 1 ? -std::sin(a) : std::sin(a);
            re += c * x[j].real() - s * x[j].imag();
            im += c * x[j].imag() + s * x[j].real();
        }
        if (direction == 1) {
            re /= n;
            im /= n;
        }
        out[k] = Complex(static_cast<double>(re), static_cast<double>(im));
    }
    return out;
}

// The caller's arrays for one input layout (first, second), filled from x.
template <class T>
struct CallerArrays {
    std::vector<T> first, second;

    CallerArrays(const std::vector<Complex>& x, int inFlags) {
        const size_t n = x.size();
        const bool complexIn = inFlags & 0x02;
        const bool split = inFlags & 0x08;
        if (complexIn && !split) {
            first.resize(2 * n);
            for (size_t i = 0; i < n; ++i) {
                first[2 * i] = static_cast<T>(x[i].real());
                first[2 * i + 1] = static_cast<T>(x[i].imag());
            }
            second.assign(2 * n, T(0));
        } else {
            first.resize(2 * n);
            second.resize(2 * n);
            for (size_t i = 0; i < n; ++i) {
                first[i] = static_cast<T>(x[i].real());
                second[i] = static_cast<T>(complexIn ? x[i].imag() : 0.0);
            }
            for (size_t i = n; i < 2 * n; ++i) first[i] = second[i] = T(0);
        }
    }
};

// Reads bins 0..bins-1 of a complex output form back as complex values.
template <class T>
std::vector<Complex> complexResult(const std::vector<T>& first, const std::vector<T>& second,
                                   size_t bins, bool split) {
    std::vector<Complex> out(bins);
    for (size_t k = 0; k < bins; ++k)
        out[k] = split ? Complex(first[k], second[k]) : Complex(first[2 * k], first[2 * k + 1]);
    return out;
}

inline double maxAbs(const std::vector<Complex>& x) {
    double m = 0;
    for (auto& v : x) m = std::max(m, std::abs(v));
    return m;
}

// Largest |a - b| over the first count values, relative to the largest |b|
// (at least 1e-300).
inline double relativeError(const std::vector<Complex>& a, const std::vector<Complex>& b,
                            size_t count) {
    double err = 0, scale = 1e-300;
    for (size_t k = 0; k < count; ++k) {
        err = std::max(err, std::abs(a[k] - b[k]));
        scale = std::max(scale, std::abs(b[k]));
    }
    return err / scale;
}

}  // namespace orven::testing::fft

#endif
