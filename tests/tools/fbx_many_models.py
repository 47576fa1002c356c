#!/usr/bin/env python3
"""An FBX file whose first geometry is shown by many models: the model that
shows it is copied COUNT times, each copy below the scene's root on a square
grid (copy k at spacing * (column - side / 2), spacing * (row - side / 2), 0 of
its Lcl Translation, side = ceil(sqrt(COUNT))), with the model's other
properties (a geometric offset among them) as they stand. The copies share
the one geometry; with --own-geometry each copy is given its own copy of the
geometry instead, as an exporter that does not instance writes them.

    fbx_many_models.py SOURCE OUT COUNT [--spacing S] [--own-geometry]

The file is written as the source was (binary or ASCII)."""

import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fbx_container as fc  # noqa: E402


def copy_record(record):
    return fc.Record(record.name, [fc.Value(v.code, v.data, v.encoding, v.payload) for v in record.values],
                     [copy_record(c) for c in record.children], record.block, record.closed)


def set_translation(model, x, y):
    props = next((c for c in model.children if c.name == b"Properties70"), None)
    if props is None:
        props = fc.Record(b"Properties70", block=True)
        model.children.append(props)
    props.children = [p for p in props.children if not (p.values and p.values[0].data == b"Lcl Translation")]
    props.children.append(fc.Record(b"P", [fc.Value("S", b"Lcl Translation"), fc.Value("S", b"Lcl Translation"),
                                           fc.Value("S", b""), fc.Value("S", b"A"), fc.Value("D", float(x)),
                                           fc.Value("D", float(y)), fc.Value("D", 0.0)]))
    props.block = True


def connect(connections, child, parent):
    connections.children.append(fc.Record(b"C", [fc.Value("S", b"OO"), fc.Value("L", child), fc.Value("L", parent)]))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source")
    parser.add_argument("out")
    parser.add_argument("count", type=int)
    parser.add_argument("--spacing", type=float, default=1.0)
    parser.add_argument("--own-geometry", action="store_true")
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
    next_id = max(r.values[0].data for r in objects.children if r.values and isinstance(r.values[0].data, int)) + 1
    side = int(math.ceil(math.sqrt(args.count)))
    for k in range(args.count):
        copy = copy_record(model)
        copy.values[0] = fc.Value("L", next_id)
        model_id = next_id
        next_id += 1
        set_translation(copy, args.spacing * (k % side - side // 2), args.spacing * (k // side - side // 2))
        objects.children.append(copy)
        shown = geometry_id
        if args.own_geometry:
            own = copy_record(geometry)
            own.values[0] = fc.Value("L", next_id)
            shown = next_id
            next_id += 1
            objects.children.append(own)
        connect(connections, shown, model_id)
        connect(connections, model_id, 0)
    with open(args.out, "wb") as f:
        f.write(fc.write_doc(doc, doc.binary))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
