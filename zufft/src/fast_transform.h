// The in-place radix-2 transform, included by one source per instruction set
// (each defines ZUFFT_ISA to its own namespace name, so that nothing compiled
// for one set is shared with another).
#ifndef ZUFFT_ISA
#error "define ZUFFT_ISA before including fast_transform.h"
#endif

namespace zufft {
namespace ZUFFT_ISA {

// Butterflies are carried in double for both precisions.
#include "vector_ops.h"

// Cache blocking: stages whose blocks fit in this many complex values run
// chunk by chunk while the chunk is in the L1 cache.
constexpr size_t kChunk = 2048;

template <class T>
void bitReverse(T* x, const Plan& plan) {
    const uint32_t* s = plan.swaps;
    for (size_t e = 0; e < plan.swapCount; ++e) {
        T* a = x + 2 * size_t{s[2 * e]};
        T* b = x + 2 * size_t{s[2 * e + 1]};
        const T a0 = a[0], a1 = a[1];
        a[0] = b[0];
        a[1] = b[1];
        b[0] = a0;
        b[1] = a1;
    }
}

// The first stage alone (its only twiddle is 1).
template <class T>
void firstStage(T* x, size_t begin, size_t end) {
    for (size_t b = begin; b < end; b += 2) {
        const v2d a0 = load1(x + 2 * b), a1 = load1(x + 2 * b + 2);
        store1(x + 2 * b, a0 + a1);
        store1(x + 2 * b + 2, a0 - a1);
    }
}

// The first two stages together (twiddles 1, 1 and that of index 1 of the
// second stage).
template <class T>
void firstTwoStages(T* x, size_t begin, size_t end, const double* tw) {
    const double* w = tw + 2 * (1 + 1);
    for (size_t b = begin; b < end; b += 4) {
        T* p = x + 2 * b;
        const v2d a0 = load1(p), a1 = load1(p + 2), a2 = load1(p + 4), a3 = load1(p + 6);
        const v2d b0 = a0 + a1, b1 = a0 - a1, b2 = a2 + a3, b3 = a2 - a3;
        const v2d t = cmul1(w, b3);
        store1(p, b0 + b2);
        store1(p + 4, b0 - b2);
        store1(p + 2, b1 + t);
        store1(p + 6, b1 - t);
    }
}

// Stages of half length h and 2h (h >= 2) in one sweep: the same
// butterflies as two separate sweeps, without storing the values in between;
// two neighbouring butterflies at a time.
template <class T>
void twoStages(T* x, size_t begin, size_t end, size_t h, const double* tw) {
    const double* w1 = tw + 2 * (h - 1);
    const double* w2 = tw + 2 * (2 * h - 1);
    for (size_t b = begin; b < end; b += 4 * h) {
        T* x0 = x + 2 * b;
        T* x1 = x0 + 2 * h;
        T* x2 = x1 + 2 * h;
        T* x3 = x2 + 2 * h;
        for (size_t k = 0; k < h; k += 2) {
            const size_t o = 2 * k;
            const v4d a0 = load2(x0 + o), a1 = load2(x1 + o), a2 = load2(x2 + o),
                      a3 = load2(x3 + o);
            v4d t = cmul2(w1 + o, a1);
            const v4d b0 = a0 + t, b1 = a0 - t;
            t = cmul2(w1 + o, a3);
            const v4d b2 = a2 + t, b3 = a2 - t;
            t = cmul2(w2 + o, b2);
            store2(x0 + o, b0 + t);
            store2(x2 + o, b0 - t);
            t = cmul2(w2 + o + 2 * h, b3);
            store2(x1 + o, b1 + t);
            store2(x3 + o, b1 - t);
        }
    }
}

template <class T>
void fastTransform(T* x, const Plan& plan, size_t n) {
    bitReverse(x, plan);
    if (n < 2) return;
    const double* tw = plan.twiddles;
    const size_t chunk = n < kChunk ? n : kChunk;
    const size_t firstH = (plan.log2n & 1) ? 2 : 4;
    size_t h = firstH;
    for (size_t c = 0; c < n; c += chunk) {
        if (plan.log2n & 1)
            firstStage(x, c, c + chunk);
        else
            firstTwoStages(x, c, c + chunk, tw);
        for (h = firstH; 4 * h <= chunk; h *= 4) twoStages(x, c, c + chunk, h, tw);
    }
    for (; 4 * h <= n; h *= 4) twoStages(x, 0, n, h, tw);
}

}  // namespace ZUFFT_ISA

void fastTransform(ZUFFT_ISA_TAG, double* x, const Plan& plan, size_t n) {
    ZUFFT_ISA::fastTransform(x, plan, n);
}
void fastTransform(ZUFFT_ISA_TAG, float* x, const Plan& plan, size_t n) {
    ZUFFT_ISA::fastTransform(x, plan, n);
}

}  // namespace zufft
