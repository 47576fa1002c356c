#!/usr/bin/env python3
"""Reference values for the FBX axis and unit conversions, computed with numpy.

Usage: fbx_axes.py conversions

Prints one line per case (all numbers in repr form):
  preset I a b c d e f                      the six values of preset I
  pair S T m00 .. m33 f0 f1 f2 x y z        conversion S -> T: the matrix as stored (row-major, translation in
                                            row 3, points as row vectors), the per-axis sign factors and the point
                                            (1, 2, 3) converted
  vectors U F H a b c d e f hand            the convention made from the interface codes and its handedness
  unit I J factor                           centimetres-per-unit ratio of unit I into unit J
"""

import sys

import numpy as np

PRESETS = [
    (2, 1, 1, -1, 0, 1),
    (1, 1, 2, 1, 0, 1),
    (2, 1, 1, -1, 0, 1),
    (1, 1, 2, 1, 0, 1),
    (1, 1, 2, 1, 0, 1),
    (1, 1, 2, 1, 0, -1),
    (1, 1, 2, 1, 0, -1),
]

# Centimetres per unit: the nine predefined units, then a zero and a custom unit.
UNITS = [0.1, 1.0, 10.0, 100.0, 100000.0, 2.54, 30.48, 91.44, 160934.4, 0.0, 0.2]


def basis(conv):
    """Rows: the coordinate, up and front directions of the convention, as world vectors."""
    up_axis, up_sign, front_axis, front_sign, coord_axis, coord_sign = conv
    rows = np.zeros((3, 3))
    rows[0, coord_axis] = coord_sign
    rows[1, up_axis] = up_sign
    rows[2, front_axis] = front_sign
    return rows


def conversion(source, target):
    """The stored 4x4 matrix taking source values into the target (row vectors: p' = p @ M)."""
    # A value's components along (coordinate, up, front) are the same in both conventions.
    linear = np.linalg.solve(basis(source), basis(target))
    # Cross-check by mapping each basis vector through the roles directly.
    direct = np.zeros((3, 3))
    for axis in range(3):
        unit = np.zeros(3)
        unit[axis] = 1.0
        roles = basis(source) @ unit
        direct[axis] = roles @ basis(target)
    assert np.allclose(linear, direct)
    matrix = np.eye(4)
    matrix[:3, :3] = linear
    return matrix


def sign_factors(source, target):
    factors = [1, 1, 1]
    for role in range(3):
        s_axis, s_sign = source[2 * role], source[2 * role + 1]
        t_axis, t_sign = target[2 * role], target[2 * role + 1]
        del s_axis
        factors[t_axis] = s_sign * t_sign
    return factors


def from_vectors(up_code, front_code, coord_system):
    up_axis = abs(up_code) - 1
    rest = [a for a in range(3) if a != up_axis]
    front_axis = rest[abs(front_code) - 1]
    coord_axis = rest[2 - abs(front_code)]
    up_sign = 1 if up_code >= 0 else -1
    front_sign = 1 if front_code >= 0 else -1
    # Right-handed frames have a positive determinant of (coordinate, up, front).
    wanted = 1.0 if coord_system == 0 else -1.0
    for coord_sign in (1, -1):
        conv = (up_axis, up_sign, front_axis, front_sign, coord_axis, coord_sign)
        if np.sign(np.linalg.det(basis(conv))) == wanted:
            return conv
    raise AssertionError("no sign gives the handedness")


def handedness(conv):
    return 0 if np.linalg.det(basis(conv)) > 0 else 1


def guarded(factor):
    tiny = 2.220446049250313e-16
    if abs(factor) <= tiny:
        return tiny if factor > 0 else -tiny
    return factor


def fmt(values):
    return " ".join(repr(float(v)) if isinstance(v, (float, np.floating)) else str(int(v)) for v in values)


def conversions():
    out = []
    for index, preset in enumerate(PRESETS):
        out.append("preset %d %s" % (index, fmt(preset)))
    for s, source in enumerate(PRESETS):
        for t, target in enumerate(PRESETS):
            matrix = conversion(source, target)
            point = np.array([1.0, 2.0, 3.0, 1.0]) @ matrix
            out.append("pair %d %d %s %s %s" % (s, t, fmt(matrix.flatten()), fmt(sign_factors(source, target)),
                                                fmt(point[:3])))
    for up_code in (-3, -2, -1, 1, 2, 3):
        for front_code in (-2, -1, 1, 2):
            for coord_system in (0, 1):
                conv = from_vectors(up_code, front_code, coord_system)
                out.append("vectors %d %d %d %s %d" % (up_code, front_code, coord_system, fmt(conv),
                                                       handedness(conv)))
    for i, source in enumerate(UNITS):
        for j, target in enumerate(UNITS):
            if target == 0.0:
                continue
            out.append("unit %d %d %r" % (i, j, guarded(source) / target))
    print("\n".join(out))


def main():
    if len(sys.argv) != 2 or sys.argv[1] != "conversions":
        print(__doc__, file=sys.stderr)
        return 2
    conversions()
    return 0


if __name__ == "__main__":
    sys.exit(main())
