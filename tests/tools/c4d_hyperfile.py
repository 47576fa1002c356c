#!/usr/bin/env python3
"""An independent writer and reader of Cinema 4D container files (HyperFiles).

Written from the byte layouts alone (big-endian, struct), as a peer for the
library's tests. A file is a header followed by tagged values grouped into
chunks; here a file's content is a list of items:

  ('chunk', id, level, [items])         chunk start, items, chunk end
  ('bool', v) ('uint8', v) ('int32', v) ('uint32', v) ('int64', v)
  ('real', v)                           4 or 8 bytes by the file's float mode
  ('double', v)                         tag 20, always 8 bytes
  ('time', num, den) ('vector', x, y, z) ('matrix', [12 reals])
  ('memory', bytes) ('large_memory', bytes) ('image', bytes)
  ('string', text) ('filename', text)
  ('container', id, [(entry_id, value)])       chunk form (values below)
  ('flat_container', id, [(entry_id, type, item)])   flat form (tag 132)
  ('array', kind, [numbers])            typed array, layout by file version
  ('vector_array', [x, y, z, ...]) ('polygon_array', short_flag, [a, b, c, d, ...])
  ('int16_array', [...]) ('float_array', [...])
  ('raw', tag, bytes)                   a value the readers only skip

Container values (the typed value record): ('v_empty',), ('v_int32', v),
('v_real', v), ('v_time', n, d), ('v_vector', x, y, z), ('v_matrix', [12]),
('v_int64', v), ('v_memory', bytes), ('v_string', text), ('v_filename', text),
('v_container', id, [entries]), ('v_custom', type_id, level, raw_bytes) (the
bytes after the chunk header, end tag included), ('v_link', block_bytes) (the
link's memory block: "alias2", the goal id, an optional name),
('v_identifier',) (type 256: nothing follows the type).

Other test modules build on this one (tests/tools/c4d_<area>.py importing
it): Writer/Reader for bytes, dump() for the line format the library's
tests print.

Command line:
  c4d_hyperfile.py dump FILE [IDENT]         one line per value (see dump())
  c4d_hyperfile.py rewrite FILE OUT [IDENT]  read and write again
  c4d_hyperfile.py fixture NAME OUT          write one of the FIXTURES
  c4d_hyperfile.py expect NAME               the dump of a fixture's content
"""
import os
import struct
import sys

MAGICS = {b'QC4D', b'YC4D', b'XC4D', b'6C4D', b'AC4D', b'8C4D'}
SCENE = 0x43344436

FIXED = {11: 1, 12: 1, 13: 2, 14: 2, 15: 4, 16: 4, 17: 8, 18: 8, 20: 8, 21: 1,
         24: 24, 26: 96, 27: 12, 28: 48, 29: 4}
ARRAY_SIZES = {1: 1, 2: 2, 3: 4, 4: 8, 5: 4, 6: 8}
ARRAY_CODES = {1: 'B', 2: 'h', 3: 'i', 4: 'q', 5: 'f', 6: 'd'}


class Error(Exception):
    pass


def finite(v):
    return v if v == v and v not in (float('inf'), float('-inf')) else 0.0


