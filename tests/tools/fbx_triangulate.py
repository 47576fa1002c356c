#!/usr/bin/python3
"""Delaunay triangles of point sets, for the FBX triangulation's tests.

Reads a file of point sets: a line "set" starts a set, then one line "x y"
per point. Prints, for each set in order, a line "set N" (N = number of
triangles) followed by the triangles as "i j k", the point indices of each
triangle sorted ascending, the triangles sorted. With "--time RUNS" instead
of a file, prints the seconds per run of Delaunay on the 100,000-point
polygon of the triangulation bench (points read from standard input, one
"x y" per line).
"""
import sys
import time

import numpy as np
from scipy.spatial import Delaunay


def read_sets(path):
    sets, current = [], None
    with open(path) as lines:
        for line in lines:
            words = line.split()
            if not words:
                continue
            if words[0] == "set":
                current = []
                sets.append(current)
            else:
                current.append((float(words[0]), float(words[1])))
    return sets


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--time":
        runs = int(sys.argv[2])
        points = np.loadtxt(sys.stdin, ndmin=2)
        Delaunay(points)
        start = time.perf_counter()
        for _ in range(runs):
            Delaunay(points)
        print((time.perf_counter() - start) / runs)
        return
    out = []
    for points in read_sets(sys.argv[1]):
        simplices = Delaunay(np.array(points)).simplices
        triangles = sorted(tuple(sorted(int(v) for v in s)) for s in simplices)
        out.append("set %d" % len(triangles))
        out.extend("%d %d %d" % t for t in triangles)
    print("\n".join(out))


if __name__ == "__main__":
    main()
