#!/usr/bin/env python3
"""Writer and reader of the TRC and AOA optical-marker text formats, and the fixtures of tests/data/motion.

Writes each fixture with the writer below, reads it back with the reader below and stores what the reader found
next to it as <fixture>.expected: one line per marker entry, "frame entry x y z occluded", positions in
centimetres (TRC fields scaled by the file's unit, AOA numbers as they are), occluded 1 for an empty TRC field or
an all-zero AOA line. The engine's readers are tested against those files.

Run from the repository root:  python3 tests/tools/make_markers.py
"""
import os
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "motion")


# ---- TRC ----------------------------------------------------------------------------------------------------------

def trc_text(kind, rate, units, first_frame, names, frames, names_per_line=None, axis_case="upper"):
    """frames: list of lists of (x, y, z) in file units, or None for an occluded marker. A frame may hold more
    entries than there are names."""
    lines = ["PathFileType\t%d\t(X/Y/Z)\tfixture.trc\t" % kind]
    words = ["DataRate", "CameraRate", "NumFrames", "NumMarkers", "Units"]
    if kind == 4:
        words += ["OrigDataRate", "OrigDataStartFrame", "OrigNumFrames"]
    lines.append("\t".join(words) + "\t")
    values = ["%.2f" % rate, "%.2f" % rate, "%d" % len(frames), "%d" % len(names), units]
    if kind == 4:
        values += ["%.2f" % rate, "%d" % first_frame, "%d" % len(frames)]
    lines.append("\t".join(values) + "\t")
    per_line = names_per_line or len(names)
    name_lines = []
    for start in range(0, len(names), per_line):
        chunk = names[start:start + per_line]
        name_lines.append("".join("%s\t\t\t" % n for n in chunk))
    lines.append("Frame#\tTime\t" + name_lines[0])
    lines.extend(name_lines[1:])
    axes = "".join("X%d\tY%d\tZ%d\t" % (i, i, i) for i in range(1, len(names) + 1))
    if axis_case == "mixed":
        axes = axes.replace("Y", "y")
    lines.append("\t\t" + axes)
    lines.append("")
    for f, frame in enumerate(frames):
        row = "%d\t%.3f" % (f + first_frame, (f + first_frame - 1) / rate)
        for entry in frame:
            row += "\t\t\t" if entry is None else "\t%.5f\t%.5f\t%.5f" % entry
        lines.append(row + " ")
    return "\n".join(lines) + "\n"


def trc_read(text):
    lines = [l.rstrip("\r") for l in text.split("\n")]
    head = lines[0].split("\t")
    assert head[0].lower() == "pathfiletype" and head[1] in ("3", "4") and head[2].lower() == "(x/y/z)"
    kind = int(head[1])
    values = [v for v in lines[2].split("\t") if v != ""]
    rate, frame_count, marker_count, units = float(values[0]), int(values[2]), int(values[3]), values[4].lower()
    scale = {"m": 100.0, "cm": 1.0, "mm": 0.1}[units]
    start = (int(values[6]) - 1) / rate if kind == 4 else 0.0
    names = []
    row = 3
    tokens = [t for t in lines[row].split("\t") if t != ""][2:]
    while len(names) < marker_count:
        if not tokens:
            row += 1
            tokens = [t for t in lines[row].split("\t") if t != ""]
            continue
        token = tokens.pop(0).replace(" ", "_")
        names.append("*Unnamed_%d" % (len(names) + 1) if "Unnamed" in token else token)
    row += 1
    axes = []
    while len(axes) < 3 * marker_count:
        axes += [t for t in lines[row].split("\t") if t != ""]
        row += 1
    for j, word in enumerate(axes):
        assert word[0].upper() == "XYZ"[j % 3]
    data = [l for l in lines[row:] if l.strip("\t\r ") != ""]
    frames = []
    for line in data[:frame_count]:
        fields = line.rstrip(" ").split("\t")[2:]
        entries = []
        for m in range(0, len(fields) - len(fields) % 3, 3):
            xyz = fields[m:m + 3]
            if all(v == "" for v in xyz):
                entries.append((0.0, 0.0, 0.0, 1))
            else:
                entries.append(tuple(float(v) * scale for v in xyz) + (0,))
        frames.append(entries)
    return {"names": names, "rate": rate, "start": start, "frames": frames}


# ---- AOA ----------------------------------------------------------------------------------------------------------

def aoa_text(rate, frames, preamble=(), header=None):
    lines = list(preamble)
    markers = len(frames[0]) if frames else 0
    lines.append(header or "frames = %d markers = %d Hz = %g" % (len(frames), markers, rate))
    for frame in frames:
        for x, y, z in frame:
            lines.append("%g %g %g" % (x, y, z))
    return "\n".join(lines) + "\n"


