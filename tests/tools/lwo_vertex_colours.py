#!/usr/bin/python3
"""Writes a LightWave LWO2 square from -1 to 1 in x and y (z = 0), split into
two triangles, with an RGB vertex colour map that its one white surface
draws: the two points at x = -1 are red, the two at x = 1 green.

usage: lwo_vertex_colours.py OUTPUT.lwo
"""
import struct
import sys


def s0(text):
    """A null-terminated string padded to an even length."""
    data = text.encode("ascii") + b"\0"
    return data + (b"\0" if len(data) % 2 else b"")


def chunk(tag, data):
    out = tag + struct.pack(">I", len(data)) + data
    return out + (b"\0" if len(data) % 2 else b"")


def sub_chunk(tag, data):
    out = tag + struct.pack(">H", len(data)) + data
    return out + (b"\0" if len(data) % 2 else b"")


def vx(index):
    return struct.pack(">H", index)


points = [(-1.0, -1.0, 0.0), (1.0, -1.0, 0.0), (1.0, 1.0, 0.0), (-1.0, 1.0, 0.0)]
colours = [(1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 1.0, 0.0), (1.0, 0.0, 0.0)]
# Clockwise as seen from the front (-z), as LightWave faces polygons.
triangles = [(0, 3, 2), (0, 2, 1)]

body = b"LWO2"
body += chunk(b"TAGS", s0("Painted"))
body += chunk(b"LAYR", struct.pack(">HH3f", 0, 0, 0.0, 0.0, 0.0) + s0("Layer"))
body += chunk(b"PNTS", b"".join(struct.pack(">3f", *p) for p in points))
body += chunk(b"VMAP", b"RGB " + struct.pack(">H", 3) + s0("Paint") +
              b"".join(vx(i) + struct.pack(">3f", *c) for i, c in enumerate(colours)))
body += chunk(b"POLS", b"FACE" + b"".join(struct.pack(">H", 3) + b"".join(vx(i) for i in t) for t in triangles))
body += chunk(b"PTAG", b"SURF" + b"".join(vx(i) + struct.pack(">H", 0) for i in range(len(triangles))))
surface = s0("Painted") + s0("")
surface += sub_chunk(b"COLR", struct.pack(">3f", 1.0, 1.0, 1.0) + vx(0))
surface += sub_chunk(b"DIFF", struct.pack(">f", 1.0) + vx(0))
surface += sub_chunk(b"VCOL", struct.pack(">f", 1.0) + vx(0) + b"RGB " + s0("Paint"))
body += chunk(b"SURF", surface)

with open(sys.argv[1], "wb") as f:
    f.write(b"FORM" + struct.pack(">I", len(body)) + body)
