#!/usr/bin/python3
"""numpy peer of the FBX matrix tests.

Reads one case a line (file given as the argument) and prints one line of
results per case, every number in repr form:

  A tx ty tz a b c sx sy sz order -> matrix (16), its inverse (16), the
      quaternion x y z w of its rotation (4), then previous A x this (16)
  G m00 ... m33                   -> inverse (16)
  S ax ay az aw bx by bz bw t     -> slerp from a to b along the shorter arc (4)

Matrices hold row vectors multiplied on the left (p' = p . M), rows 0 to 2
the scaled axes, row 3 the translation. Euler orders: 0 XYZ, 1 XZY, 2 YZX,
3 YXZ, 4 ZXY, 5 ZYX, the angles given in the order of the turns.
"""
import sys

import numpy as np

ORDERS = ["XYZ", "XZY", "YZX", "YXZ", "ZXY", "ZYX"]


def turn(axis, degrees):
    """Row-vector rotation about one axis."""
    a = np.radians(degrees)
    c, s = np.cos(a), np.sin(a)
    i, j = {"X": (1, 2), "Y": (2, 0), "Z": (0, 1)}[axis]
    r = np.eye(3)
    r[i, i], r[i, j], r[j, i], r[j, j] = c, s, -s, c
    return r


def rotation(angles, order):
    r = np.eye(3)
    for axis, degrees in zip(ORDERS[order], angles):
        r = r @ turn(axis, degrees)  # the first turn applies first to a row vector
    return r


def quaternion(r_row):
    """Unit quaternion (x, y, z, w) of a row-vector rotation matrix."""
    m = r_row.T  # column-vector form
    w = np.sqrt(max(0.0, 1.0 + m[0, 0] + m[1, 1] + m[2, 2])) / 2
    x = np.sqrt(max(0.0, 1.0 + m[0, 0] - m[1, 1] - m[2, 2])) / 2
    y = np.sqrt(max(0.0, 1.0 - m[0, 0] + m[1, 1] - m[2, 2])) / 2
    z = np.sqrt(max(0.0, 1.0 - m[0, 0] - m[1, 1] + m[2, 2])) / 2
    x = np.copysign(x, m[2, 1] - m[1, 2])
    y = np.copysign(y, m[0, 2] - m[2, 0])
    z = np.copysign(z, m[1, 0] - m[0, 1])
    return np.array([x, y, z, w])


def slerp(a, b, t):
    d = float(np.dot(a, b))
    if d < 0:
        b, d = -b, -d
    if d > 1 - 1e-6:
        return a + t * (b - a)  # linear weights where the angle vanishes
    theta = np.arccos(d)
    return (np.sin((1 - t) * theta) * a + np.sin(t * theta) * b) / np.sin(theta)


def text(values):
    return " ".join(repr(float(v)) for v in np.ravel(values))


def main():
    previous = np.eye(4)
    with open(sys.argv[1]) as cases:
        for line in cases:
            words = line.split()
            if not words:
                continue
            numbers = [float(w) for w in words[1:]]
            if words[0] == "A":
                t, angles, s, order = numbers[0:3], numbers[3:6], numbers[6:9], int(numbers[9])
                r = rotation(angles, order)
                m = np.eye(4)
                m[:3, :3] = np.diag(s) @ r
                m[3, :3] = t
                # previous x this: a point goes through this first.
                print(text(m), text(np.linalg.inv(m)), text(quaternion(r)), text(m @ previous))
                previous = m
            elif words[0] == "G":
                print(text(np.linalg.inv(np.array(numbers).reshape(4, 4))))
            elif words[0] == "S":
                print(text(slerp(np.array(numbers[0:4]), np.array(numbers[4:8]), numbers[8])))


main()
