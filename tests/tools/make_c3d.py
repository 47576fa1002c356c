#!/usr/bin/env python3
"""Writes and reads C3D marker files for the motion tests.

A C3D file is a run of 512-byte blocks: the header block, the parameter section (group and parameter records)
and the frames. Words and reals follow the processor recorded in the parameter section's fourth byte
(84 Intel, 85 DEC, 86 MIPS). DEC reals are the IEEE bits with the two 16-bit halves exchanged and the
exponent raised by two.

  make_c3d.py make OUTDIR    writes the fixtures and their expected values (<name>.expect)
  make_c3d.py dump FILE      prints what the reader makes of a file (the same text as the .expect files)
"""
import math
import os
import struct
import sys

INTEL, DEC, MIPS = 1, 2, 3


def int_bytes(proc, fmt, *values):
    return struct.pack(('>' if proc == MIPS else '<') + fmt, *values)


def real_bytes(proc, value):
    if proc == MIPS:
        return struct.pack('>f', value)
    b = struct.pack('<f', value)
    if proc == INTEL:
        return b
    if value == 0.0:
        return b'\0\0\0\0'
    # DEC F: halves exchanged; the byte with the sign and upper exponent bits goes up by one.
    out = bytearray([b[2], b[3], b[0], b[1]])
    out[1] = (out[1] + 1) & 0xFF
    return bytes(out)


def real_value(proc, b):
    if proc == MIPS:
        return struct.unpack('>f', b)[0]
    if proc == INTEL:
        return struct.unpack('<f', b)[0]
    if b[0] == 0 and b[2] == 0 and b[3] == 0 and b[1] in (0, 0x80):
        return 0.0
    ieee = bytes([b[2], b[3], b[0], (b[1] - 1) & 0xFF])
    return struct.unpack('<f', ieee)[0]


class Param:
    def __init__(self, name, group, kind, dims, values, desc=b''):
        self.name, self.group, self.kind, self.dims, self.values, self.desc = name, group, kind, dims, values, desc


def record(proc, name, group, body):
    name = name.encode() if isinstance(name, str) else name
    return struct.pack('bb', len(name), group) + name + int_bytes(proc, 'H', len(body) + 2) + body


def param_record(proc, p):
    body = struct.pack('b', p.kind) + struct.pack('B', len(p.dims)) + bytes(p.dims)
    if p.kind == -1:
        body += p.values
    elif p.kind == 1:
        body += bytes(p.values)
    elif p.kind == 2:
        body += b''.join(int_bytes(proc, 'h', v) for v in p.values)
    elif p.kind == 4:
        body += b''.join(real_bytes(proc, v) for v in p.values)
    body += struct.pack('B', len(p.desc)) + p.desc
    return record(proc, p.name, p.group, body)


def text_rows(names, width):
    return b''.join(n.encode().ljust(width)[:width] for n in names)


