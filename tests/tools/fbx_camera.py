#!/usr/bin/env python3
"""Reference values for the camera tests, one line out per line in.

Input lines (whitespace separated):
  fov   MODE W H S FOCAL   -> field of view in degrees
  focal MODE W H S ANGLE   -> focal length in millimetres
  eye   SIDE MODE IS ZP TI -> the eye offset matrix, 16 numbers, rows of four (points are row vectors)
SIDE is -1 for the left eye and 1 for the right; W, H are inches, S the squeeze ratio; MODE 2 is the vertical
aperture, any other mode the horizontal one.
"""
import math
import sys

import numpy as np


def film(mode, w, h, s):
    return h * 25.4 if mode == 2 else w * 25.4 * s


def fov(mode, w, h, s, f):
    if f == 0:
        return 0.0
    return math.degrees(2.0 * math.atan(film(mode, w, h, s) / f / 2.0))


def focal(mode, w, h, s, a):
    if a == 0:
        return 0.0
    return film(mode, w, h, s) / 2.0 / math.tan(math.radians(a) / 2.0)


def eye(side, mode, sep, zp, toe):
    t = np.zeros(3)
    ry = 0.0
    if mode != 0:
        t[0] = side * 0.5 * sep
    if mode == 1:
        ry = side * (math.degrees(math.atan(sep / (zp * 2.0))) + toe)
    elif mode == 2:
        ry = side * toe
    c, s = math.cos(math.radians(ry)), math.sin(math.radians(ry))
    # Rotation about Y for column vectors, transposed for row vectors; translation in the last row.
    rot = np.array([[c, 0.0, s], [0.0, 1.0, 0.0], [-s, 0.0, c]]).T
    m = np.identity(4)
    m[:3, :3] = rot
    m[3, :3] = t
    return m.reshape(16)


def main():
    out = []
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        kind, args = parts[0], [float(x) for x in parts[1:]]
        if kind == "fov":
            out.append(repr(fov(int(args[0]), *args[1:])))
        elif kind == "focal":
            out.append(repr(focal(int(args[0]), *args[1:])))
        elif kind == "eye":
            out.append(" ".join(repr(float(v)) for v in eye(int(args[0]), int(args[1]), *args[2:])))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
