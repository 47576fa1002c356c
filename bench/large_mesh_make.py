#!/usr/bin/env python3
"""A Blender mesh enlarged to millions of triangles, for the large-mesh rows of whole_frame.py --model.

    bench/large_mesh_make.py SOURCE.fbx OUT.fbx [--copies 10]

SOURCE is a binary FBX written by Blender (bench/first_frame_make.py's
sphere.fbx: 1,002,000 triangles once its quads are cut, 501,002 points). OUT
holds its first mesh COPIES times over in one mesh, each copy a shell
scaled 0.2% smaller than the one before (so the frame shows the outer one),
with Blender's per-corner normals, UV indices and edges repeated for every
copy: ten copies make 10,020,000 triangles and 5,010,020 points. Arrays are
handled as bytes (no Python list of the enlarged arrays), so a ten-fold
sphere takes about half a minute.
"""
import argparse
import array
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "tools"))
import fbx_container as F  # noqa: E402


class Packed:
    """An array value already encoded: its count and zlib payload."""

    def __init__(self, code, values):
        self.count = len(values)
        self.raw = values.tobytes()
        self.code = code

    def __len__(self):
        return self.count


def packed_value(code, values):
    value = F.Value(code, Packed(code, values), 1)
    value.payload = zlib.compress(value.data.raw, 1)
    value.data.raw = None
    return value


_plain_encode = F.encode_value


def encode_value(value, version, compress_min, level):
    if isinstance(value.data, Packed):
        return value.code.encode() + struct.pack("<III", value.data.count, 1, len(value.payload)) + value.payload
    return _plain_encode(value, version, compress_min, level)


F.encode_value = encode_value


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source")
    parser.add_argument("out")
    parser.add_argument("--copies", type=int, default=10)
    args = parser.parse_args()
    doc = F.read_file(args.source)
    objects = F.find_record(doc.records, b"Objects")
    geometry = next(r for r in objects.children if r.name == b"Geometry" and
                    any(c.name == b"PolygonVertexIndex" for c in r.children))
    child = {c.name: c for c in geometry.children}
    points = array.array("d", child[b"Vertices"].values[0].data)
    corners = array.array("i", child[b"PolygonVertexIndex"].values[0].data)
    numPoints, numCorners = len(points) // 3, len(corners)
    k = args.copies
    vertices = array.array("d")
    indices = array.array("i")
    for copy in range(k):
        s = 1.0 - 0.002 * copy
        vertices.extend(v * s for v in points)
        offset = copy * numPoints
        indices.extend(i + offset if i >= 0 else i - offset for i in corners)
    child[b"Vertices"].values = [packed_value("d", vertices)]
    child[b"PolygonVertexIndex"].values = [packed_value("i", indices)]
    if b"Edges" in child:
        edges = array.array("i", child[b"Edges"].values[0].data)
        out = array.array("i")
        for copy in range(k):
            out.extend(e + copy * numCorners for e in edges)
        child[b"Edges"].values = [packed_value("i", out)]
    # Per-corner layer arrays repeat for every copy; indexed ones keep
    # their direct array.
    for element in geometry.children:
        for c in element.children:
            if c.name in (b"Normals", b"NormalsW", b"UVIndex", b"Binormals", b"Tangents") and c.values:
                v = c.values[0]
                values = array.array("d" if v.code == "d" else "i", v.data)
                c.values = [packed_value(v.code, values * k)]
    for records in (geometry.children,):
        for r in records:
            for v in r.values:
                if not isinstance(v.data, Packed):
                    v.payload = None
    with open(args.out, "wb") as f:
        f.write(F.write_doc(doc, True, 64, 1))
    print("%s: %d triangles, %d points" % (args.out, count_triangles(indices), numPoints * k))


def count_triangles(indices):
    triangles, size = 0, 0
    for i in indices:
        size += 1
        if i < 0:
            triangles += max(size - 2, 0)
            size = 0
    return triangles


if __name__ == "__main__":
    main()