def write_c3d(path, proc, frames, names, rate=60.0, scale=0.1, first=1, units='mm', x_screen='+X',
              y_screen='+Z', analog=0, timecode=None, events=(), extra=(), uses_prefixes=False, label_group=1):
    """frames: list of frames, each a list of (x, y, z, valid) in file units."""
    points = len(frames[0]) if frames else len(names)
    params = [Param('USED', 1, 2, [], [points]), Param('SCALE', 1, 4, [], [scale]), Param('RATE', 1, 4, [], [rate])]
    if units is not None:
        params.append(Param('UNITS', 1, -1, [len(units)], units.encode()))
    if x_screen is not None:
        params.append(Param('X_SCREEN', 1, -1, [2], x_screen.encode()))
    if y_screen is not None:
        params.append(Param('Y_SCREEN', 1, -1, [2], y_screen.encode()))
    if names:
        width = max(len(n) for n in names) + 1
        params.append(Param('LABELS', label_group, -1, [width, len(names)], text_rows(names, width)))
    if uses_prefixes:
        params.append(Param('USES_PREFIXES', 1, 1, [], [1]))
    if timecode is not None:
        params.append(Param('TIMECODES', 3, 2, [4], list(timecode)))
    params.extend(extra)
    section = bytearray([0x01, 0x50, 0x08, 83 + proc])
    section += record(proc, 'POINT', -1, b'\0')
    section += record(proc, 'ANALOG', -2, b'\0')
    section += record(proc, 'TIME', -3, b'\0')
    for p in params:
        section += param_record(proc, p)
    section += b'\0\0'
    section += b'\0' * (-len(section) % 512)
    data_start = 2 + len(section) // 512

    header = bytearray(512)
    header[0:2] = bytes([0x02, 0x50])
    last = first + len(frames) - 1
    header[2:12] = int_bytes(proc, 'HHHHH', points, analog, first, last, 0)
    header[12:16] = real_bytes(proc, scale)
    header[16:20] = int_bytes(proc, 'HH', data_start, 1)
    header[20:24] = real_bytes(proc, rate)
    header[298:302] = int_bytes(proc, 'HH', 12345, len(events))
    pos = 302
    for t, _, _ in events:
        header[pos:pos + 4] = real_bytes(proc, t)
        pos += 4
    for _, shown, _ in events:
        header[pos] = 0 if shown else 1
        pos += 1
    for _, _, label in events:
        header[pos:pos + 4] = label.encode().ljust(4)[:4]
        pos += 4

    data = bytearray()
    for frame in frames:
        for x, y, z, valid in frame:
            if scale >= 0:
                data += int_bytes(proc, 'hhh', *(int(v / scale) for v in (x, y, z)))
                data += bytes([0, 0x00 if valid else 0x80])
            else:
                data += b''.join(real_bytes(proc, v) for v in (x, y, z, 0.0 if valid else -1.0))
        data += (b'\0\0' if scale >= 0 else b'\0\0\0\0') * analog
    with open(path, 'wb') as f:
        f.write(bytes(header) + bytes(section) + bytes(data))


def read_c3d(path):
    """Reads a file the way the engine does and returns (names, unit factor cm, axis map, frames of (x, y, z, w))."""
    blob = open(path, 'rb').read()
    proc = blob[515] - 83 if len(blob) > 515 else 1
    if proc not in (1, 2, 3):
        proc = 1
    word = lambda off: struct.unpack(('>' if proc == MIPS else '<') + 'H', blob[off:off + 2])[0]
    real = lambda off: real_value(proc, blob[off:off + 4])
    if blob[1] & 0xF0 != 0x50:
        raise ValueError('not a C3D file')
    pblock = blob[0] | ((blob[1] & 0x0F) << 8)
    points, analog, first, last = word(2), word(4), word(6), word(8)
    scale = real(12)
    if scale >= 0 and not 0.001 < scale < 1000:
        scale = struct.unpack('<f', struct.pack('<I', 0x3E1460AA))[0]
    data_start = word(16)
    pos = (pblock - 1) * 512 + 4
    unit, amap, point_group, prefixes = 0.1, [1, 3, 2], 1, False
    names = []
    while pos + 2 <= len(blob):
        n, g = struct.unpack('bb', blob[pos:pos + 2])
        if n == 0 or g == 0:
            break
        name = blob[pos + 2:pos + 2 + abs(n)].decode('latin-1')[:31]
        at = pos + 2 + abs(n)
        nxt = word(at)
        body = blob[at + 2:at + nxt]
        pos = at + nxt if nxt >= 2 else at + 2
        if name == 'POINT':
            point_group = -g if g < 0 else g
        if g < 0 or not body:
            continue
        kind, k = struct.unpack('bB', body[:2])
        dims = list(body[2:2 + k])
        values = body[2 + k:]
        if name == 'USES_PREFIXES':
            prefixes = True
        elif name == 'UNITS' and kind == -1 and values:
            c = chr(values[0]).lower()
            unit *= {'c': 10.0, 'f': 304.8, 'i': 25.4}.get(c, 1.0)
            if c == 'm' and not (len(values) > 1 and chr(values[1]).lower() == 'm'):
                unit *= 1000.0
        elif name in ('X_SCREEN', 'Y_SCREEN') and kind == -1:
            t = values.decode('latin-1')
            s = -1 if t.startswith('-') else 1
            t = t[1:] if t[:1] in '+-' else t
            a = {'X': 1, 'Y': 2, 'Z': 3}.get(t[:1].upper())
            slot = 0 if name[0] == 'X' else 1
            if a:
                for i in range(3):
                    if abs(amap[i]) == a:
                        amap[i] = s * abs(amap[slot])
                        amap[slot] = s * a
                        break
        elif 'LABELS' in name and g == point_group and kind == -1:
            width = dims[0] if dims else 1
            rows = dims[1] if len(dims) > 1 else 1
            for r in range(min(rows, 255)):
                if len(names) < points:
                    names.append(values[r * width:(r + 1) * width].decode('latin-1').rstrip())
    names += ['%04d' % i for i in range(len(names), points)]
    names = [(n if prefixes else n.split(':', 1)[-1]).replace(':', '_') for n in names]
    frames = []
    pos = (data_start - 1) * 512
    for _ in range(last - first + 1):
        frame = []
        for _ in range(points):
            if scale >= 0:
                x, y, z = struct.unpack(('>' if proc == MIPS else '<') + 'hhh', blob[pos:pos + 6])
                cam = blob[pos + 7]
                v = [c * scale * unit for c in (x, y, z)]
                valid = cam & 0x80 == 0
                pos += 8
            else:
                v = [real(pos + 4 * i) * unit for i in range(3)]
                valid = int(real(pos + 12)) >= 0
                pos += 16
            out = [0.0, 0.0, 0.0, 0.0 if valid else 1.0]
            for k in range(3):
                m = amap[k]
                neg = m > 0 if k == 0 else m < 0
                out[abs(m) - 1] = -v[k] if neg else v[k]
            frame.append(out)
        pos += analog * (2 if scale >= 0 else 4)
        frames.append(frame)
    return names, unit, amap, frames


