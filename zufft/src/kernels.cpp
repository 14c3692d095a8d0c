#include "kernels.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace zufft {
namespace {

// The angle constants the transforms are defined with: the fast transform's
// twiddles use the shorter value, the direct transform's roots the longer.
constexpr long double kFastTwoPi = 6.28318530717959L;
constexpr long double kDirectTwoPi = 6.283185307179586L;

// Sums of the direct transform are carried in double for both precisions.
#include "vector_ops.h"

size_t log2Exact(size_t n) {
    size_t k = 0;
    while ((size_t{1} << k) < n) ++k;
    return k;
}

size_t reverseBits(size_t i, size_t bits) {
    size_t r = 0;
    for (size_t b = 0; b < bits; ++b, i >>= 1) r = (r << 1) | (i & 1);
    return r;
}

size_t swapCount(size_t n) {
    // Indexes that differ from their reversal come in pairs; the others are
    // the bit palindromes, 2^ceil(bits/2) of them.
    const size_t bits = log2Exact(n);
    return (n - (size_t{1} << ((bits + 1) / 2))) / 2;
}

// ---- direct transform --------------------------------------------------------

// Bins 0..bins-1 of the n-point transform of a into out, each bin k computed
// together with bin n-k (same cosines, opposite sines).
template <class T>
void directTransform(const T* a, T* out, size_t n, size_t bins, int direction, const double* roots,
                     double scale) {
    const size_t last = bins == n ? n / 2 : bins - 1;
    const bool forward = direction == 1;
    for (size_t k = 0; k <= last && bins > 0; ++k) {
        v2d c0 = {0, 0}, s0 = {0, 0}, c1 = {0, 0}, s1 = {0, 0};
        const size_t step = (2 * k) % n;
        size_t m0 = 0, m1 = k % n, i = 0;
        for (; i + 1 < n; i += 2) {
            const double* r0 = roots + 2 * m0;
            const double* r1 = roots + 2 * m1;
            const v2d x0 = load1(a + 2 * i), x1 = load1(a + 2 * i + 2);
            c0 += splat(r0[0]) * x0;
            s0 += splat(r0[1]) * x0;
            c1 += splat(r1[0]) * x1;
            s1 += splat(r1[1]) * x1;
            m0 += step;
            m0 -= m0 >= n ? n : 0;
            m1 += step;
            m1 -= m1 >= n ? n : 0;
        }
        if (i < n) {
            const double* r0 = roots + 2 * m0;
            const v2d x0 = load1(a + 2 * i);
            c0 += splat(r0[0]) * x0;
            s0 += splat(r0[1]) * x0;
        }
        const v2d c = c0 + c1;  // (sum cos re, sum cos im)
        const v2d s = s0 + s1;  // (sum sin re, sum sin im)
        const v2d minus = {c[0] + s[1], c[1] - s[0]};  // sum x e^(-i...)
        const v2d plus = {c[0] - s[1], c[1] + s[0]};  // sum x e^(+i...)
        store1(out + 2 * k, (forward ? minus : plus) * splat(scale));
        if (k != 0 && n - k != k)
            store1(out + 2 * (n - k), (forward ? plus : minus) * splat(scale));
    }
}

// ---- packing, scaling, output ------------------------------------------------

template <class T>
void pack(T* a, const T* p, const T* q, const T* w, size_t n, int32_t in) {
    if (!(in & kInComplex)) {
        for (size_t k = 0; k < n; ++k) {
            a[2 * k] = w ? w[k] * p[k] : p[k];
            a[2 * k + 1] = 0;
        }
    } else if (in & kInSplit) {
        for (size_t k = 0; k < n; ++k) {
            a[2 * k] = w ? w[k] * p[k] : p[k];
            a[2 * k + 1] = w ? w[k] * q[k] : q[k];
        }
    } else if (w) {  // the caller's interleaved array, windowed in place
        for (size_t k = 0; k < n; ++k) {
            a[2 * k] *= w[k];
            a[2 * k + 1] *= w[k];
        }
    }
}

template <class T>
void scaleInPlace(T* a, size_t count, double scale) {
    for (size_t i = 0; i < count; ++i) a[i] = static_cast<T>(a[i] * scale);
}

template <class T>
T magnitude(double re, double im) {
    const double power = re * re + im * im;
    if (power >= 2.2250738585072014e-308 && power <= 1.7976931348623157e308)
        return static_cast<T>(std::sqrt(power));
    return static_cast<T>(std::hypot(re, im));  // beyond the range of the square
}

// Bins 0..bins-1 of o, times scale, into the caller's arrays in the output
// form. Each bin is read before anything is written at or below its index,
// so p may be o itself.
template <class T>
void convert(const T* o, size_t bins, T* p, T* q, int32_t out, double scale) {
    if (out & kOutComplex) {
        if (out & kOutSplit) {
            for (size_t k = 0; k < bins; ++k) {
                const double re = o[2 * k] * scale, im = o[2 * k + 1] * scale;
                p[k] = static_cast<T>(re);
                q[k] = static_cast<T>(im);
            }
        } else if (p != o) {
            for (size_t i = 0; i < 2 * bins; ++i) p[i] = static_cast<T>(o[i] * scale);
        }
    } else if (out & kOutPower) {
        for (size_t k = 0; k < bins; ++k) {
            const double re = o[2 * k] * scale, im = o[2 * k + 1] * scale;
            p[k] = static_cast<T>(re * re + im * im);
        }
    } else if (out & (kOutMagnitude | kOutMagnitudeToo)) {
        for (size_t k = 0; k < bins; ++k)
            p[k] = magnitude<T>(o[2 * k] * scale, o[2 * k + 1] * scale);
    } else if (out & kOutMagPhase) {
        const bool pairs = out & kOutPairs;
        for (size_t k = 0; k < bins; ++k) {
            const double re = o[2 * k] * scale, im = o[2 * k + 1] * scale;
            const T mag = magnitude<T>(re, im);
            const T phase = static_cast<T>(std::atan2(im, re));
            if (pairs) {
                p[2 * k] = mag;
                p[2 * k + 1] = phase;
            } else {
                p[k] = mag;
                q[k] = phase;
            }
        }
    }
}

bool needsSecondArray(int32_t in, int32_t out) {
    if ((in & kInComplex) && (in & kInSplit)) return true;
    if (out & kOutComplex) return out & kOutSplit;
    if (out & (kOutPower | kOutMagnitude | kOutMagnitudeToo)) return false;
    return (out & kOutMagPhase) && !(out & kOutPairs);
}

template <class T>
double scaleFactor(size_t n) {
    return static_cast<T>(1.0 / static_cast<double>(n));
}

template <class T>
bool transform(const ZuFFTHandleRec& h, T* p, T* q) {
    const int32_t in = h.inputFlags, out = h.outputFlags;
    if (!p || (!q && needsSecondArray(in, out))) return false;
    const size_t n = static_cast<size_t>(h.n);
    T* a = inputInCallerArray(in) ? p : static_cast<T*>(h.work);
    T* o = h.dft ? static_cast<T*>(h.dft) : a;
    pack(a, p, q, static_cast<const T*>(h.window), n, in);

    const size_t bins = (out & kOutHalf) ? n / 2 : n;
    const double factor = h.direction == 1 ? scaleFactor<T>(n) : 1.0;
    double outScale = 1.0;
    if (in & kInDirect) {
        directTransform(a, o, n, bins, h.direction, h.plan.roots, factor);
    } else {
        if (h.plan.wide)
            fastTransform(Avx2Isa{}, a, h.plan, n);
        else
            fastTransform(GenericIsa{}, a, h.plan, n);
        // The caller's own array holds all N scaled bins afterwards; a work
        // buffer's bins are scaled as they are read out.
        if (a == p)
            scaleInPlace(a, 2 * n, factor);
        else
            outScale = factor;
    }
    convert(o, bins, p, q, out, outScale);
    return true;
}

}  // namespace

