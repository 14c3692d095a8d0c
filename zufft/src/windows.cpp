#include "windows.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace zufft {
namespace {

using Real = long double;

// The constants the window formulas are defined with.
constexpr Real kTwoPi = 6.283185307179586L;
constexpr Real kPi = 3.141592653589793L;
constexpr Real kInvPi = 0.3183098861837907L;
constexpr Real kLog2e = 1.44269504088896340735992468100189214L;
// The Dolph-Chebyshev window (no formula constant of its own) uses pi to
// full precision, so that its angles agree across periods.
constexpr Real kFullPi = 3.14159265358979323846264338327950288L;

Real expOf(Real x) { return std::exp2(x * kLog2e); }

// I0(x) = exp(scale) * factor, kept apart so that the Kaiser-Bessel ratio
// never overflows however large its arguments are.
struct BesselI0 {
    Real scale;
    Real factor;
};

BesselI0 besselI0(Real x) {
    const Real ax = std::fabs(x);
    if (ax < 3.75L) {
        Real t = ax * 0.26666666666666666L;
        t *= t;
        const Real p =
            1.0L +
            t * (3.5156229L +
                 t * (3.0899424L +
                      t * (1.2067492L + t * (0.2659732L + t * (0.0360768L + t * 0.0045813L)))));
        return {0.0L, p};
    }
    const Real t = 3.75L / ax;
    const Real p =
        0.39894228L +
        t * (0.01328592L +
             t * (0.00225319L +
                  t * (-0.00157565L +
                       t * (0.00916281L +
                            t * (-0.02057706L +
                                 t * (0.02635537L + t * (-0.01647633L + t * 0.00392377L)))))));
    return {ax, p / std::sqrt(ax)};
}

// Chebyshev polynomial T_m(x).
// Chebyshev polynomial T_m(x) by its three-term recurrence, which keeps
// its accuracy on both sides of |x| = 1.
Real chebyshevT(int64_t m, Real x) {
    if (m == 0) return 1.0L;
    Real previous = 1.0L, current = x;
    for (int64_t i = 1; i < m; ++i) {
        const Real next = 2.0L * x * current - previous;
        previous = current;
        current = next;
    }
    return current;
}

// Dolph-Chebyshev window for a side-lobe level of attenuationDb, from the
// inverse transform of its sampled spectrum, scaled so that both end values
// are 1. Returns false when its scratch memory cannot be had.
bool dolphChebyshev(Real* out, int n, Real attenuationDb) {
    const int64_t N = n;
    const int64_t half = (N - 1) / 2;  // spectrum samples 1..half pair with N-k
    Real* scratch =
        static_cast<Real*>(std::malloc(sizeof(Real) * static_cast<size_t>(2 * N + half + 1)));
    if (!scratch) return false;
    Real* cosTable = scratch;  // cos(pi j / N), j = 0 .. 2N-1
    Real* spectrum = scratch + 2 * N;
    for (int64_t j = 0; j < 2 * N; ++j) cosTable[j] = std::cos(kFullPi * static_cast<Real>(j) / N);

    if (attenuationDb < 0) attenuationDb = 0;
    const Real r = std::pow(10.0L, attenuationDb * 0.05L);
    const Real y = std::log(r + std::sqrt(r * r - 1.0L)) / static_cast<Real>(N - 1);
    const Real x0 = 0.5L * (expOf(y) + expOf(-y));
    for (int64_t k = 0; k <= half; ++k) spectrum[k] = chebyshevT(N - 1, x0 * cosTable[k]);

    // w[n] is proportional to W0 + 2 sum_k W_k cos(pi k (2n - N + 1) / N);
    // the term of k = N/2 (even N) is T_{N-1}(0) = 0.
    for (int64_t i = 0; i <= (N - 1) / 2; ++i) {
        const int64_t step = std::llabs(2 * i - N + 1) % (2 * N);
        Real sum = 0;
        int64_t j = 0;
        for (int64_t k = 1; k <= half; ++k) {
            j += step;
            if (j >= 2 * N) j -= 2 * N;
            sum += spectrum[k] * cosTable[j];
        }
        out[i] = spectrum[0] + 2.0L * sum;
    }
    const Real end = out[0];
    for (int64_t i = 0; i <= (N - 1) / 2; ++i) {
        out[i] /= end;
        out[N - 1 - i] = out[i];
    }
    std::free(scratch);
    return true;
}

Real tukey(int n, Real r, Real c) {
    if (!(r > 0)) return 1.0L;  // no taper at all
    const Real rc = r * c;
    const Real i = n;
    if (i <= rc) return 0.5L * (1.0L - std::cos(kPi * i / rc));
    if (i < (2.0L - r) * c) return 1.0L;
    return 0.5L * (1.0L + std::cos(kPi * (i - (2.0L - r) * c) / rc));
}

// Window value at index i for the types that have a closed form.
Real closedForm(int type, int i, int n, Real param) {
    const Real L = n - 1;
    const Real c = L / 2;
    const Real d = i - c;
    const Real ratio = std::fabs(static_cast<Real>(2 * static_cast<int64_t>(i) - (n - 1))) / L;
    const Real h = kTwoPi * i / L;
    switch (type) {
        case 2: return 1.0L - ratio;
        case 3: return 1.0L - ratio * ratio;
        case 4: {
            const int64_t i4 = 4 * static_cast<int64_t>(i);
            if (i4 >= n - 1 && i4 < 3 * static_cast<int64_t>(n - 1)) {
                const Real ad = std::fabs(d);
                return 1.0L - 24.0L * d * d / (L * L) + 48.0L * ad * ad * ad / (L * L * L);
            }
            const Real u = 1.0L - ratio;
            return 2.0L * u * u * u;
        }
        case 5: return 0.5L * (1.0L - std::cos(h));
        case 6: return 0.54L - 0.46L * std::cos(h);
        case 7: return 0.42L - 0.5L * std::cos(h) + 0.08L * std::cos(2.0L * h);
        case 8: {
            const Real t = h - kPi;
            return t == 0 ? 1.0L : std::sin(t) / t;
        }
        case 9: {
            const Real x = param * d / c;
            return expOf(-0.5L * x * x);
        }
        case 11: {
            const Real u = std::fabs(d) / c;
            return (1.0L - u) * std::cos(kPi * u) + std::sin(kPi * u) * kInvPi;
        }
        case 12:
            return 0.3635819L - 0.4891775L * std::cos(h) + 0.1365995L * std::cos(2.0L * h) -
                   0.0106411L * std::cos(3.0L * h);
        case 13: return tukey(i, param, c);
        case 14:
            return 0.35875L - 0.48829L * std::cos(h) + 0.14128L * std::cos(2.0L * h) -
                   0.01168L * std::cos(3.0L * h);
        default: return 0.0L;
    }
}

template <class T>
bool fill(T* w, int n, int type, const double* parameter) {
    if (n == 1) {  // the formulas divide by N - 1
        w[0] = 1;
        return true;
    }
    if (type >= 16) {
        for (int i = 0; i < n; ++i) w[i] = 0;
        return true;
    }
    const Real c = static_cast<Real>(n - 1) / 2;
    switch (type) {
        case 10: {
            const Real b = parameter ? *parameter : 9.0L;
            const BesselI0 den = besselI0(b * c);
            for (int i = 0; i < n; ++i) {
                const Real d = i - c;
                const BesselI0 num = besselI0(b * std::sqrt(c * c - d * d));
                w[i] = static_cast<T>(expOf(num.scale - den.scale) * (num.factor / den.factor));
            }
            return true;
        }
        case 15: {
            Real* tmp = static_cast<Real*>(std::malloc(sizeof(Real) * static_cast<size_t>(n)));
            const bool ok = tmp && dolphChebyshev(tmp, n, parameter ? *parameter : 72.0L);
            if (ok)
                for (int i = 0; i < n; ++i) w[i] = static_cast<T>(tmp[i]);
            std::free(tmp);
            return ok;
        }
        default: break;
    }
    Real param = 0;
    if (type == 9) param = (parameter && *parameter >= 2.0) ? *parameter : 2.5L;
    if (type == 13) param = parameter ? *parameter : 0.4L;
    for (int i = 0; i < n; ++i) w[i] = static_cast<T>(closedForm(type, i, n, param));
    return true;
}

}  // namespace

bool fillWindow(double* w, int n, int type, const double* parameter) {
    return fill(w, n, type, parameter);
}
bool fillWindow(float* w, int n, int type, const double* parameter) {
    return fill(w, n, type, parameter);
}

}  // namespace zufft
