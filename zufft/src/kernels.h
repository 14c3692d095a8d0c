// Transform tables and the per-call work of ZuFFT: packing with the window,
// the fast or the direct transform, scaling and output conversion.
#ifndef ZUFFT_KERNELS_H
#define ZUFFT_KERNELS_H

#include <cstddef>

#include "handle.h"

namespace zufft {

// Bytes of the tables a handle of n points needs (direct: the direct
// transform's roots; otherwise twiddles and bit-reversal exchanges). False
// when the size does not fit a size_t.
bool planBytes(int n, bool direct, size_t* bytes);

// Fills the tables in memory (planBytes long, aligned for double) and points
// plan at them.
void buildPlan(Plan* plan, void* memory, int n, int direction, bool direct);

// The in-place radix-2 transform, for any processor and for one with AVX2
// and FMA (Plan::wide says which a handle uses).
struct GenericIsa {};
struct Avx2Isa {};
void fastTransform(GenericIsa, double* x, const Plan& plan, size_t n);
void fastTransform(GenericIsa, float* x, const Plan& plan, size_t n);
void fastTransform(Avx2Isa, double* x, const Plan& plan, size_t n);
void fastTransform(Avx2Isa, float* x, const Plan& plan, size_t n);

// True when this processor runs the AVX2 and FMA transform.
bool processorHasAvx2();

// One transform with the caller's arrays; false (nothing touched) when an
// array the handle's layout needs is null.
bool transformDouble(const ZuFFTHandleRec& h, double* first, double* second);
bool transformSingle(const ZuFFTHandleRec& h, float* first, float* second);

}  // namespace zufft

#endif
