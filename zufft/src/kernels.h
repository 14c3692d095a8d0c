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

// One transform with the caller's arrays; false (nothing touched) when an
// array the handle's layout needs is null.
bool transformDouble(const ZuFFTHandleRec& h, double* first, double* second);
bool transformSingle(const ZuFFTHandleRec& h, float* first, float* second);

}  // namespace zufft

#endif