class Writer:
    def __init__(self, magic=b'QC4D', ident=SCENE, version=13000, float_mode=None):
        self.out = bytearray()
        self.magic = magic
        self.version = version if magic == b'QC4D' else 6000
        if float_mode is None:
            float_mode = 0 if magic in (b'QC4D', b'YC4D') else 1
        self.float_mode = float_mode
        self.out += magic + struct.pack('>i', ident)
        if magic == b'QC4D':
            self.out += struct.pack('>ib', version, 1 if float_mode else 0)

    def raw(self, fmt, *v):
        self.out += struct.pack('>' + fmt, *v)

    def tag(self, t):
        self.out.append(t)

    def old_doubles(self):
        return self.version <= 11924 and not self.float_mode

    def real(self, v):
        if self.float_mode:
            try:
                b = struct.pack('>f', v)
            except OverflowError:
                b = struct.pack('>f', 0.0)
            if struct.unpack('>f', b)[0] != struct.unpack('>f', b)[0] or \
                    abs(struct.unpack('>f', b)[0]) == float('inf'):
                b = struct.pack('>f', 0.0)
            self.out += b
        else:
            self.raw('d', finite(v))

    def text(self, s):
        b = s.encode('utf-16-be', 'surrogatepass')
        self.raw('i', len(b))
        self.out += b

    def items(self, items):
        for it in items:
            self.item(it)

    def item(self, it):
        k = it[0]
        if k == 'chunk':
            self.tag(1); self.raw('ii', it[1], it[2]); self.items(it[3]); self.tag(2)
        elif k == 'bool': self.tag(21); self.raw('B', 1 if it[1] else 0)
        elif k == 'uint8': self.tag(12); self.raw('B', it[1])
        elif k == 'int32': self.tag(15); self.raw('i', it[1])
        elif k == 'uint32': self.tag(16); self.raw('I', it[1])
        elif k == 'int64': self.tag(17); self.raw('q', it[1])
        elif k == 'real': self.tag(19); self.real(it[1])
        elif k == 'double': self.tag(20); self.raw('d', finite(it[1]))
        elif k == 'time': self.tag(22); self.real(it[1]); self.real(it[2])
        elif k == 'vector':
            self.tag(23)
            for v in it[1:4]: self.real(v)
        elif k == 'matrix':
            self.tag(25)
            for v in it[1]: self.real(v)
        elif k == 'memory': self.tag(128); self.raw('i', len(it[1])); self.out += it[1]
        elif k == 'large_memory': self.tag(139); self.raw('q', len(it[1])); self.out += it[1]
        elif k == 'image': self.tag(129); self.raw('i', len(it[1])); self.out += it[1]
        elif k == 'string': self.tag(130); self.text(it[1])
        elif k == 'filename': self.tag(131); self.text(it[1])
        elif k == 'container': self.container(it[1], it[2])
        elif k == 'flat_container': self.flat_container(it[1], it[2])
        elif k == 'array': self.array(it[1], it[2])
        elif k == 'vector_array':
            self.tag(133); self.raw('i', len(it[1]) // 3 * 12)
            for v in it[1]: self.real(v)
        elif k == 'polygon_array':
            short, vals = it[1], it[2]
            self.tag(134); self.raw('i', 4 + len(vals) * (2 if short else 4)); self.raw('i', short)
            for v in vals: self.raw('H' if short else 'i', v)
        elif k == 'int16_array':
            self.tag(135); self.raw('i', 2 * len(it[1]))
            for v in it[1]: self.raw('h', v)
        elif k == 'float_array':
            self.tag(137); self.raw('i', 4 * len(it[1]))
            for v in it[1]: self.raw('f', v)
        elif k == 'raw':
            t, b = it[1], it[2]
            self.tag(t)
            if t == 136 and self.old_doubles():
                self.raw('i', len(b) // 84 * 44)  # records of 44 bytes stored as 84
            elif t >= 128:
                self.raw('i', len(b))
            self.out += b
        else:
            raise Error('unknown item %r' % (k,))

    def array(self, kind, vals):
        code, size = ARRAY_CODES[kind], ARRAY_SIZES[kind]
        self.tag(140)
        if self.version >= 11904:
            self.raw('iB', len(vals) * size + 1, kind)
        else:
            self.raw('Bi', kind, len(vals) * size)
        for v in vals:
            self.raw(code, finite(v) if kind >= 5 else v)

    def container(self, cid, entries):
        self.tag(1); self.raw('ii', 132, 1)
        self.tag(15); self.raw('i', cid)
        for eid, val in entries:
            self.tag(15); self.raw('i', eid)
            self.value(val)
        self.tag(2)

    def value(self, v):
        k = v[0]
        types = {'v_empty': 0, 'v_int32': 15, 'v_real': 19, 'v_time': 22, 'v_vector': 23,
                 'v_matrix': 25, 'v_int64': 26, 'v_memory': 128, 'v_string': 130,
                 'v_filename': 131, 'v_container': 132}
        if k == 'v_custom':
            self.tag(15); self.raw('i', v[1])
            self.tag(1); self.raw('ii', 0, v[2]); self.out += v[3]
            return
        if k == 'v_link':
            self.tag(15); self.raw('i', 133); self.item(('memory', v[1]))
            return
        if k == 'v_identifier':
            self.tag(15); self.raw('i', 256)
            return
        self.tag(15); self.raw('i', types[k])
        if k == 'v_int32': self.item(('int32', v[1]))
        elif k == 'v_real': self.item(('real', v[1]))
        elif k == 'v_time': self.item(('time', v[1], v[2]))
        elif k == 'v_vector': self.item(('vector',) + tuple(v[1:4]))
        elif k == 'v_matrix': self.item(('matrix', v[1]))
        elif k == 'v_int64': self.item(('int64', v[1]))
        elif k == 'v_memory': self.item(('memory', v[1]))
        elif k == 'v_string': self.item(('string', v[1]))
        elif k == 'v_filename': self.item(('filename', v[1]))
        elif k == 'v_container': self.container(v[1], v[2])

    def flat_container(self, cid, entries):
        body = Writer.__new__(Writer)
        body.out, body.magic, body.version, body.float_mode = bytearray(), self.magic, self.version, self.float_mode
        body.tag(15); body.raw('i', cid)
        for eid, typ, item in entries:
            body.raw('iB', eid, typ)
            body.item(item)
        body.raw('iB', -1, 3)
        self.tag(132); self.raw('i', len(body.out)); self.out += body.out


class Reader:
    def __init__(self, data, ident=SCENE):
        self.data, self.pos = bytes(data), 0
        if len(self.data) < 8:
            raise Error('too short')
        magic, got = self.data[:4], struct.unpack('>i', self.data[4:8])[0]
        if magic not in MAGICS or got != ident:
            raise Error('bad header')
        self.magic, self.pos, self.version = magic, 8, 6000
        if magic == b'QC4D':
            self.version, fm = struct.unpack('>ib', self.take(5))
            self.float_mode = 1 if fm else 0
        else:
            self.float_mode = 0 if magic == b'YC4D' else 1

    def take(self, n):
        if n < 0 or self.pos + n > len(self.data):
            raise Error('truncated at %d' % self.pos)
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def raw(self, fmt):
        v = struct.unpack('>' + fmt, self.take(struct.calcsize('>' + fmt)))
        return v[0] if len(v) == 1 else v

    def real(self):
        return finite(self.raw('f') if self.float_mode else self.raw('d'))

    def text(self):
        n = self.raw('i')
        b = self.take(n)
        return b[:n - (n & 1)].decode('utf-16-be', 'surrogatepass')

    def items(self, until_end):
        out = []
        while self.pos < len(self.data):
            t = self.raw('B')
            if t == 2:
                if not until_end:
                    raise Error('stray chunk end')
                return out
            out.append(self.item(t))
        if until_end:
            raise Error('missing chunk end')
        return out

    def item(self, t):
        if t == 1:
            cid, level = self.raw('ii')
            if cid == 132 and level >= 1:
                return self.container_body()
            return ('chunk', cid, level, self.items(True))
        if t == 21: return ('bool', 1 if self.raw('B') else 0)
        if t == 12: return ('uint8', self.raw('B'))
        if t == 15: return ('int32', self.raw('i'))
        if t == 16: return ('uint32', self.raw('I'))
        if t == 17: return ('int64', self.raw('q'))
        if t == 19: return ('real', self.real())
        if t == 20: return ('double', finite(self.raw('d')))
        if t == 22: return ('time', self.real(), self.real())
        if t == 23: return ('vector', self.real(), self.real(), self.real())
        if t == 25: return ('matrix', [self.real() for _ in range(12)])
        if t == 128: return ('memory', self.take(self.raw('i')))
        if t == 139: return ('large_memory', self.take(self.raw('q')))
        if t == 129: return ('image', self.take(self.raw('i')))
        if t == 130: return ('string', self.text())
        if t == 131: return ('filename', self.text())
        if t == 132: return self.flat_body()
        if t == 140: return self.array()
        if t == 133:
            n = self.raw('i')
            return ('vector_array', [self.real() for _ in range(n // 12 * 3)])
        if t == 134:
            n, short = self.raw('ii')
            size = 8 if short else 16
            return ('polygon_array', short, [self.raw('H' if short else 'i') for _ in range(n // size * 4)])
        if t == 135:
            n = self.raw('i')
            return ('int16_array', [self.raw('h') for _ in range(n // 2)])
        if t == 137:
            n = self.raw('i')
            return ('float_array', [finite(self.raw('f')) for _ in range(n // 4)])
        if t in FIXED:
            return ('raw', t, self.take(FIXED[t]))
        if t == 136 and self.version <= 11924 and not self.float_mode:
            return ('raw', t, self.take(self.raw('i') // 44 * 84))
        if t in (136, 138):
            return ('raw', t, self.take(self.raw('i')))
        raise Error('bad tag %d at %d' % (t, self.pos - 1))

    def array(self):
        if self.version >= 11904:
            n, kind = self.raw('iB')
            n -= 1
        else:
            kind, n = self.raw('Bi')
        if kind not in ARRAY_SIZES:
            raise Error('bad array kind')
        size = ARRAY_SIZES[kind]
        vals = [self.raw(ARRAY_CODES[kind]) for _ in range(n // size)]
        self.take(n % size)
        if kind >= 5:
            vals = [finite(v) for v in vals]
        return ('array', kind, vals)

    def container_body(self):
        if self.raw('B') != 15:
            raise Error('container id')
        cid, entries = self.raw('i'), []
        while True:
            t = self.raw('B')
            if t == 2:
                return ('container', cid, entries)
            if t != 15:
                raise Error('container entry')
            eid = self.raw('i')
            entries.append((eid, self.value()))

    def value(self):
        if self.raw('B') != 15:
            raise Error('value type')
        typ = self.raw('i')
        if typ >= 1000000:
            if self.raw('B') != 1:
                raise Error('custom chunk')
            _, level = self.raw('ii')
            start = self.pos
            self.items(True)
            return ('v_custom', typ, level, self.data[start:self.pos])
        if typ == 0:
            return ('v_empty',)
        if typ == 256:
            return ('v_identifier',)
        t = self.raw('B')
        if typ == 133:
            if t != 128:
                raise Error('link value with tag %d' % t)
            return ('v_link', self.take(self.raw('i')))
        if typ == 132:
            if t != 1 or self.raw('ii') != (132, 1):
                raise Error('nested container')
            c = self.container_body()
            return ('v_container', c[1], c[2])
        want = {15: 15, 19: 19, 22: 22, 23: 23, 25: 25, 26: 17, 128: 128, 130: 130, 131: 131}
        if want.get(typ) != t and not (typ == 128 and t == 139):
            raise Error('value %d with tag %d' % (typ, t))
        it = self.item(t)
        names = {15: 'v_int32', 19: 'v_real', 22: 'v_time', 23: 'v_vector', 25: 'v_matrix',
                 26: 'v_int64', 128: 'v_memory', 130: 'v_string', 131: 'v_filename'}
        if typ == 25:
            return ('v_matrix', it[1])
        return (names[typ],) + tuple(it[1:])

    def flat_body(self):
        self.raw('i')
        if self.raw('B') != 15:
            raise Error('flat container id')
        cid, entries = self.raw('i'), []
        while True:
            eid, typ = self.raw('iB')
            if typ == 3:
                if eid != -1:
                    raise Error('flat end marker')
                return ('flat_container', cid, entries)
            if typ not in (15, 19, 22, 23, 25, 128, 130, 131, 132):
                raise Error('flat entry type %d' % typ)
            t = self.raw('B')
            if t != typ and not (typ == 132 and t == 1):
                raise Error('flat entry tag')
            entries.append((eid, typ, self.item(t)))


def read(data, ident=SCENE):
    r = Reader(data, ident)
    items = r.items(False)
    return r, items


def write(items, magic=b'QC4D', ident=SCENE, version=13000, float_mode=None):
    w = Writer(magic, ident, version, float_mode)
    w.items(items)
    return bytes(w.out)


# ---- Dump: one line per value, shared with the library's tests -------------

def g(v):
    return '%.17g' % v


def dump(items, lines=None):
    """Lines naming every value; both container forms dump alike."""
    lines = [] if lines is None else lines
    for it in items:
        dump_item(it, lines)
    lines[:] = [line.rstrip() for line in lines]
    return lines


def dump_item(it, lines):
    k = it[0]
    if k == 'chunk':
        lines.append('chunk %d %d' % (it[1], it[2])); dump(it[3], lines); lines.append('end')
    elif k in ('bool', 'uint8', 'int32', 'uint32', 'int64'):
        lines.append('%s %d' % (k, it[1]))
    elif k in ('real', 'double'):
        lines.append('%s %s' % (k, g(it[1])))
    elif k == 'time':
        lines.append('time %s %s' % (g(it[1]), g(it[2])))
    elif k == 'vector':
        lines.append('vector ' + ' '.join(g(v) for v in it[1:4]))
    elif k == 'matrix':
        lines.append('matrix ' + ' '.join(g(v) for v in it[1]))
    elif k in ('memory', 'large_memory'):
        lines.append('memory ' + it[1].hex())
    elif k == 'image':
        lines.append('image ' + it[1].hex())
    elif k in ('string', 'filename'):
        lines.append('%s %s' % (k, it[1].encode('utf-16-be', 'surrogatepass').hex()))
    elif k == 'container':
        lines.append('container %d' % it[1])
        for eid, val in it[2]:
            dump_value(eid, val, lines)
        lines.append('endcontainer')
    elif k == 'flat_container':
        lines.append('container %d' % it[1])
        for eid, typ, item in it[2]:
            if typ == 132:
                lines.append('entry %d 132' % eid)
                dump_item(item, lines)
            else:
                lines.append('entry %d %d' % (eid, typ))
                dump_item(item, lines)
        lines.append('endcontainer')
    elif k == 'array':
        kind = it[1]
        lines.append(('array %d ' % kind + ' '.join(g(v) if kind >= 5 else str(v) for v in it[2])).rstrip())
    elif k == 'vector_array':
        lines.append(('vectors ' + ' '.join(g(v) for v in it[1])).rstrip())
    elif k == 'polygon_array':
        lines.append(('polygons ' + ' '.join(str(v) for v in it[2])).rstrip())
    elif k == 'int16_array':
        lines.append(('int16s ' + ' '.join(str(v) for v in it[1])).rstrip())
    elif k == 'float_array':
        lines.append(('floats ' + ' '.join(g(v) for v in it[1])).rstrip())
    elif k == 'raw':
        lines.append('skip %d' % it[1])
    else:
        raise Error('cannot dump %r' % (k,))


def dump_value(eid, val, lines):
    k = val[0]
    as_item = {'v_int32': 'int32', 'v_real': 'real', 'v_time': 'time', 'v_vector': 'vector',
               'v_matrix': 'matrix', 'v_int64': 'int64', 'v_memory': 'memory',
               'v_string': 'string', 'v_filename': 'filename'}
    types = {'v_empty': 0, 'v_int32': 15, 'v_real': 19, 'v_time': 22, 'v_vector': 23,
             'v_matrix': 25, 'v_int64': 26, 'v_memory': 128, 'v_string': 130,
             'v_filename': 131, 'v_container': 132}
    if k == 'v_link':
        lines.append('entry %d 133' % eid)
        lines.append('link ' + val[1].hex())
        return
    if k == 'v_identifier':
        lines.append('entry %d 256' % eid)
        return
    if k == 'v_custom':
        lines.append('entry %d 257' % eid)
        lines.append('custom %d %d %s' % (val[1], val[2], val[3].hex()))
        return
    lines.append('entry %d %d' % (eid, types[k]))
    if k == 'v_empty':
        return
    if k == 'v_container':
        dump_item(('container', val[1], val[2]), lines)
    else:
        dump_item((as_item[k],) + tuple(val[1:]), lines)


# ---- Fixtures: every tag, both array layouts, both container forms ----------

def _values():
    """One value of every kind the container records hold."""
    return [
        (1, ('v_int32', 0x01020304)),
        (2, ('v_real', 1.5)),
        (3, ('v_time', 3.0, 2.0)),
        (4, ('v_vector', 1.0, -2.5, 1e10)),
        (5, ('v_matrix', [1.0, 2.0, 3.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0])),
        (6, ('v_int64', -(1 << 40) - 7)),
        (7, ('v_memory', bytes(range(20)))),
        (8, ('v_string', 'abc \u00e9\u20ac\U0001F600')),
        (9, ('v_filename', 'folder/scene.c4d')),
        (10, ('v_container', 77, [(1, ('v_int32', -1)), (2, ('v_string', ''))])),
        (11, ('v_empty',)),
        (12, ('v_custom', 1999999, 3, bytes([15, 0, 0, 0, 9, 19]) + struct.pack('>d', 2.25) + bytes([2]))),
    ]


def _scene_items():
    """Everything the library writes itself (QC4D, doubles)."""
    return [('chunk', 1000, 3, [
        ('bool', 1), ('bool', 0), ('uint8', 200), ('int32', 0x01020304), ('int32', -5),
        ('uint32', 0xFFFFFFFE), ('int64', -(1 << 62) + 3), ('real', 1.5), ('real', -0.1),
        ('time', 7.0, 3.0), ('vector', 1.0, 2.0, -3.5),
        ('matrix', [0.5 * i for i in range(12)]),
        ('memory', b''), ('memory', b'\x00\x01\xfe\xff'),
        ('string', ''), ('string', 'abc'), ('string', 'caf\u00e9 \u20ac'),
        ('filename', 'textures/wood.jpg'),
        ('array', 1, [0, 1, 255]), ('array', 2, [-32768, 0, 32767]),
        ('array', 3, [-1, 2, 0x7FFFFFFF]), ('array', 4, [-(1 << 63), 5]),
        ('array', 5, [0.5, -1.25]), ('array', 6, [1.0 / 3.0, 1e300]), ('array', 3, []),
        ('chunk', 1001, 0, [('int32', 1), ('chunk', 1002, 1, []), ('string', 'inner')]),
        ('container', 5, _values()),
        ('container', -1, []),
    ]), ('chunk', 1003, 0, [])]


def _legacy_items():
    """Older files' forms: float reals, flat containers, legacy arrays,
    values the readers only skip, the old array layout."""
    flat = [
        (1, 15, ('int32', 42)), (2, 19, ('real', 0.25)), (3, 22, ('time', 5.0, 1.0)),
        (4, 23, ('vector', 1.0, 2.0, 3.0)),
        (5, 25, ('matrix', [float(i) for i in range(12)])),
        (6, 128, ('memory', b'xyz')), (7, 130, ('string', 'flat')),
        (8, 131, ('filename', 'a/b')),
        (9, 132, ('flat_container', 3, [(1, 15, ('int32', 7))])),
        (10, 132, ('container', 4, [(2, ('v_int32', 8))])),
    ]
    return [('chunk', 2000, 1, [
        ('real', 0.5), ('double', 2.0), ('time', 24.0, 1.0), ('vector', 0.5, 0.25, -1.0),
        ('flat_container', 9, flat),
        ('vector_array', [1.0, 2.0, 3.0, 4.0, 5.0, 6.0]),
        ('polygon_array', 1, [0, 1, 2, 65535, 3, 4, 5, 6]),
        ('polygon_array', 0, [0, 1, 2, -1]),
        ('int16_array', [-2, 3, 32767]), ('float_array', [0.5, -8.0]),
        ('array', 3, [10, 20]), ('array', 5, [1.5]),
        ('large_memory', b'\x01\x02\x03'),
        ('chunk', 2001, 0, [('raw', t, bytes(n)) for t, n in sorted(FIXED.items()) if t not in (12, 15, 16, 17, 20, 21)]
         + [('raw', 136, bytes(84)), ('raw', 138, b'abc')]),
    ])]


FIXTURES = {
    # name: (magic, version, items)
    'scene': (b'QC4D', 13000, _scene_items),
    'legacy_x': (b'XC4D', 6000, _legacy_items),
    'legacy_y': (b'YC4D', 6000, _legacy_items),
    'legacy_q': (b'QC4D', 11000, _legacy_items),
}


def fixture(name):
    magic, version, items = FIXTURES[name]
    return write(items(), magic, SCENE, version)


def run_fixture_tool(argv, usage, readers, fixtures, errors=()):
    """The command line the element tools share: "READER FILE" prints what
    one of the readers makes of FILE, "fixture NAME OUT" writes one fixture
    and "fixtures DIR" writes all of them as NAME.c4d."""
    if len(argv) < 3:
        print(usage.strip())
        return 2
    try:
        if argv[1] in readers:
            print('\n'.join(readers[argv[1]](open(argv[2], 'rb').read())))
        elif argv[1] == 'fixture' and len(argv) >= 4 and argv[2] in fixtures:
            open(argv[3], 'wb').write(fixtures[argv[2]]())
        elif argv[1] == 'fixtures':
            for name, make in fixtures.items():
                open(os.path.join(argv[2], name + '.c4d'), 'wb').write(make())
        else:
            print('unknown command', file=sys.stderr)
            return 2
    except tuple(errors) + (Error, struct.error, OSError, IndexError, TypeError, KeyError, ValueError) as e:
        print('error: %s' % e, file=sys.stderr)
        return 1
    return 0


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip())
        return 2
    cmd = argv[1]
    try:
        if cmd == 'dump':
            ident = int(argv[3], 0) if len(argv) > 3 else SCENE
            r, items = read(open(argv[2], 'rb').read(), ident)
            print('header %s %d %d' % (r.magic.decode(), r.version, r.float_mode))
            print('\n'.join(dump(items)))
        elif cmd == 'rewrite':
            ident = int(argv[4], 0) if len(argv) > 4 else SCENE
            r, items = read(open(argv[2], 'rb').read(), ident)
            open(argv[3], 'wb').write(write(items, r.magic, ident, r.version, r.float_mode))
        elif cmd == 'fixture':
            open(argv[3], 'wb').write(fixture(argv[2]))
        elif cmd == 'expect':
            magic, version, items = FIXTURES[argv[2]]
            r, got = read(fixture(argv[2]))
            print('header %s %d %d' % (r.magic.decode(), r.version, r.float_mode))
            print('\n'.join(dump(got)))
        else:
            print('unknown command ' + cmd, file=sys.stderr)
            return 2
    except (Error, struct.error, OSError, KeyError) as e:
        print('error: %s' % e, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
