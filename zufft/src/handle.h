// The transform handle and its flag bits, shared by the library's sources
// (and by tests that look inside a handle).
#ifndef ZUFFT_HANDLE_H
#define ZUFFT_HANDLE_H

#include <cstddef>
#include <cstdint>

#include "ZuFFT.h"

namespace zufft {

enum Precision : int32_t { kDouble = 1, kSingle = 2 };

enum InputFlags : int32_t {
    kInReal = 0x01,
    kInComplex = 0x02,
    kInInterleaved = 0x04,
    kInSplit = 0x08,
    kInDirect = 0x10,
};

enum OutputFlags : int32_t {
    kOutMagnitudeToo = 0x01,
    kOutComplex = 0x02,
    kOutPower = 0x04,
    kOutMagnitude = 0x08,
    kOutMagPhase = 0x10,
    kOutPairs = 0x40,
    kOutSplit = 0x80,
    kOutHalf = 0x100,
};

enum ErrorCode : int {
    kOk = 0,
    kErrInputKind = 1,
    kErrComplexLayout = 2,
    kErrOutputForm = 3,
    kErrComplexOutputLayout = 4,
    kErrNoMemoryHandle = 5,
    kErrNoMemoryWindow = 6,
    kErrNoMemoryWork = 7,
    kErrNoMemoryDft = 8,
};

// Complex interleaved input is transformed in the caller's array; any other
// input is packed into the work buffer.
inline bool inputInCallerArray(int32_t inFlags) {
    return (inFlags & kInComplex) && !(inFlags & kInSplit);
}

// Tables computed once by ZuFFTInit, in the same allocation as the handle.
struct Plan {
    int log2n = 0;  // for the fast transform
    const double* twiddles = nullptr;  // per stage of half length h: h pairs
        // (cos, sin) from index 2(h-1)
    const uint32_t* swaps = nullptr;  // bit-reversal exchanges, pairs of indexes
    size_t swapCount = 0;
    bool wide = false;  // the AVX2 and FMA transform
    const double* roots = nullptr;  // direct transform: N pairs (cos, sin)
        // of 2 pi m / N
};

}  // namespace zufft

struct ZuFFTHandleRec {
    int32_t n;
    int32_t direction;
    void* window;  // N values of the handle's precision, or null
    void* input;  // the array transformed: the work buffer, or null for the caller's array
    void* output;  // the array the bins are read from: the DFT buffer, or the input array
    void* work;  // the work buffer (ZuFFT.h says what it holds), or null
    void* dft;  // the DFT buffer (ZuFFT.h), or null
    int32_t windowType;
    int32_t inputFlags;
    int32_t outputFlags;
    int32_t precision;
    zufft::Plan plan;
};

#endif
