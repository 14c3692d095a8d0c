// Analysis windows, computed once when a handle is made.
#ifndef ZUFFT_WINDOWS_H
#define ZUFFT_WINDOWS_H

namespace zufft {

// True when the window type needs an array made by the library.
inline bool windowIsGenerated(int type) { return type >= 2; }

// Fills w[0..n-1] with the window of the given type (2 and above); parameter
// may be null for the type's default. Arithmetic is carried in long double
// and each value rounded once when stored. False only when the scratch
// memory of the Dolph-Chebyshev window cannot be had.
bool fillWindow(double* w, int n, int type, const double* parameter);
bool fillWindow(float* w, int n, int type, const double* parameter);

}  // namespace zufft

#endif