bool planBytes(int n, bool direct, size_t* bytes) {
    const size_t un = static_cast<size_t>(n);
    if (direct) {
        if (un > SIZE_MAX / (2 * sizeof(double))) return false;
        *bytes = 2 * sizeof(double) * un;
        return true;
    }
    if (un > SIZE_MAX / (4 * sizeof(double))) return false;
    *bytes = 2 * sizeof(double) * (un - 1) + 2 * sizeof(uint32_t) * swapCount(un);
    return true;
}

void buildPlan(Plan* plan, void* memory, int n, int direction, bool direct) {
    const size_t un = static_cast<size_t>(n);
    double* table = static_cast<double*>(memory);
    if (direct) {
        for (size_t m = 0; m < un; ++m) {
            const long double angle = kDirectTwoPi * static_cast<long double>(m) / un;
            table[2 * m] = static_cast<double>(std::cos(angle));
            table[2 * m + 1] = static_cast<double>(std::sin(angle));
        }
        plan->roots = table;
        return;
    }
    // Stage of half length h: twiddle k is e^(i k theta), theta = -direction
    // 2pi / 2h, the value the butterfly recurrence advances to, computed
    // directly for the last stage; twiddle k of an earlier stage is twiddle
    // k (n/2h) of the last.
    if (un >= 2) {
        const size_t last = un / 2;
        double* lastStage = table + 2 * (last - 1);
        const long double theta = -static_cast<long double>(direction) * (kFastTwoPi / un);
        for (size_t k = 0; k < last; ++k) {
            const long double angle = theta * static_cast<long double>(k);
            lastStage[2 * k] = static_cast<double>(std::cos(angle));
            lastStage[2 * k + 1] = static_cast<double>(std::sin(angle));
        }
        for (size_t h = 1; h < last; h *= 2) {
            const size_t stride = last / h;
            for (size_t k = 0; k < h; ++k) {
                table[2 * (h - 1 + k)] = lastStage[2 * k * stride];
                table[2 * (h - 1 + k) + 1] = lastStage[2 * k * stride + 1];
            }
        }
    }
    uint32_t* swaps = reinterpret_cast<uint32_t*>(table + 2 * (un - 1));
    const size_t bits = log2Exact(un);
    size_t count = 0;
    for (size_t i = 0; i < un; ++i) {
        const size_t r = reverseBits(i, bits);
        if (r > i) {
            swaps[2 * count] = static_cast<uint32_t>(i);
            swaps[2 * count + 1] = static_cast<uint32_t>(r);
            ++count;
        }
    }
    plan->log2n = static_cast<int>(bits);
    plan->wide = processorHasAvx2();
    plan->twiddles = table;
    plan->swaps = swaps;
    plan->swapCount = count;
}

bool processorHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

bool transformDouble(const ZuFFTHandleRec& h, double* first, double* second) {
    return transform(h, first, second);
}
bool transformSingle(const ZuFFTHandleRec& h, float* first, float* second) {
    return transform(h, first, second);
}

}  // namespace zufft
