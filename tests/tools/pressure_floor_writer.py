#!/usr/bin/env python3
"""Writes captured pressure-floor data (".fr") for the tests.

  pressure_floor_writer.py OUT [--size W H] [--frames N] [--cell X Y]
                           [--from F] [--value V] [--claim N]

The layout, little-endian: 8 bytes the reader skips, width and height
(signed 32-bit), the frame count (unsigned 32-bit), then per frame a 64-bit
time stamp and width x height 32-bit floats, row after row. Every cell is 0
except cell (X, Y) (column, row), which holds V from frame F on. --claim
writes another frame count into the header than the frames written (a file
shorter than its header says).

tests/data/player/fields/hot-cell.fr is
  pressure_floor_writer.py hot-cell.fr --size 8 8 --frames 60 --cell 5 2 --from 10
and tests/data/player/fields/hot-cell-short.fr the same with --frames 3 --claim 60.
"""
import argparse
import struct


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--size", type=int, nargs=2, default=[8, 8])
    parser.add_argument("--frames", type=int, default=60)
    parser.add_argument("--cell", type=int, nargs=2, default=[5, 2])
    parser.add_argument("--from", dest="first", type=int, default=10)
    parser.add_argument("--value", type=float, default=1.0)
    parser.add_argument("--claim", type=int)
    args = parser.parse_args()
    width, height = args.size
    claim = args.frames if args.claim is None else args.claim
    data = bytearray(b"PFLOOR01")
    data += struct.pack("<iiI", width, height, claim)
    for frame in range(args.frames):
        # Stamps at 25 frames a second: the reader ignores them.
        data += struct.pack("<d", frame / 25.0)
        for row in range(height):
            for column in range(width):
                hot = frame >= args.first and (column, row) == tuple(args.cell)
                data += struct.pack("<f", args.value if hot else 0.0)
    with open(args.out, "wb") as out:
        out.write(bytes(data))


if __name__ == "__main__":
    main()
