#!/usr/bin/env python3
"""Reference tessellations of NURBS curves for the FBX curve tessellation test.

Prints one case per line, fields separated by " | ":
    form order resolution | knots | control points (x y z w each) | points (x y z each)
Forms: 0 open, 1 closed, 2 periodic. The points come from de Boor's algorithm
run on the stored four-component control points (x, y, z, w) followed by the
division of x, y, z by w, so each point is sum(N P.xyz) / sum(N P.w) without
ever forming a basis function. Closed and periodic curves read control index
j >= count as 0 (closed) or j - count (periodic); open curves as count - 1.

The parameters follow the tessellation walk: from knot 0 up to knot
min(knot count, n + 1) - 1 (n: control points, plus one for a closed curve,
plus the degree for a periodic one), each run of equal knots split into
`resolution` equal steps up to the next knot, the last knot taken once.
Negative parameters are skipped; so are points whose weights sum to zero.
At the end of the parameter range of an open or closed curve (u equal to
knot n) the point is the last control point read.
"""
import numpy as np


def control_index(j, count, form):
    if j < count:
        return j
    return count - 1 if form == 0 else 0 if form == 1 else j - count


def span_of(u, p, n, knots):
    """The span k in [p, n - 1] holding u (n: number of basis functions)."""
    if u < knots[p]:
        return p
    for k in range(n - 1, p - 1, -1):
        if knots[k] <= u and knots[k] < knots[k + 1]:
            return k
    return p


def de_boor(u, p, n, form, knots, cps):
    count = len(cps)
    if form != 2 and u == knots[n]:
        return cps[control_index(n - 1, count, form)].copy()
    k = span_of(u, p, n, knots)
    d = [cps[control_index(j + k - p, count, form)].astype(float).copy() for j in range(p + 1)]
    for r in range(1, p + 1):
        for j in range(p, r - 1, -1):
            i = j + k - p
            alpha = (u - knots[i]) / (knots[i + p - r + 1] - knots[i])
            d[j] = (1.0 - alpha) * d[j - 1] + alpha * d[j]
    return d[p]


def tessellate(form, order, resolution, knots, cps):
    p = order - 1
    n = len(cps) + (1 if form == 1 else 0) + (p if form == 2 else 0)
    limit = min(len(knots), n + 1)
    points = []
    i = 0
    while i < limit:
        u0 = knots[i]
        r = 1
        while i + r < limit and knots[i + r] == u0:
            r += 1
        last = i == limit - 1 or i + r >= len(knots)
        steps = 1 if last else resolution
        u1 = u0 if last else knots[i + r]
        for s in range(steps):
            u = s * (u1 - u0) / steps + u0
            if u < 0.0:
                continue
            q = de_boor(u, p, n, form, knots, cps)
            if q[3] == 0.0:
                continue
            points.append(q[:3] / q[3])
        if i + r >= len(knots):
            break
        i += r
    return points


def emit(form, order, resolution, knots, cps):
    cps = np.asarray(cps, dtype=float)
    points = tessellate(form, order, resolution, list(map(float, knots)), cps)
    fields = [f"{form} {order} {resolution}",
              " ".join(repr(float(k)) for k in knots),
              " ".join(repr(float(c)) for c in cps.ravel()),
              " ".join(repr(float(c)) for q in points for c in q)]
    print(" | ".join(fields))


def clamped_knots(rng, count, order):
    inner = np.sort(rng.uniform(0.0, 4.0, count - order))
    return [0.0] * order + list(inner) + [4.0] * order


def main():
    rng = np.random.default_rng(20261217)

    def points(count, rational=True):
        xyz = rng.uniform(-5.0, 5.0, (count, 3))
        w = rng.uniform(0.5, 2.0, (count, 1)) if rational else np.ones((count, 1))
        return np.hstack([xyz, w])

    # Hand-made cases: clamped cubic, a doubled inner knot, a linear curve,
    # an order-1 curve whose last knot run reaches the end of the vector,
    # negative knots (skipped parameters), a closed and two periodic curves.
    emit(0, 4, 4, [0, 0, 0, 0, 1, 2, 3, 3, 3, 3], points(6))
    emit(0, 3, 3, [0, 0, 0, 1, 1, 2, 2, 2], points(5))
    emit(0, 2, 2, [0, 0, 1, 3, 3], points(3, rational=False))
    emit(0, 1, 2, [0, 1, 2, 2], points(3, rational=False))
    emit(0, 3, 4, [-2, -2, -2, -1, 1, 2, 2, 2], points(5))
    emit(1, 3, 3, [0, 1, 2, 3, 4, 5, 6, 7, 8], points(5))
    emit(2, 4, 3, list(range(13)), points(6))
    emit(2, 3, 5, [0, 0.5, 1, 2, 2.5, 3, 4, 4.5, 5], points(4))
    emit(0, 4, 1, [0, 0, 0, 0, 1, 1, 1, 1], points(4))

    # Random clamped open curves of orders 2 to 5 and resolutions 1 to 6.
    for _ in range(10):
        order = int(rng.integers(2, 6))
        count = order + int(rng.integers(0, 6))
        emit(0, order, int(rng.integers(1, 7)), clamped_knots(rng, count, order), points(count))
    # Random periodic and closed curves on increasing knots.
    for form in (1, 2, 2):
        order = int(rng.integers(2, 5))
        count = order + int(rng.integers(1, 5))
        knot_count = count + order + 1 if form == 1 else count + 2 * order - 1
        knots = np.cumsum(rng.uniform(0.25, 1.5, knot_count))
        emit(form, order, int(rng.integers(1, 6)), list(knots), points(count))


if __name__ == "__main__":
    main()
