#!/usr/bin/env python3
"""Writer and reader of Motion Analysis HTR text files (header, segment hierarchy, base positions, one frame block
per segment), written from the format's grammar. `make` writes the fixture tests/data/motion/arm.htr and, from
the reader, arm_htr_positions.txt: the world position (centimetres) of every segment per frame.

Transform of a segment: translate by (base + frame translation), then the base rotation, then the frame rotation;
rotations are Euler angles turned in the header's order read right to left ("ZYX": about X first, then Y, then
Z). World = parent world after local (column vectors).

Usage: make_htr.py make OUT_DIR | make_htr.py positions FILE.htr"""
import math
import sys

UNITS = {"mm": 0.1, "cm": 1.0, "in": 2.54}


def rot(axis, deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    if axis == "X":
        return [[1, 0, 0], [0, c, -s], [0, s, c]]
    if axis == "Y":
        return [[c, 0, s], [0, 1, 0], [-s, 0, c]]
    return [[c, -s, 0], [s, c, 0], [0, 0, 1]]


def mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def apply(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def euler(order, angles):
    """The rotation of angles (about X, Y, Z) turned in the order read right to left."""
    m = [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
    for axis in reversed(order):  # first turn first
        m = mul(rot(axis, angles["XYZ".index(axis)]), m)
    return m


def write(path, header, hierarchy, base, frames):
    with open(path, "w", newline="\n") as f:
        f.write("# made by tests/tools/make_htr.py\n\n[Header]\n")
        for k, v in header:
            f.write("%s %s\n" % (k, v))
        f.write("[SegmentNames&Hierarchy]\n")
        for child, parent in hierarchy:
            f.write("%s\t%s\n" % (child, parent))
        f.write("[BasePosition]\n")
        for name, values in base:
            f.write(name + "\t" + "\t".join("%.6f" % v for v in values) + "\n")
        for name, _ in hierarchy:
            f.write("[%s]\n" % name)
            for i, values in enumerate(frames[name]):
                f.write("%d\t" % (i + 1) + "\t".join("%.6f" % v for v in values) + "\t1.0\n")
        f.write("[EndOfFile]\n")


def read(path):
    header, hierarchy, base, frames, section = {}, [], {}, {}, None
    for raw in open(path):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("["):
            section = line[1:-1]
            continue
        parts = line.split()
        if section == "Header":
            header[parts[0]] = parts[1]
        elif section == "SegmentNames&Hierarchy":
            hierarchy.append((parts[0], parts[1]))
        elif section == "BasePosition":
            base[parts[0]] = [float(v) for v in parts[1:8]]
        elif section not in (None, "EndOfFile"):
            frames.setdefault(section, []).append([float(v) for v in parts[1:8]])
    return header, hierarchy, base, frames


def positions(path):
    header, hierarchy, base, frames = read(path)
    lf = UNITS[header.get("CalibrationUnits", "mm")] / float(header.get("ScaleFactor", "1"))
    af = 57.29577951308232 if header.get("RotationUnits") == "Radians" else 1.0
    order = header.get("EulerRotationOrder", "ZYX")
    out = []
    for f in range(int(header["NumFrames"])):
        world = {}
        for name, parent in hierarchy:
            b = base[name]
            v = frames[name][f]
            t = [(b[i] + v[i]) * lf for i in range(3)]
            r = mul(euler(order, [a * af for a in b[3:6]]), euler(order, [a * af for a in v[3:6]]))
            if parent in world:
                pr, pt = world[parent]
                r, t = mul(pr, r), [a + c for a, c in zip(apply(pr, t), pt)]
            world[name] = (r, t)
            out.append("%d %s %.6f %.6f %.6f" % (f, name, t[0], t[1], t[2]))
    return out


def make(out_dir):
    header = [("FileType", "htr"), ("DataType", "HTRS"), ("FileVersion", "1"), ("NumSegments", "3"),
              ("NumFrames", "6"), ("DataFrameRate", "30"), ("EulerRotationOrder", "XYZ"),
              ("CalibrationUnits", "mm"), ("RotationUnits", "Degrees"), ("GlobalAxisofGravity", "Y"),
              ("BoneLengthAxis", "Y"), ("ScaleFactor", "1.0")]
    hierarchy = [("Hips", "GLOBAL"), ("UpperArm", "Hips"), ("LowerArm", "UpperArm")]
    base = [("Hips", [0, 900, 0, 0, 0, 0, 100]), ("UpperArm", [150, 300, 20, 0, 0, -90, 280]),
            ("LowerArm", [0, 280, 0, 10, 0, 0, 250])]
    frames = {}
    for name, scale in (("Hips", 1.0), ("UpperArm", 2.0), ("LowerArm", -1.5)):
        rows = []
        for i in range(6):
            a = i / 5.0
            t = [40 * a, 10 * math.sin(3 * a), -25 * a] if name == "Hips" else [0, 0, 0]
            rows.append(t + [12 * a * scale, -20 * a * scale, 35 * math.sin(2 * a) * scale, 1.0])
        frames[name] = [r[:6] for r in rows]
    path = out_dir + "/arm.htr"
    write(path, header, hierarchy, base, frames)
    with open(out_dir + "/arm_htr_positions.txt", "w", newline="\n") as f:
        f.write("\n".join(positions(path)) + "\n")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "make":
        make(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "positions":
        print("\n".join(positions(sys.argv[2])))
    else:
        print(__doc__)
        sys.exit(2)
