#!/usr/bin/env python3
"""Large damaged FBX files made from a small binary one (assimp-testmodels'
box.fbx by default): its first mesh, its model and its material are kept and
one part of the file is blown up.

    fbx_large_damage.py KIND OUT COUNT [--source FBX] [--seed N]

KIND:
  wild-indices  the mesh's PolygonVertexIndex holds COUNT entries pointing
                anywhere in the int32 range, its points kept; with
                --in-range the entries name the mesh's points and one in
                --polygon (default 4) ends a polygon, so that one polygon
                of COUNT corners is made with --polygon 0;
  materials     COUNT plain materials, every one connected to the model;
  models        COUNT models below the root, each showing the one geometry
                and connected to the material; with --plain the models
                are bare records (a number, a name and a kind, no block)
                connected to nothing, written straight as bytes.
  slow-array    the mesh's PolygonVertexIndex is a zlib stream of COUNT
                deflate blocks (rounded up to a multiple of 8), each with
                code tables of its own and one zero byte of output, so that
                its inflate takes about a second for every 14 MB of the
                stream (about 12 bytes a block) while its output stays
                small; with --ahead the mesh's Vertices are written
                compressed too, repeated to 64 KiB, so that the reader
                inflates both ahead of their reads on its workers.
Other arrays are written raw; a file of a million models takes minutes and
gigabytes to write, a million plain ones (58 MB) a few seconds."""

import argparse
import array
import os
import random
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fbx_container as fc  # noqa: E402
from fbx_many_models import connect, copy_record  # noqa: E402


