#!/usr/bin/env python3
"""Reference points of NURBS curves for the FBX NURBS evaluation test.

Prints one case per line, fields separated by " | ":
    form p count knotCount n u | knots | control points (x y z w each) | x y z marker
The basis functions come from the recursive Cox-de Boor definition (0/0 taken
as 0), independent of the triangular scheme under test. Control points enter
the sums as stored: point = sum(N P.xyz) / sum(N P.w). Closed and periodic
curves read control index j >= count as 0 (closed) or j - count (periodic).
"""
import numpy as np


def basis(i, p, u, knots):
    if p == 0:
        return 1.0 if knots[i] <= u < knots[i + 1] else 0.0
    value = 0.0
    d1 = knots[i + p] - knots[i]
    if d1 != 0.0:
        value += (u - knots[i]) / d1 * basis(i, p - 1, u, knots)
    d2 = knots[i + p + 1] - knots[i + 1]
    if d2 != 0.0:
        value += (knots[i + p + 1] - u) / d2 * basis(i + 1, p - 1, u, knots)
    return value


def control_index(j, count, form):
    if j < count:
        return j
    return count - 1 if form == 0 else 0 if form == 1 else j - count


def point(form, p, count, n, u, knots, cps):
    s = np.zeros(4)
    for j in range(n + 1):
        s += basis(j, p, u, knots) * cps[control_index(j, count, form)]
    if s[3] == 0.0:
        return [s[0], s[1], s[2], -1.0]
    return [s[0] / s[3], s[1] / s[3], s[2] / s[3], 1.0]


def emit(form, p, count, u, knots, cps, expected):
    n = len(knots) - p - 2
    fields = [" ".join(repr(float(v)) for v in (form, p, count, len(knots), n, u)),
              " ".join(repr(float(k)) for k in knots),
              " ".join(repr(float(c)) for c in cps.ravel()),
              " ".join(repr(float(e)) for e in expected)]
    print(" | ".join(fields))


def main():
    rng = np.random.default_rng(107)
    for _ in range(40):
        form = int(rng.integers(0, 3))
        p = int(rng.integers(1, 5))
        count = int(rng.integers(p + 1, p + 6))
        cps = np.column_stack([rng.uniform(-10, 10, (count, 3)), rng.uniform(0.2, 3.0, count)])
        if form == 0:
            # Clamped, with a repeated interior knot now and then.
            inner = np.sort(rng.uniform(0, 1, count - p - 1))
            if len(inner) > 1 and rng.random() < 0.4:
                inner[1] = inner[0]
            knots = np.concatenate([np.zeros(p + 1), inner, np.ones(p + 1)])
        else:
            total = count + p + 2 if form == 1 else count + 2 * p + 1
            knots = np.arange(total, dtype=float) - p
        n = len(knots) - p - 2
        lo, hi = knots[p], knots[n + 1]
        samples = list(rng.uniform(lo, hi, 3)) + [lo]
        for u in samples:
            emit(form, p, count, u, knots, cps, point(form, p, count, n, u, knots, cps))
        if form == 0:
            last = cps[count - 1]
            emit(form, p, count, hi, knots, cps, [last[0] / last[3], last[1] / last[3], last[2] / last[3], 1.0])


if __name__ == "__main__":
    main()
