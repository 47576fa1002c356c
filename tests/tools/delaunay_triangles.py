#!/usr/bin/python3
"""Delaunay triangles of a point file, for the 2D Voronoi generator's tests.

Reads lines "x y" (the particles' points, numbered from 3 as the generator
numbers them after its three super-triangle corners) and prints:

  super i j k   the triangles of the points together with the corners that
                touch no corner (what the generator must draw), and
  plain i j k c the triangles of the points alone, c = 1 when a corner lies
                inside the triangle's circumcircle (the corners then cut it
                away; c = 0: it must be drawn).

Indices of each triangle sorted ascending.
"""
import sys

import numpy as np
from scipy.spatial import Delaunay

CORNERS = [(-2.156855, -1.001), (2.156855, -1.001), (0.0, 2.734783)]


def main():
    points = np.loadtxt(sys.argv[1], ndmin=2)
    augmented = np.vstack([np.array(CORNERS), points])
    for simplex in Delaunay(augmented).simplices:
        if min(simplex) >= 3:
            print("super", *sorted(int(v) for v in simplex))
    for simplex in Delaunay(points).simplices:
        a, b, c = (points[int(v)] for v in simplex)
        cut = any(in_circle(a, b, c, np.array(corner)) for corner in CORNERS)
        print("plain", *sorted(int(v) + 3 for v in simplex), 1 if cut else 0)


def in_circle(a, b, c, p):
    """Whether p lies inside the circle through a, b and c."""
    rows = [[q[0] - p[0], q[1] - p[1], (q[0] - p[0]) ** 2 + (q[1] - p[1]) ** 2] for q in (a, b, c)]
    orientation = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
    return np.linalg.det(np.array(rows)) * np.sign(orientation) > 0


if __name__ == "__main__":
    main()
