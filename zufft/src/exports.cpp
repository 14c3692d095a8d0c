// The six exported functions around the transform handle.
#include "handle.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "kernels.h"
#include "windows.h"

namespace {

using namespace zufft;

// The tables start at this offset of the handle's allocation.
constexpr size_t kHeaderBytes = (sizeof(ZuFFTHandleRec) + 63) / 64 * 64;

size_t valueBytes(int precision) { return precision == kDouble ? sizeof(double) : sizeof(float); }
size_t bufferBytesPerPoint(int precision) { return precision == kDouble ? 128 : 32; }

// bytes = a * b, false when it does not fit.
bool multiply(size_t a, size_t b, size_t* bytes) {
    // Dividing instead of multiplying finds the overflow before it happens, and the test of b
    // avoids a division by zero. On false *bytes is left as it was.
    if (b != 0 && a > SIZE_MAX / b) return false;
    *bytes = a * b;
    return true;
}

// Turns a size that did not fit into the same null as a failed malloc, so callers have one case to
// test.
void* allocate(bool sizeOk, size_t bytes) { return sizeOk ? std::malloc(bytes) : nullptr; }

// The first failing test decides the code: complex input without a layout reports
// kErrComplexLayout even if the output flags are wrong too.
int firstFlagError(int32_t in, int32_t out) {
    if (!(in & (kInReal | kInComplex))) return kErrInputKind;
    if ((in & kInComplex) && !(in & (kInInterleaved | kInSplit))) return kErrComplexLayout;
    if (!(out & (kOutComplex | kOutPower | kOutMagnitude | kOutMagPhase))) return kErrOutputForm;
    if ((out & kOutComplex) && !(out & (kOutPairs | kOutSplit))) return kErrComplexOutputLayout;
    return kOk;
}

bool validPrecision(int precision) { return precision == kDouble || precision == kSingle; }

// Frees just what it is passed and does not look inside the handle, so the caller names each
// buffer made so far and null for the rest. A caller's own window must not be passed.
ZuFFTHandle fail(int* error, int code, ZuFFTHandle handle, void* window, void* work) {
    if (error) *error = code;
    std::free(window);
    std::free(work);
    std::free(handle);
    return nullptr;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) ZuFFTHandle ZuFFTInit(int precision, int n, int direction,
                                                             int windowType, void* callerWindow,
                                                             int inputFlags, int outputFlags,
                                                             const double* windowParameter,
                                                             int /*unused*/, int* error) {
    if (!validPrecision(precision) || n < 1) return nullptr;
    if (error) *error = kOk;
    // n & (n - 1) clears the lowest set bit, so it is 0 only for a power of two: 8 & 7 is 0, 12 &
    // 11 is 8. This must come before the flags are checked, stored and used to size the tables.
    if ((n & (n - 1)) != 0) inputFlags |= kInDirect;
    if (const int code = firstFlagError(inputFlags, outputFlags); code != kOk) {
        if (error) *error = code;
        return nullptr;
    }

    const bool direct = inputFlags & kInDirect;
    size_t tableBytes = 0;
    // Header and tables share one allocation, released by one free. The limit on tableBytes keeps
    // the sum below from wrapping.
    const bool tablesFit =
        planBytes(n, direct, &tableBytes) && tableBytes <= SIZE_MAX - kHeaderBytes;
    void* memory = allocate(tablesFit, kHeaderBytes + tableBytes);
    if (!memory) return fail(error, kErrNoMemoryHandle, nullptr, nullptr, nullptr);
    // ZuFFTClose frees work and dft even when no step below has set them, so the new record must
    // start with them null.
    ZuFFTHandle h = new (memory) ZuFFTHandleRec{};
    h->n = n;
    h->direction = direction;
    h->windowType = windowType;
    h->inputFlags = inputFlags;
    h->outputFlags = outputFlags;
    h->precision = precision;
    buildPlan(&h->plan, static_cast<unsigned char*>(memory) + kHeaderBytes, n, direction, direct);

    const size_t unitBytes = valueBytes(precision);
    if (windowType == 1) {
        h->window = callerWindow;
    } else if (windowIsGenerated(windowType)) {
        size_t bytes = 0;
        const bool fits = multiply(static_cast<size_t>(n), unitBytes, &bytes);
        h->window = allocate(fits, bytes);
        const bool filled =
            h->window &&
            (precision == kDouble
                 ? fillWindow(static_cast<double*>(h->window), n, windowType, windowParameter)
                 : fillWindow(static_cast<float*>(h->window), n, windowType, windowParameter));
        // Covers both a failed allocation and a fillWindow that reports failure; either way the
        // error is kErrNoMemoryWindow.
        if (!filled) return fail(error, kErrNoMemoryWindow, h, h->window, nullptr);
    }
    // Null for a caller's window, so that the later failure paths cannot free it.
    void* ownWindow = windowIsGenerated(windowType) ? h->window : nullptr;

    // Work and DFT buffers, of the sizes ZuFFT.h states.
    size_t bufferBytes = 0;
    const bool bufferFits =
        multiply(static_cast<size_t>(n), bufferBytesPerPoint(precision), &bufferBytes);
    if (!inputInCallerArray(inputFlags)) {
        h->work = allocate(bufferFits, bufferBytes);
        if (!h->work) return fail(error, kErrNoMemoryWork, h, ownWindow, nullptr);
        h->input = h->work;
    }
    if (direct) {
        h->dft = allocate(bufferFits, bufferBytes);
        if (!h->dft) return fail(error, kErrNoMemoryDft, h, ownWindow, h->work);
        h->output = h->dft;
    } else {
        // The fast transform works in place, so its result is read from where the input lay.
        h->output = h->input;
    }
    return h;
}

__attribute__((visibility("default"))) int ZuFFT(ZuFFTHandle handle, void* first, void* second) {
    if (!handle || !validPrecision(handle->precision)) return 0;
    const bool done =
        handle->precision == kDouble
            ? transformDouble(*handle, static_cast<double*>(first), static_cast<double*>(second))
            : transformSingle(*handle, static_cast<float*>(first), static_cast<float*>(second));
    return done ? 1 : 0;
}

__attribute__((visibility("default"))) void ZuFFTClose(ZuFFTHandle handle) {
    if (!handle) return;
    // The same test as in ZuFFTInit tells whether the library made the window, so windowType must
    // not change during the handle's life.
    if (windowIsGenerated(handle->windowType)) std::free(handle->window);
    std::free(handle->work);
    std::free(handle->dft);
    // The record was built by placement new in malloc memory, so it is destroyed explicitly and
    // then freed, which releases the tables too.
    handle->~ZuFFTHandleRec();
    std::free(handle);
}

__attribute__((visibility("default"))) void* ZuFFTGetWindowPtr(ZuFFTHandle handle) {
    if (!handle || !validPrecision(handle->precision)) return nullptr;
    // For window type 1 this is the caller's own pointer, not a copy.
    return handle->window;
}

__attribute__((visibility("default"))) int ZuFFTGetSize(ZuFFTHandle handle) {
    return handle ? handle->n : 0;
}

__attribute__((visibility("default"))) void ZuFFTCopyWindowData(ZuFFTHandle handle,
                                                                void* destination) {
    if (!handle || !destination || !handle->window || !validPrecision(handle->precision)) return;
    std::memcpy(destination, handle->window,
                static_cast<size_t>(handle->n) * valueBytes(handle->precision));
}

}  // extern "C"
