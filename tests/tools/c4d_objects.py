#!/usr/bin/env python3
"""Object records of Cinema 4D container files, for the library's peer tests.

Built on c4d_hyperfile's writer and reader and written from the record
layouts alone. A list file is a chunk 1000 holding an object list chunk
110100 whose member chunks (id = the object's stored type) hold, after the
element records (110050, 110068, 110069), the class data 110064 (type, an
int32, the name, then the class's values), the child list 110100, the tag
list 110108 and the object record 110052.

Object record of files from version 11600 (levels 8 and 9):
  vector pos, vector scale, vector rot, int32 s901, int32 s902, int32 s906,
  bool s909, vector colour, int32 colour mode, vector v912, int32 s913,
  matrix aux, bool cache1 [+ one chunk], bool cache2 [+ one chunk],
  uint32 frozen flags, [six vectors when flags & 0xE: frozen pos, frozen
  scale, frozen rot, abs pos, abs scale, abs rot], int32 rotation order.

Command line:
  c4d_objects.py dump FILE           one line per object record (see dump())
  c4d_objects.py write NAME OUT      an object list in a layout of FIXTURES
  c4d_objects.py write-all FOLDER    every fixture, as FOLDER/NAME.c4d
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import c4d_hyperfile as hf  # noqa: E402


class Error(Exception):
    pass


def vec(it):
    if it[0] != 'vector':
        raise Error('expected a vector, found %s' % it[0])
    return '(%s %s %s)' % tuple(hf.g(v) for v in it[1:4])


def take(items, kind):
    if not items:
        raise Error('record ends before a %s' % kind)
    it = items.pop(0)
    if it[0] != kind:
        raise Error('expected %s, found %s' % (kind, it[0]))
    return it


def record_lines(level, items):
    """The current layout, checked value by value."""
    items = list(items)
    pos, scale, rot = (vec(take(items, 'vector')) for _ in range(3))
    s901, s902, s906 = (take(items, 'int32')[1] for _ in range(3))
    s909 = take(items, 'bool')[1]
    colour = vec(take(items, 'vector'))
    mode = take(items, 'int32')[1]
    v912 = vec(take(items, 'vector'))
    s913 = take(items, 'int32')[1]
    aux = ' '.join(hf.g(v) for v in take(items, 'matrix')[1])
    caches = []
    for _ in range(2):
        flag = take(items, 'bool')[1]
        caches.append(flag)
        if flag:
            take(items, 'chunk')
    flags = take(items, 'uint32')[1]
    lines = ['record level=%d pos=%s scale=%s rot=%s' % (level, pos, scale, rot),
             'settings 901=%d 902=%d 906=%d 909=%d colour=%s mode=%d 912=%s 913=%d' % (
                 s901, s902, s906, s909, colour, mode, v912, s913),
             'aux %s' % aux,
             'caches %d %d frozen 0x%x' % (caches[0], caches[1], flags)]
    if flags & 0xE:
        names = ['pos', 'scale', 'rot', 'abspos', 'absscale', 'absrot']
        lines.append('frozen ' + ' '.join('%s=%s' % (n, vec(take(items, 'vector'))) for n in names))
    if level >= 8:
        lines.append('order %d' % take(items, 'int32')[1])
    if items:
        raise Error('%d values after the record' % len(items))
    return lines


def object_lines(member, indent=''):
    _, member_id, _, chunks = member
    lines = [indent + 'object %d' % member_id]
    for c in chunks:
        if c[0] != 'chunk':
            raise Error('a value between the chunks of an object')
        cid, level, items = c[1], c[2], list(c[3])
        if cid == 110050:
            entries = dict((e[0], e[1]) for e in items[2][2]) if items[2][0] == 'container' else {}
            name = [it for it in items if it[0] == 'string'][0][1]
            line = 'element name=%s' % name
            if 1020800 in entries:
                line += ' checksum=%d' % entries[1020800][1]
            lines.append(indent + line)
        elif cid in (110068, 110069):
            continue
        elif cid == 110064:
            t = take(items, 'int32')[1]
            zero = take(items, 'int32')[1]
            name = take(items, 'string')[1]
            lines.append(indent + 'data level=%d type=%d zero=%d name=%s values=%d' % (
                level, t, zero, name, len(items)))
            lines += [indent + '  ' + line for line in hf.dump(items)]
        elif cid == 110100:
            lines.append(indent + 'children')
            for sub in items:
                if sub[0] != 'chunk' or sub[1] != 110100:
                    raise Error('child list without its list chunk')
                for child in sub[3]:
                    lines += object_lines(child, indent + '  ')
        elif cid == 110108:
            lines.append(indent + 'tags')
        elif cid == 110052:
            lines += [indent + line for line in record_lines(level, items)]
        else:
            lines.append(indent + 'chunk %d' % cid)
    return lines


def dump(data):
    _, items = hf.read(data)
    if len(items) != 1 or items[0][1] != 1000:
        raise Error('not a list file')
    lines = []
    for c in items[0][3]:
        if c[0] != 'chunk' or c[1] != 110100:
            raise Error('not an object list')
        for member in c[3]:
            lines += object_lines(member)
    return lines


# ---- Fixtures: layouts the library reads but never writes ------------------

def matrix(off=(0, 0, 0), x=(1, 0, 0), y=(0, 1, 0), z=(0, 0, 1)):
    return ('matrix', list(off) + list(x) + list(y) + list(z))


def data_chunk(t, name, values=(), level=0):
    return ('chunk', 110064, level, [('int32', t), ('int32', 0), ('string', name)] + list(values))


def list_file(members, version):
    return hf.write([('chunk', 1000, 0, [('chunk', 110100, 0, members)])], version=version)


def legacy_7000():
    """Below 7500: container, vectors, two matrices (the second mirrors x),
    the name, three settings (level 1)."""
    rec = [('container', 0, [(5, ('v_int32', 9))]), ('vector', 1, 2, 3), ('vector', 2, 2, 2),
           ('vector', 0.5, 0, 0), matrix(), matrix(x=(-1, 0, 0)), ('string', 'Old name'),
           ('int32', 7), ('int32', 8), ('int32', 0)]
    return list_file([('chunk', 5140, 0, [('chunk', 110052, 1, rec)])], 7000)


def layout_9000():
    """7500 to 11600, level 6: mirror on z, colour, a primary cache holding
    one object, frozen position."""
    cache_member = ('chunk', 5140, 0, [data_chunk(5140, 'Cached'), ('chunk', 110052, 0, [
        ('vector', 0, 0, 0), ('vector', 1, 1, 1), ('vector', 0, 0, 0), matrix(), matrix(),
        ('int32', 2), ('int32', 2), ('int32', 0)])])
    cache = ('chunk', 0, 0, [('chunk', 110100, 0, [cache_member])])
    rec = [('vector', 1, 2, 3), ('vector', 2, 3, 4), ('vector', 0.25, 0.5, 0.75), matrix(),
           matrix(z=(0, 0, -1)), ('int32', 3), ('int32', 4), ('int32', 0),
           ('bool', 1), ('bool', 1), ('vector', 0.1, 0.2, 0.3), ('int32', 1),
           ('vector', 5, 6, 7), ('int32', 13), matrix(off=(9, 9, 9)),
           ('bool', 1), cache, ('bool', 0), ('uint32', 0x2),
           ('vector', 10, 0, 0), ('vector', 1, 1, 1), ('vector', 0, 0, 0),
           ('vector', 11, 2, 3), ('vector', 2, 3, 4), ('vector', 0.25, 0.5, 0.75)]
    return list_file([('chunk', 5140, 0, [data_chunk(5140, 'Middle'), ('chunk', 110052, 6, rec)])], 9000)


def current(level, order, frozen_flags=0):
    rec = [('vector', 1, 0, 0), ('vector', 1, 1, 1), ('vector', 0.5, 0, 0), ('int32', 2), ('int32', 2),
           ('int32', 0), ('bool', 0), ('vector', 1, 1, 1), ('int32', 0), ('vector', 0, 0, 0),
           ('int32', 0), matrix(), ('bool', 0), ('bool', 0), ('uint32', frozen_flags)]
    if frozen_flags & 0xE:
        rec += [('vector', 0, 0, 0), ('vector', 1, 1, 1), ('vector', 0.3, 0, 0),
                ('vector', 1, 0, 0), ('vector', 1, 1, 1), ('vector', 0.8, 0, 0)]
    return rec + [('int32', order)]


def unknown_kinds(version):
    """An object of a kind without a class (5141) whose class data carries
    values and a nested chunk, and a level 8 record whose order is
    present but not taken."""
    values = [('int32', 7), ('vector', 1.5, -2, 3), ('chunk', 77, 2, [('string', 'inner'), ('bool', 1)]),
              ('uint32', 0xDEADBEEF)]
    if version < 11600:
        # Older files lay the record out differently: the class data alone.
        return list_file([('chunk', 5154, 0, [data_chunk(5141, 'Kept', values, level=3)])], version)
    members = [('chunk', 5154, 0, [data_chunk(5141, 'Kept', values, level=3), ('chunk', 110052, 8, current(8, 2))]),
               ('chunk', 5140, 0, [data_chunk(5140, 'Ordered'), ('chunk', 110052, 9, current(9, 4, 0x4))])]
    return list_file(members, version)


FIXTURES = {
    'legacy7000': legacy_7000,
    'layout9000': layout_9000,
    'unknown11600': lambda: unknown_kinds(11600),
    'unknown11000': lambda: unknown_kinds(11000),
}


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip())
        return 2
    try:
        if argv[1] == 'dump':
            print('\n'.join(dump(open(argv[2], 'rb').read())))
        elif argv[1] == 'write' and len(argv) >= 4 and argv[2] in FIXTURES:
            open(argv[3], 'wb').write(FIXTURES[argv[2]]())
        elif argv[1] == 'write-all':
            for name, make in FIXTURES.items():
                open(os.path.join(argv[2], name + '.c4d'), 'wb').write(make())
        else:
            print('unknown command', file=sys.stderr)
            return 2
    except (Error, hf.Error, struct.error, OSError, IndexError, TypeError, KeyError) as e:
        print('error: %s' % e, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