def aoa_read(text):
    tokens_by_line = [l.split() for l in text.split("\n")]
    for i, tokens in enumerate(tokens_by_line):
        if tokens and any(t.lower() == "frames" for t in tokens):
            k = [t.lower() for t in tokens].index("frames")
            t = tokens[k:]
            assert t[1] == "=" and t[3].lower() == "markers" and t[4] == "=" and t[6].lower() == "hz" and t[7] == "="
            frame_count, marker_count, rate = int(t[2]), int(t[5]), float(t[8])
            body = [l for l in tokens_by_line[i + 1:] if l]
            break
    else:
        raise ValueError("no header")
    frames = []
    for f in range(frame_count):
        entries = []
        for m in range(marker_count):
            x, y, z = (float(v) for v in body[f * marker_count + m][:3])
            entries.append((x, y, z, 1 if x == 0 and y == 0 and z == 0 else 0))
        frames.append(entries)
    names = ["Marker%d" % (i + 1) for i in range(marker_count)]
    return {"names": names, "rate": rate, "start": 0.0, "frames": frames}


# ---- fixtures -----------------------------------------------------------------------------------------------------

def expected_text(parsed):
    out = ["# names: " + "|".join(parsed["names"]), "# rate: %r start: %r" % (parsed["rate"], parsed["start"])]
    for f, frame in enumerate(parsed["frames"]):
        for e, (x, y, z, occluded) in enumerate(frame):
            out.append("%d %d %.6f %.6f %.6f %d" % (f, e, x, y, z, occluded))
    return "\n".join(out) + "\n"


def write(name, text, reader=None):
    with open(os.path.join(OUT, name), "w", newline="") as f:
        f.write(text)
    if reader is not None:
        with open(os.path.join(OUT, name + ".expected"), "w", newline="") as f:
            f.write(expected_text(reader(text)))


def main():
    os.makedirs(OUT, exist_ok=True)
    # Type 4 in millimetres from frame 31 at 30 Hz: a name with a blank, an "Unnamed" name, an occluded marker in
    # frames 2 and 3 (the second keeps its last position), one extra unnamed column in frame 3.
    walk = [
        [(100.0, 200.0, 300.0), (10.0, 20.0, 30.0), (-5.5, 0.25, 1000.0)],
        [(101.0, 201.0, 301.0), None, (-5.0, 0.5, 1001.0)],
        [(102.0, 202.0, 302.0), None, (-4.5, 0.75, 1002.0)],
        [(103.0, 203.0, 303.0), (13.0, 23.0, 33.0), (-4.0, 1.0, 1003.0), (7.0, 8.0, 9.0)],
    ]
    write("walk4.trc", trc_text(4, 30.0, "mm", 31, ["Left Knee", "RHip", "Unnamed 3"], walk), trc_read)
    # The same with Windows line ends.
    write("walk4-crlf.trc", trc_text(4, 30.0, "mm", 31, ["Left Knee", "RHip", "Unnamed 3"], walk)
          .replace("\n", "\r\n"), trc_read)
    # Type 3 in metres ("M"), names wrapped over two lines, lower-case axis words.
    wrapped = [[(1.0, 2.0, 3.0), (0.5, 0.25, 0.125), (0.0, 0.0, 0.0)],
               [(1.5, 2.5, 3.5), (0.75, 0.5, 0.25), (0.01, 0.02, 0.03)]]
    write("wrapped3.trc", trc_text(3, 60.0, "M", 1, ["Head", "Hand", "Foot"], wrapped, names_per_line=2,
                                   axis_case="mixed"), trc_read)
    # Free text before the header, upper-case words, a marker at exact zero in frames 2 and 3.
    aoa = [[(1.0, 2.0, 3.0), (4.0, 5.0, 6.0)],
           [(1.5, 2.5, 3.5), (0.0, 0.0, 0.0)],
           [(2.0, 3.0, 4.0), (0.0, 0.0, 0.0)]]
    write("preamble.aoa", aoa_text(60.0, aoa, preamble=("Adaptive Optics capture", "", "subject 7 take 2"),
                                   header="Frames = 3 MARKERS = 2 hz = 60"), aoa_read)
    # Refused: words joined to their numbers; counts the bytes cannot back; a unit the format does not know.
    write("joined.aoa", "frames=2 markers=1 Hz=30\n1 2 3\n4 5 6\n")
    write("huge-markers.aoa", "frames = 1 markers = 2000000000 Hz = 30\n1 2 3\n")
    write("huge-markers.trc", trc_text(3, 30.0, "mm", 1, ["A"], [[(1.0, 2.0, 3.0)]])
          .replace("\t1\t1\tmm", "\t1\t2000000000\tmm"))
    write("inch.trc", trc_text(3, 30.0, "inch", 1, ["A"], [[(1.0, 2.0, 3.0)]]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
