#!/usr/bin/python3
"""Writes a binary FBX whose one mesh is a large triangulated grid, made from a
small fixture's records (tests/data/fbx/assimp_quad_75.fbx by default) with its
points and polygons replaced and its per-corner normals and UVs left out, so
that the engine makes the normals itself. The grid spans [-1, 1] in x and y
with a gentle bump in z, so that its normals vary from point to point.

  fbx_large_grid.py OUT TRIANGLES [--template FBX] [--compress [--level N]] [--normals]

TRIANGLES is rounded to the two triangles of each cell of a square grid. The
arrays are stored uncompressed (deflated with --compress, at zlib's level N,
1 by default; 0 gives streams of stored blocks, as large as the arrays): a
10-million-triangle file is written in a minute and takes about 240 MB.
With --normals the mesh keeps the template's normal element, holding the
bump's own normal at each polygon vertex (72 bytes a triangle).
"""

import array
import math
import os
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fbx_container as fc  # noqa: E402


def grid(cells):
    """Points (x, y, z triples) and the polygon vertex index of a grid of
    cells x cells squares, two triangles each."""
    side = cells + 1
    points = array.array("d")
    step = 2.0 / cells
    for j in range(side):
        y = -1.0 + j * step
        zy = math.cos(y * 1.5)
        for i in range(side):
            x = -1.0 + i * step
            points.extend((x, y, 0.1 * math.cos(x * 1.5) * zy))
    indices = array.array("i")
    for j in range(cells):
        row = j * side
        for i in range(cells):
            a = row + i
            b = a + 1
            c = a + side
            d = c + 1
            # The last corner of each polygon is stored as -(index + 1).
            indices.extend((a, b, ~d, a, d, ~c))
    return points, indices


def corner_normals(cells, indices):
    """The bump's normal at the point of each polygon vertex."""
    side = cells + 1
    step = 2.0 / cells
    normals = array.array("d")
    for index in indices:
        point = index if index >= 0 else ~index
        x = -1.0 + (point % side) * step
        y = -1.0 + (point // side) * step
        dx = -0.15 * math.sin(x * 1.5) * math.cos(y * 1.5)
        dy = -0.15 * math.cos(x * 1.5) * math.sin(y * 1.5)
        length = math.sqrt(dx * dx + dy * dy + 1.0)
        normals.extend((-dx / length, -dy / length, 1.0 / length))
    return normals


def raw_array(code, values, compress=False, level=1):
    data = values.tobytes()
    if compress:
        return fc.Value(code, range(len(values)), 1, zlib.compress(data, level))
    return fc.Value(code, range(len(values)), 0, data)


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    out, triangles = argv[1], int(argv[2])
    template = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "fbx", "assimp_quad_75.fbx")
    if "--template" in argv:
        template = argv[argv.index("--template") + 1]
    compress = "--compress" in argv
    level = int(argv[argv.index("--level") + 1]) if "--level" in argv else 1
    normals = "--normals" in argv
    cells = max(1, int(math.isqrt(max(triangles, 2) // 2)))
    doc = fc.read_file(template)
    geometry = fc.find_record(doc.records, b"Objects", b"Geometry")
    points, indices = grid(cells)
    kept = []
    for child in geometry.children:
        if child.name == b"Vertices":
            child.values = [raw_array("d", points, compress, level)]
        elif child.name == b"PolygonVertexIndex":
            child.values = [raw_array("i", indices, compress, level)]
        elif child.name == b"LayerElementNormal" and normals:
            for element in child.children:
                if element.name == b"Normals":
                    element.values = [raw_array("d", corner_normals(cells, indices), compress, level)]
        elif child.name in (b"LayerElementNormal", b"LayerElementUV"):
            continue
        elif child.name == b"Layer":
            dropped = (b"LayerElementUV",) if normals else (b"LayerElementNormal", b"LayerElementUV")
            child.children = [e for e in child.children
                              if not any(v.data in dropped for c in e.children for v in c.values if v.code == "S")]
        kept.append(child)
    geometry.children = kept
    with open(out, "wb") as f:
        f.write(fc.write_binary(doc))
    print("%d triangles, %d points" % (2 * cells * cells, (cells + 1) * (cells + 1)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
