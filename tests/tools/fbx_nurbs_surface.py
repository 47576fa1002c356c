#!/usr/bin/env python3
"""Reference samples of NURBS surfaces for the FBX surface tessellation test.

Prints one case per line, fields separated by " | ":
    uForm vForm uOrder vOrder uStep vStep uCount vCount | U knots | V knots |
    control points (x y z w each, U fastest) | samples (x y z each, U fastest)
Forms: 0 open, 1 closed, 2 periodic. Each sample is de Boor's algorithm (from
fbx_deboor.py) run along U on every row of stored four-component control points,
then along V on the row results, x, y, z divided by w at the end.

The parameters of a direction: every non-empty knot interval from knot p to
knot n + 1 (p the degree; n the last basis index: count - 1 open, count closed,
count + p - 1 periodic) cut into `step` equal parts; open directions add
knot n + 1, closed and periodic ones do not (their last cell wraps).
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fbx_deboor import de_boor  # noqa: E402


def last_index(form, count, p):
    return count - 1 if form == 0 else count if form == 1 else count + p - 1


def parameters(form, order, step, count, knots):
    p = order - 1
    n = last_index(form, count, p)
    values = []
    for k in range(p, n + 1):
        if knots[k] < knots[k + 1]:
            for s in range(step):
                values.append(knots[k] + s * (knots[k + 1] - knots[k]) / step)
    if form == 0:
        values.append(knots[n + 1])
    return values


def surface_point(u, v, forms, orders, counts, knots, cps):
    (fu, fv), (ou, ov), (nu, nv) = forms, orders, counts
    grid = cps.reshape(nv, nu, 4)
    n_u = last_index(fu, nu, ou - 1) + 1
    n_v = last_index(fv, nv, ov - 1) + 1
    rows = np.array([de_boor(u, ou - 1, n_u, fu, knots[0], grid[j]) for j in range(nv)])
    q = de_boor(v, ov - 1, n_v, fv, knots[1], rows)
    return q[:3] / q[3]


def emit(forms, orders, steps, counts, uknots, vknots, cps):
    cps = np.asarray(cps, dtype=float)
    knots = (list(map(float, uknots)), list(map(float, vknots)))
    us = parameters(forms[0], orders[0], steps[0], counts[0], knots[0])
    vs = parameters(forms[1], orders[1], steps[1], counts[1], knots[1])
    samples = [surface_point(u, v, forms, orders, counts, knots, cps) for v in vs for u in us]
    head = " ".join(str(x) for x in (*forms, *orders, *steps, *counts))
    fields = [head,
              " ".join(repr(k) for k in knots[0]),
              " ".join(repr(k) for k in knots[1]),
              " ".join(repr(float(c)) for c in cps.ravel()),
              " ".join(repr(float(c)) for s in samples for c in s)]
    print(" | ".join(fields))


def main():
    rng = np.random.default_rng(20261217)

    def points(count, rational):
        xyz = rng.uniform(-5.0, 5.0, (count, 3))
        w = rng.uniform(0.5, 2.0, (count, 1)) if rational else np.ones((count, 1))
        return np.hstack([xyz, w])

    # Bicubic Bezier-like open patch, three parts per span.
    emit((0, 0), (4, 4), (3, 3), (4, 4), [0, 0, 0, 0, 1, 1, 1, 1], [0, 0, 0, 0, 1, 1, 1, 1], points(16, False))
    # Rational open surface with inner knots (one doubled) and different orders.
    emit((0, 0), (3, 4), (2, 3), (5, 6), [0, 0, 0, 1, 1, 2, 2, 2], [0, 0, 0, 0, 0.5, 2, 3, 3, 3, 3],
         points(30, True))
    # Closed in U, open in V.
    emit((1, 0), (3, 2), (3, 2), (5, 3), list(range(9)), [0, 0, 1, 2, 2], points(15, True))
    # Periodic in U and V on uneven knots.
    emit((2, 2), (4, 3), (2, 2), (6, 4), list(np.cumsum(rng.uniform(0.25, 1.5, 13))),
         list(np.cumsum(rng.uniform(0.25, 1.5, 9))), points(24, True))


if __name__ == "__main__":
    main()
