#!/usr/bin/env python3
"""Writes and reads Acclaim ASF skeleton and AMC motion files for the motion tests.

Writing: `make_acclaim.py write OUTDIR` makes the fixtures of tests/data/motion/:
  walk.asf / walk.amc     a five-bone skeleton in inches / 0.45, comments, limits, a rz ry rx bone, 5 frames
  walk-rad.asf            the same skeleton with the angle unit "rad"
  cycle.asf               a hierarchy whose second line makes a bone its own ancestor
  deep.asf                a chain of 600 bones (deeper than the reader walks)
Reading: `make_acclaim.py read FILE.asf FILE.amc` prints, per frame, every bone's values by channel name, the form
walk.expected.txt holds (the test compares the keys the library makes with it).
"""
import os
import sys

ROOT = {"order": ["tx", "ty", "tz", "rx", "ry", "rz"], "axis": "xyz", "position": (0, 0, 0), "orientation": (0, 0, 0)}

# name, direction, length, axis, order, dofs, limits (None for -inf/inf)
BONES = [
    ("lowerback", (0, 1, 0), 2.0, (0, 0, 0), "xyz", ["rx", "ry", "rz"], [(-90, 90), (None, None), (-30, 30)]),
    ("upperback", (0, 1, 0), 2.5, (0, 0, 10), "xyz", ["rz", "ry", "rx"], [(-20, 20), (-20, 20), (-20, 20)]),
    ("lhipjoint", (1, -1, 0), 1.5, (0, 0, 0), "xyz", [], []),
    ("lfemur", (0, -1, 0), 7.0, (0, 0, 20), "xyz", ["rx", "ry", "rz"], [(-160, 20), (-70, 70), (-60, 70)]),
    ("ltibia", (0, -1, 0), 7.0, (0, 0, 20), "xyz", ["rx"], [(-10, 170)]),
]
HIERARCHY = [("root", ["lowerback", "lhipjoint"]), ("lowerback", ["upperback"]), ("lhipjoint", ["lfemur"]),
             ("lfemur", ["ltibia"])]


def fmt_limit(value, word):
    return word if value is None else "%g" % value


def write_asf(path, angle="deg", length=0.45, bones=BONES, hierarchy=HIERARCHY, name="walk"):
    lines = ["# written by make_acclaim.py", ":version 1.10", ":name %s" % name, ":units", "  mass 1.0",
             "  length %g" % length, "  angle %s" % angle, ":documentation", "  two lines of notes",
             "  # and a comment", ":root", "  order " + " ".join(ROOT["order"]), "  axis " + ROOT["axis"],
             "  position 0 0 0", "  orientation 0 0 0", ":bonedata"]
    for i, (bone, direction, blen, axis, order, dofs, limits) in enumerate(bones):
        lines += ["  begin", "    id %d" % (i + 1), "    name %s" % bone,
                  "    direction %g %g %g" % direction, "    length %g" % blen,
                  "    axis %g %g %g %s" % (axis + (order.upper(),))]
        if dofs:
            lines.append("    dof " + " ".join(dofs))
            for k, (lo, hi) in enumerate(limits):
                text = "(%s %s)" % (fmt_limit(lo, "-inf"), fmt_limit(hi, "inf"))
                lines.append(("    limits " if k == 0 else "           ") + text)
        lines.append("  end")
        if i == 1:
            lines.append("  stray line between blocks")
    lines += [":hierarchy", "  begin"]
    lines += ["    " + " ".join([parent] + children) for parent, children in hierarchy]
    lines += ["  end"]
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def frame_values(frame):
    values = {"root": [0.5 * frame, 10.0, -1.0, 0.0, 5.0 * frame, 0.0],
              "lowerback": [10.0, 0.0, 0.0],
              "upperback": [3.0, 2.0, 1.0],
              "lfemur": [-10.0 * frame, 0.0, 2.0],
              "ltibia": [15.0 + frame]}
    return values


def write_amc(path, frames=5):
    lines = ["# AMC written by make_acclaim.py", ":FULLY-SPECIFIED", ":DEGREES", ":SAMPLES-PER-SECOND 120",
             ":FRAME-RANGE 1-%d" % frames]
    for frame in range(1, frames + 1):
        lines.append("%d" % frame)
        for bone, values in frame_values(frame).items():
            lines.append(bone + " " + " ".join("%g" % v for v in values))
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def write_all(outdir):
    os.makedirs(outdir, exist_ok=True)
    write_asf(os.path.join(outdir, "walk.asf"))
    write_asf(os.path.join(outdir, "walk-rad.asf"), angle="rad")
    write_amc(os.path.join(outdir, "walk.amc"))
    write_asf(os.path.join(outdir, "cycle.asf"), hierarchy=[("lowerback", ["upperback"]), ("upperback", ["lowerback"])])
    chain = [("b%d" % i, (0, 1, 0), 1.0, (0, 0, 0), "xyz", ["rx"], [(None, None)]) for i in range(600)]
    links = [("b%d" % i, ["b%d" % (i + 1)]) for i in range(599)]
    write_asf(os.path.join(outdir, "deep.asf"), bones=chain, hierarchy=links, name="deep")


def tokens(line):
    line = line.split("#", 1)[0]
    for c in ",()\t":
        line = line.replace(c, " ")
    return line.split()


def read_asf(path):
    dofs = {"root": None}
    current = None
    section = None
    for raw in open(path):
        t = tokens(raw)
        if not t:
            continue
        if t[0].startswith(":"):
            section = t[0].lower()
            continue
        if section == ":root" and t[0] == "order":
            dofs["root"] = t[1:]
        if section == ":bonedata":
            if t[0] == "name":
                current = t[1]
                dofs[current] = []
            elif t[0] == "dof":
                dofs[current] = t[1:]
    return dofs


def read_amc(asf, amc):
    dofs = read_asf(asf)
    out = []
    for raw in open(amc):
        t = tokens(raw)
        if not t or t[0].startswith(":"):
            continue
        if t[0].lstrip("-").isdigit():
            out.append("frame %s" % t[0])
            continue
        names = dofs[t[0]]
        out.append(t[0] + " " + " ".join("%s=%s" % (n, v) for n, v in zip(names, t[1:])))
    return out


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "write":
        write_all(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "read":
        print("\n".join(read_amc(sys.argv[2], sys.argv[3])))
    else:
        sys.exit(__doc__)
