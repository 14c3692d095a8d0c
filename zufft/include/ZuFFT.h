/* ZUFFT: windowed discrete Fourier transforms of N points in double or
 * single precision.
 *
 * A caller describes one transform with ZuFFTInit and gets a handle; every
 * ZuFFT call then windows the caller's input, transforms it and writes the
 * result in the chosen output form into the caller's arrays. The library keeps
 * no global state, starts no thread and takes no lock: different handles may
 * be used from different threads at once, one handle serves one call at a
 * time.
 *
 * Precision: 1 double (arrays of double), 2 single (arrays of float).
 *
 * Direction 1:  X[k] = (1/N) sum x[n] e^(-2 pi i n k / N)
 * Direction -1: X[k] =       sum x[n] e^(+2 pi i n k / N)
 *
 * Input flags:
 *   0x01 real input, N values in the first array
 *   0x02 complex input, with 0x04 or 0x08
 *   0x04 complex interleaved: 2N values (re, im, ...) in the first array,
 *        transformed in that array
 *   0x08 complex split: N real parts in the first array, N imaginary parts
 *        in the second (split wins over interleaved)
 *   0x10 direct transform bin by bin; set by ZuFFTInit itself when N is not
 *        a power of two
 *
 * Output flags (the first that applies wins, in this order):
 *   0x02 complex result, with 0x80 (split: real parts into the first array,
 *        imaginary parts into the second) or 0x40 (interleaved pairs)
 *   0x04 power re^2 + im^2 into the first array
 *   0x08 magnitude into the first array (0x01 counts as magnitude too)
 *   0x10 magnitude and phase: into the two arrays, or as pairs with 0x40
 *   0x100 (with any of the above) only the first N/2 bins are written
 *
 * Window types: 0 or negative none; 1 the caller's window (N values of the
 * handle's precision, read at every transform); 2 Bartlett, 3 Welch,
 * 4 Parzen, 5 Hann, 6 Hamming, 7 Blackman, 8 Lanczos, 9 Gaussian (parameter
 * a >= 2.0, default 2.5), 10 Kaiser-Bessel (parameter b, default 9.0),
 * 11 Bohman, 12 Blackman-Nuttall, 13 Tukey (parameter r, default 0.4),
 * 14 Blackman-Harris, 15 Dolph-Chebyshev with end values 1 (parameter: side
 * lobe level in dB, default 72.0), 16 and above all zeros.
 *
 * Error codes of ZuFFTInit: 0 success; 1 input flags without 0x01 and 0x02;
 * 2 complex input without 0x04 and 0x08; 3 output flags without 0x02, 0x04,
 * 0x08 and 0x10; 4 complex output without 0x40 and 0x80; 5 no memory for the
 * handle; 6 no memory for the window; 7 no memory for the work buffer; 8 no
 * memory for the DFT buffer. A precision other than 1 or 2, or N below 1,
 * gives a null handle and stores no error code.
 *
 * Memory: ZuFFTInit makes, in this order, the handle (with its tables), a
 * generated window (types 2 and above: N values of the handle's precision;
 * type 15 takes scratch memory while it is computed, freed at once), a work
 * buffer unless the input is complex interleaved (that input is
 * transformed in the caller's array), and a DFT buffer for the direct
 * transform. The work and DFT buffers take 128 bytes a point in double
 * precision, 32 in single: the work buffer holds the windowed input as N
 * complex pairs, transformed there by the fast transform, and the DFT
 * buffer the direct transform's bins, pairs too; each uses its first 2N
 * values only. ZuFFT itself allocates nothing.
 */
#ifndef ZUFFT_H
#define ZUFFT_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZuFFTHandleRec* ZuFFTHandle;

/* Transforms the caller's arrays (of the handle's precision) as the handle
 * says. Returns 1 after a transform; 0 for a null handle, or a null array
 * where the handle's layout needs one (nothing is touched then). */
int ZuFFT(ZuFFTHandle handle, void* first, void* second);

/* Makes a handle, or returns null. windowParameter (may be null) is read by
 * window types 9, 10, 13 and 15; unused is not read; error (may be null)
 * receives the error code. */
ZuFFTHandle ZuFFTInit(int precision, int n, int direction, int windowType, void* callerWindow,
                      int inputFlags, int outputFlags, const double* windowParameter, int unused,
                      int* error);

/* Frees the handle and every buffer the library made (never the caller's
 * window). A null handle is ignored. */
void ZuFFTClose(ZuFFTHandle handle);

/* The handle's window array (N values of its precision), or null. */
void* ZuFFTGetWindowPtr(ZuFFTHandle handle);

/* N, or 0 for a null handle. */
int ZuFFTGetSize(ZuFFTHandle handle);

/* Copies the N window values into destination; does nothing when the
 * handle, the destination or the window is null. */
void ZuFFTCopyWindowData(ZuFFTHandle handle, void* destination);

#ifdef __cplusplus
}
#endif

#endif
