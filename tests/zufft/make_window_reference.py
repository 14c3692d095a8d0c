#!/usr/bin/env python3
"""Writes window_reference.inc: reference values of the analysis windows,
computed with 60-digit decimal arithmetic from the window formulas (with the
formulas' own constants for pi, 2 pi and 1/pi; the Dolph-Chebyshev window,
which has none, with pi itself), for the window tests.

Run from anywhere; the output lands beside this script. Standard library only.
"""
import os
from decimal import Decimal as D, getcontext

getcontext().prec = 60

TWO_PI = D("6.283185307179586")
PI = D("3.141592653589793")
INV_PI = D("0.3183098861837907")


def true_pi():
    """pi to the context's precision (series of the decimal module's recipe)."""
    getcontext().prec += 2
    three = D(3)
    lasts, t, s, n, na, d, da = 0, three, 3, 1, 0, 0, 24
    while s != lasts:
        lasts = s
        n, na = n + na, na + 8
        d, da = d + da, da + 32
        t = (t * n) / d
        s += t
    getcontext().prec -= 2
    return +s


REAL_PI = true_pi()


def cos(x):
    x = x % (2 * REAL_PI)
    getcontext().prec += 2
    i, lasts, s, fact, num, sign = 0, 0, D(1), 1, D(1), 1
    while s != lasts:
        lasts = s
        i += 2
        fact *= i * (i - 1)
        num *= x * x
        sign *= -1
        s += num / fact * sign
    getcontext().prec -= 2
    return +s


def sin(x):
    return cos(x - REAL_PI / 2)


def exp(x):
    return x.exp()


def poly(coefficients, t):
    s = D(0)
    for c in reversed(coefficients):
        s = s * t + D(c)
    return s


def bessel_i0(x):
    ax = abs(x)
    if ax < D("3.75"):
        t = (ax * D("0.26666666666666666")) ** 2
        c = ["1", "3.5156229", "3.0899424", "1.2067492", "0.2659732", "0.0360768", "0.0045813"]
        return poly(c, t)
    t = D("3.75") / ax
    c = ["0.39894228", "0.01328592", "0.00225319", "-0.00157565", "0.00916281",
         "-0.02057706", "0.02635537", "-0.01647633", "0.00392377"]
    return exp(ax) / ax.sqrt() * poly(c, t)


def chebyshev_t(m, x):
    t0, t1 = D(1), x
    if m == 0:
        return t0
    for _ in range(m - 1):
        t0, t1 = t1, 2 * x * t1 - t0
    return t1


def dolph_chebyshev(n, db):
    r = D(10) ** (db * D("0.05"))
    y = (r + (r * r - 1).sqrt()).ln() / (n - 1)
    x0 = (exp(y) + exp(-y)) / 2
    half = (n - 1) // 2
    spec = [chebyshev_t(n - 1, x0 * cos(REAL_PI * k / n)) for k in range(half + 1)]
    w = []
    for i in range(n):
        s = sum(spec[k] * cos(REAL_PI * k * (2 * i - n + 1) / n) for k in range(1, half + 1))
        w.append(spec[0] + 2 * s)
    return [v / w[0] for v in w]


def window(kind, n, param):
    """param: None for the default, else the parameter as a double."""
    if n == 1:
        return [D(1)]
    if kind >= 16:
        return [D(0)] * n
    if kind == 15:
        return dolph_chebyshev(n, D(72) if param is None else D(param))
    L = D(n - 1)
    c = L / 2
    if kind == 10:
        b = D(9) if param is None else D(param)
        den = bessel_i0(b * c)
        return [bessel_i0(b * (c * c - (i - c) ** 2).sqrt()) / den for i in range(n)]
    out = []
    for i in range(n):
        d = i - c
        ratio = abs(D(2 * i - (n - 1))) / L
        h = TWO_PI * i / L
        if kind == 2:
            v = 1 - ratio
        elif kind == 3:
            v = 1 - ratio * ratio
        elif kind == 4:
            if 4 * i >= n - 1 and 4 * i < 3 * (n - 1):
                v = 1 - 24 * d * d / (L * L) + 48 * abs(d) ** 3 / (L ** 3)
            else:
                v = 2 * (1 - ratio) ** 3
        elif kind == 5:
            v = D("0.5") * (1 - cos(h))
        elif kind == 6:
            v = D("0.54") - D("0.46") * cos(h)
        elif kind == 7:
            v = D("0.42") - D("0.5") * cos(h) + D("0.08") * cos(2 * h)
        elif kind == 8:
            t = h - PI
            v = D(1) if t == 0 else sin(t) / t
        elif kind == 9:
            a = D(param) if param is not None and param >= 2.0 else D("2.5")
            v = exp(-D("0.5") * (a * d / c) ** 2)
        elif kind == 11:
            u = abs(d) / c
            v = (1 - u) * cos(PI * u) + sin(PI * u) * INV_PI
        elif kind == 12:
            v = (D("0.3635819") - D("0.4891775") * cos(h) + D("0.1365995") * cos(2 * h)
                 - D("0.0106411") * cos(3 * h))
        elif kind == 13:
            r = D("0.4") if param is None else D(param)
            rc = r * c
            if i <= rc:
                v = D("0.5") * (1 - cos(PI * i / rc))
            elif i < (2 - r) * c:
                v = D(1)
            else:
                v = D("0.5") * (1 + cos(PI * (i - (2 - r) * c) / rc))
        elif kind == 14:
            v = (D("0.35875") - D("0.48829") * cos(h) + D("0.14128") * cos(2 * h)
                 - D("0.01168") * cos(3 * h))
        else:
            raise ValueError(kind)
        out.append(v)
    return out


SIZES = [1, 2, 5, 16, 33, 64]
PARAMETERS = {9: [None, 1.5, 3.0], 10: [None, 4.0, 0.5], 13: [None, 0.25, 1.0],
              15: [None, 40.0, 100.0]}


def main():
    rows = []
    for kind in range(2, 17):
        for param in PARAMETERS.get(kind, [None]):
            for n in SIZES:
                values = ", ".join("0.0L" if v == 0 else f"{v:.25e}L"
                                   for v in window(kind, n, param))
                p = "false, 0.0" if param is None else f"true, {param!r}"
                rows.append(f"    {{{kind}, {n}, {p}, {{{values}}}}},")
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "window_reference.inc")
    with open(path, "w") as f:
        f.write("// Generated by make_window_reference.py; do not edit.\n")
        f.write("// {type, N, has parameter, parameter, {w[0] .. w[N-1]}}\n")
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