def slow_blocks(count):
    """A zlib stream of count dynamic deflate blocks (a multiple of 8), each
    of one zero literal: its own code-length code, a literal/length code of
    two symbols (0 and end of block, one bit each) and no distance code.
    Eight blocks take 95 whole bytes, repeated; a final empty stored block
    and the Adler-32 of the count zero bytes end it."""
    bits = []

    def put(value, n):  # a field, low bit first
        bits.extend((value >> k) & 1 for k in range(n))

    def code(value, n):  # a Huffman code, high bit first
        bits.extend((value >> k) & 1 for k in range(n - 1, -1, -1))

    order = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15]
    lengths = {18: 1, 0: 2, 1: 2}  # code-length codes: 18 "0", 0 "10", 1 "11"
    for _ in range(8):
        put(0, 1), put(2, 2), put(0, 5), put(0, 5), put(14, 4)  # dynamic; 257 + 1 codes; 18 lengths
        for symbol in order[:18]:
            put(lengths.get(symbol, 0), 3)
        code(3, 2)  # literal 0: one bit
        code(0, 1), put(138 - 11, 7)  # literals 1 to 138: none
        code(0, 1), put(117 - 11, 7)  # literals 139 to 255: none
        code(3, 2)  # end of block: one bit
        code(2, 2)  # no distance code
        code(0, 1)  # the literal
        code(1, 1)  # end of block
    assert len(bits) % 8 == 0
    unit = bytes(sum(b << k for k, b in enumerate(bits[i:i + 8])) for i in range(0, len(bits), 8))
    units = (count + 7) // 8
    size = units * 8
    return (b"\x78\x01" + unit * units + b"\x01\x00\x00\xff\xff"
            + struct.pack(">I", zlib.adler32(bytes(size)))), size


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("kind", choices=["wild-indices", "materials", "models", "slow-array"])
    parser.add_argument("out")
    parser.add_argument("count", type=int)
    parser.add_argument("--source", default="/usr/share/assimp/models/FBX/box.fbx")
    parser.add_argument("--seed", type=int, default=179)
    parser.add_argument("--in-range", action="store_true")
    parser.add_argument("--polygon", type=int, default=4)
    parser.add_argument("--plain", action="store_true")
    parser.add_argument("--ahead", action="store_true")
    args = parser.parse_args(argv)
    with open(args.source, "rb") as f:
        doc = fc.read_bytes(f.read())
    objects = fc.find_record(doc.records, b"Objects")
    connections = fc.find_record(doc.records, b"Connections")
    geometry = next(r for r in objects.children if r.name == b"Geometry" and r.values)
    geometry_id = geometry.values[0].data
    models = {r.values[0].data: r for r in objects.children if r.name == b"Model" and r.values}
    model = next(models[c.values[2].data] for c in connections.children
                 if len(c.values) >= 3 and c.values[1].data == geometry_id and c.values[2].data in models)
    model_id = model.values[0].data
    material = next((r for r in objects.children if r.name == b"Material" and r.values), None)
    next_id = max(r.values[0].data for r in objects.children if r.values and isinstance(r.values[0].data, int)) + 1
    rng = random.Random(args.seed)

    if args.kind == "models" and args.plain:
        with open(args.out, "wb") as f:
            f.write(fc.write_binary(doc, extend=lambda record, out: plain_models(
                record, objects, out, doc.version >= 7500, next_id, args.count)))
        return 0
    if args.kind == "wild-indices":
        if args.in_range:
            vertices = next(c for c in geometry.children if c.name == b"Vertices")
            points = max(len(vertices.values[0].data) // 3, 1)
            values = array.array("i", (rng.randrange(points) for _ in range(args.count)))
            for k in range(args.count):
                if (args.polygon > 0 and rng.randrange(args.polygon) == 0) or k == args.count - 1:
                    values[k] = ~values[k]
        else:
            values = array.array("i", (rng.randint(-2**31, 2**31 - 1) for _ in range(args.count)))
        for child in geometry.children:
            if child.name == b"PolygonVertexIndex":
                child.values = [fc.Value("i", values, 0)]
    elif args.kind == "slow-array":
        stream, size = slow_blocks(args.count)
        for child in geometry.children:
            if child.name == b"PolygonVertexIndex":
                child.values = [fc.Value("i", range(size // 4), 1, stream)]
            elif child.name == b"Vertices" and args.ahead:
                points = array.array("d", child.values[0].data)
                points *= (65536 // (8 * len(points))) + 1
                child.values = [fc.Value("d", points, 1, zlib.compress(points.tobytes()))]
    elif args.kind == "materials":
        if material is None:
            raise SystemExit("the source has no material")
        # Plain materials of their own names (the source's keeps its
        # properties), written small.
        for k in range(args.count):
            objects.children.append(fc.Record(b"Material", [
                fc.Value("L", next_id), fc.Value("S", b"Material%d\x00\x01Material" % k), fc.Value("S", b"")], [
                fc.Record(b"Version", [fc.Value("I", 102)]), fc.Record(b"ShadingModel", [fc.Value("S", b"phong")]),
                fc.Record(b"MultiLayer", [fc.Value("I", 0)])], True))
            connect(connections, next_id, model_id)
            next_id += 1
    else:
        for k in range(args.count):
            copy = copy_record(model)
            copy.values[0] = fc.Value("L", next_id)
            copy.values[1] = fc.Value("S", b"Model%d\x00\x01Model" % k)
            objects.children.append(copy)
            connect(connections, geometry_id, next_id)
            if material is not None:
                connect(connections, material.values[0].data, next_id)
            connect(connections, next_id, 0)
            next_id += 1
    with open(args.out, "wb") as f:
        f.write(fc.write_doc(doc, True))
    return 0


def plain_models(record, objects, out, wide, first_id, count):
    """Appends `count` bare Model records to the Objects block as bytes."""
    if record is not objects:
        return
    head = struct.Struct("<QQQ" if wide else "<III")
    kind = b"S" + struct.pack("<I", 4) + b"Null"
    fixed = head.size + 1 + len(b"Model")
    for k in range(count):
        name = b"Model%d\x00\x01Model" % k
        values = b"L" + struct.pack("<q", first_id + k) + b"S" + struct.pack("<I", len(name)) + name + kind
        out += head.pack(len(out) + fixed + len(values), 3, len(values)) + b"\x05Model" + values


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
