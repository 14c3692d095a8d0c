// Small vector helpers of the transforms: complex values of either precision
// held as doubles (a float array is widened on load and rounded on store).
// Included inside a namespace of each user: the fast transform's builds for
// different instruction sets must not share a single inline function.
// Needs <cstdint> and <cstring>.

// The four-wide vectors stay inside these inline helpers and the functions
// of the including file; none crosses an ABI boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

typedef double v2d __attribute__((vector_size(16)));
typedef int64_t v2i __attribute__((vector_size(16)));
typedef double v4d __attribute__((vector_size(32)));
typedef int64_t v4i __attribute__((vector_size(32)));
typedef float v2f __attribute__((vector_size(8)));
typedef float v4f __attribute__((vector_size(16)));

inline v2d load1(const double* p) {
    v2d v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline v2d load1(const float* p) {
    v2f v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, v2d);
}
inline void store1(double* p, v2d v) { std::memcpy(p, &v, sizeof v); }
inline void store1(float* p, v2d v) {
    const v2f f = __builtin_convertvector(v, v2f);
    std::memcpy(p, &f, sizeof f);
}

// Two complex values at once.
inline v4d load2(const double* p) {
    v4d v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline v4d load2(const float* p) {
    v4f v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, v4d);
}
inline void store2(double* p, v4d v) { std::memcpy(p, &v, sizeof v); }
inline void store2(float* p, v4d v) {
    const v4f f = __builtin_convertvector(v, v4f);
    std::memcpy(p, &f, sizeof f);
}

// w * x for w = (cos, sin): (wr xr - wi xi, wr xi + wi xr).
inline v2d cmul1(const double* w, v2d x) {
    const v2d swapped = __builtin_shuffle(x, v2i{1, 0});
    return v2d{w[0], w[0]} * x + v2d{-w[1], w[1]} * swapped;
}
inline v4d cmul2(const double* w, v4d x) {
    const v4d wv = load2(w);
    const v4d wr = __builtin_shuffle(wv, v4i{0, 0, 2, 2});
    const v4d wi = __builtin_shuffle(wv, v4i{1, 1, 3, 3}) * v4d{-1, 1, -1, 1};
    const v4d swapped = __builtin_shuffle(x, v4i{1, 0, 3, 2});
    return wr * x + wi * swapped;
}

inline v2d splat(double x) { return v2d{x, x}; }