def dump(path):
    names, unit, amap, frames = read_c3d(path)
    lines = ['names ' + ' '.join(names), 'unit %.6g' % unit, 'axes %d %d %d' % tuple(amap), 'frames %d' % len(frames)]
    for i, f in enumerate(frames):
        lines.append('frame %d ' % i + ' '.join('%.4f %.4f %.4f %g' % tuple(p) for p in f))
    return '\n'.join(lines) + '\n'


def fixtures(out):
    walk = [[(10.0 * i + 1.0, 20.0 - i, 30.0 + 2.0 * i, i != 2) for i in range(3)]]
    walk.append([(11.5, -4.0, 7.25, True), (0.0, 0.0, 0.0, False), (-300.0, 250.0, 125.5, True)])
    made = {}
    # The same three markers in each processor layout, integer form with a round scale, millimetres.
    for proc, tag in ((INTEL, 'intel'), (DEC, 'dec'), (MIPS, 'mips')):
        made['c3d_%s_int.c3d' % tag] = dict(proc=proc, frames=walk, names=['LKNE', 'Sub:RKNE', 'HEAD'], scale=0.5)
    # Real form, metres, a screen map with +Y up, two analog channels to skip, a time code and two events.
    made['c3d_dec_real_m.c3d'] = dict(proc=DEC, frames=walk, names=['A', 'Hip', 'LeftKnee'], scale=-1.0,
                                      units='m', y_screen='+Y', analog=2, timecode=(0, 0, 2, 15),
                                      events=[(0.5, True, 'HEEL'), (1.25, False, 'TOE')])
    # Prefixes kept by USES_PREFIXES; only two labels for three markers; X mirrored.
    made['c3d_mips_prefix.c3d'] = dict(proc=MIPS, frames=walk, names=['Sub:LKNE', 'Sub:RKNE'], scale=1.0,
                                       units='cm', x_screen='-X', uses_prefixes=True)
    # Labels of another group than POINT are no names.
    made['c3d_intel_nolabels.c3d'] = dict(proc=INTEL, frames=walk, names=['X1', 'X2', 'X3'], scale=0.25,
                                          label_group=2)
    os.makedirs(out, exist_ok=True)
    for name, args in sorted(made.items()):
        path = os.path.join(out, name)
        proc = args.pop('proc')
        frames = args.pop('frames')
        names = args.pop('names')
        write_c3d(path, proc, frames, names, **args)
        with open(path[:-4] + '.expect', 'w') as f:
            f.write(dump(path))


if __name__ == '__main__':
    if len(sys.argv) == 3 and sys.argv[1] == 'make':
        fixtures(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == 'dump':
        sys.stdout.write(dump(sys.argv[2]))
    else:
        sys.exit(__doc__)
