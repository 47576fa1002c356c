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
Arrays are written raw; a file of a million models takes minutes and
gigabytes to write, a million plain ones (58 MB) a few seconds."""

import argparse
import array
import os
import random
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fbx_container as fc  # noqa: E402
from fbx_many_models import connect, copy_record  # noqa: E402


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("kind", choices=["wild-indices", "materials", "models"])
    parser.add_argument("out")
    parser.add_argument("count", type=int)
    parser.add_argument("--source", default="/usr/share/assimp/models/FBX/box.fbx")
    parser.add_argument("--seed", type=int, default=179)
    parser.add_argument("--in-range", action="store_true")
    parser.add_argument("--polygon", type=int, default=4)
    parser.add_argument("--plain", action="store_true")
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
