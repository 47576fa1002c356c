#!/usr/bin/env python3
"""Tag lists of Cinema 4D container files in the forms of older files, for
the library's geometry tests (the library reads these forms but never
writes them).

Built on c4d_hyperfile's writer, from the data tag record layouts alone. A
fixture is a chunk 1000 holding a tag list chunk 110100 whose members are
tag chunks (id: the tag type) holding the tag's data chunk.

Command line:
  c4d_geometry.py fixture NAME OUT     write one of FIXTURES
  c4d_geometry.py fixtures DIR         write every fixture as DIR/NAME.c4d
  c4d_geometry.py packed16 VALUE...    16-bit packed reals for the values
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import c4d_hyperfile as hf  # noqa: E402

SCALES = (0.0002, 0.002, 0.02, 0.2)


def packed16(value):
    """The 16-bit packed real nearest to value: the smallest scale whose
    13-bit magnitude holds it."""
    sign = 0x8000 if value < 0 else 0
    mag = abs(value)
    for i, s in enumerate(SCALES):
        n = int(round(mag / s))
        if n <= 0x1FFF:
            return struct.unpack('>h', struct.pack('>H', sign | (i << 13) | n))[0]
    return struct.unpack('>h', struct.pack('>H', sign | (3 << 13) | 0x1FFF))[0]


def cleared_low_bit(f):
    (bits,) = struct.unpack('>I', struct.pack('>f', f))
    return struct.unpack('>f', struct.pack('>I', bits & ~1))[0]


def tag(tag_type, level, items):
    return ('chunk', tag_type, 0, [('chunk', tag_type, level, items)])


def tag_list(members):
    return [('chunk', 1000, 0, [('chunk', 110100, 0, members)])]


# Corners (u, v, w) of two polygons, used by the UVW forms.
UVW_CORNERS = [(0.25, 0.5, 0.0), (1.0, 0.75, 0.0), (-0.5, 0.125, 0.0), (0.6, -0.001, 0.0),
               (0.1, 0.2, 1.0), (0.3, 0.4, 0.0), (0.5, 0.6, 0.0), (0.7, 0.8, 0.0)]
POINTS = [1.0, 2.0, 3.0, -4.5, 0.25, 6.0, 7.0, -8.0, 9.5]


def _before_11600():
    """Version 11000: vector and polygon arrays (tags 133, 134), int16
    normals, a weight map with its name string, both old UVW forms."""
    int16_uvw = [packed16(c) for corner in UVW_CORNERS for c in corner]
    vectors = [c for corner in UVW_CORNERS for c in corner]
    return tag_list([
        tag(5600, 0, [('vector_array', POINTS)]),
        tag(5604, 0, [('polygon_array', 1, [0, 1, 2, 2, 2, 1, 0, 65535])]),
        tag(5604, 0, [('polygon_array', 0, [0, 1, 2, 3])]),
        tag(5711, 0, [('int16_array', list(range(-12, 12)))]),
        tag(5682, 0, [('string', 'Weights'), ('float_array', [0.5, 1.0, -2.0])]),
        tag(5671, 0, [('int16_array', int16_uvw)]),
        tag(5671, 2, [('int16_array', [1, 2, 3]), ('vector_array', vectors), ('bool', 1)]),
    ])


def _before_11924():
    """Version 11900: the old arrays for points, typed arrays in the older
    header layout, the UVW float array of level 2 (16 floats: 2 polygons)."""
    floats = [0.25, 0.5, 1.0, 0.75, -0.5, 0.125, 0.6, -0.001,
              0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8]
    # Each corner's v with its lowest bit clear, as the 2D form keeps it.
    floats = [f if i % 2 == 0 else cleared_low_bit(f) for i, f in enumerate(floats)]
    words = []
    for u, v, _ in UVW_CORNERS[:4]:
        words += [struct.unpack('>i', struct.pack('>f', u))[0],
                  struct.unpack('>i', struct.pack('>f', v))[0] & ~1]
    return tag_list([
        tag(5600, 0, [('vector_array', POINTS)]),
        tag(5671, 2, [('float_array', floats), ('bool', 1)]),
        tag(5671, 1, [('int32', 1), ('array', 3, words)]),
        tag(5682, 0, [('string', 'Kept'), ('float_array', [0.25])]),
    ])


def _legacy_7400():
    """Version 7400: a weight map's string names the tag."""
    return tag_list([tag(5682, 0, [('string', 'Legacy'), ('float_array', [0.75, 0.5])])])


def _float_mode():
    """An XC4D file: reals are singles, also in vector arrays."""
    return tag_list([
        tag(5600, 0, [('vector_array', POINTS)]),
        tag(5617, 0, [('int32', 1), ('vector', 1.0, -2.0, 0.5), ('vector', 0.25, 4.0, -8.0)]),
    ])


FIXTURES = {
    # name: (magic, version, items)
    'before11600': (b'QC4D', 11000, _before_11600),
    'before11924': (b'QC4D', 11900, _before_11924),
    'legacy7400': (b'QC4D', 7400, _legacy_7400),
    'floatmode': (b'XC4D', 6000, _float_mode),
}


def fixture(name):
    magic, version, items = FIXTURES[name]
    return hf.write(items(), magic, hf.SCENE, version)


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip())
        return 2
    if argv[1] == 'fixture' and len(argv) == 4:
        open(argv[3], 'wb').write(fixture(argv[2]))
        return 0
    if argv[1] == 'fixtures' and len(argv) == 3:
        for name in FIXTURES:
            open(os.path.join(argv[2], name + '.c4d'), 'wb').write(fixture(name))
        return 0
    if argv[1] == 'packed16':
        print(' '.join('%d' % packed16(float(v)) for v in argv[2:]))
        return 0
    print('unknown command', file=sys.stderr)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
