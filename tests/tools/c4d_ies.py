#!/usr/bin/env python3
"""Photometric light profiles and structured custom values of Cinema 4D
scene files, written from their byte layouts as a peer for the library's
tests (builds on c4d_hyperfile's item lists).

Profiles:
  lm63(...)                      the text of an IESNA LM-63 file
  profile_items(p, version=4)    the profile record inside a light's record
  parse_profile(items, i=0)      -> (profile dict, index after the record)
  polar_angle(a, b), evaluate(p, x, y, z), update_totals(p)
                                 the relative intensity of a direction and the
                                 seeded sphere integral, as the library
                                 computes them
A profile is a dict: format, tilt, max, vertical [..], horizontal [..],
values [v + len(vertical) * h], texts [5 strings], shape, dimensions (x, y, z),
total.

Custom values (items of a container, see c4d_hyperfile):
  gradient_value(knots, alpha=None, mode=2)   type 1000481; a knot is
                                 (colour (r, g, b), brightness, position,
                                 bias, index)
  parse_gradient(value)          -> {'data': entries, 'alpha': entries or None}
  link_tree_value(nodes, settings=())          type 1024869; a node is a dict
                                 id, i32, u32, name, value (container value
                                 item), children [nodes]
  parse_link_tree(value)         -> (settings entries, nodes)
  linked_bitmap_value(r)         type 1011153 at level 7 (dict fields below)

Command line:
  c4d_ies.py lm63 OUT            a sample LM-63 file
  c4d_ies.py total FILE          reads an LM-63 file, prints max and total
"""
import math
import struct
import sys

import c4d_hyperfile as hf

GRADIENT = 1000481
LINK_TREE = 1024869
LINKED_BITMAP = 1011153
GROUPED_ITEM = 1019660
SEED = 117641
FOUR_PI_BY_SAMPLES = 0.00019174759848570515


# ---- LM-63 text -------------------------------------------------------------

def lm63(vertical, horizontal, values, edition='IESNA:LM-63-2002', keywords=(), tilt='NONE',
         multiplier=1.0, units=2, sizes=(0, 0, 0), ballast=1.0, factor=1.0, sep=' ', eol='\r\n'):
    """values[h][v]: candela per horizontal angle, per vertical angle."""
    lines = [edition] if edition else []
    lines += ['%s %s' % (k, v) for k, v in keywords]
    lines.append('TILT=' + tilt)
    nums = [1, 1000, multiplier, len(vertical), len(horizontal), 1, units] + list(sizes)
    lines.append(sep.join('%.17g' % n for n in nums))
    lines.append(sep.join('%.17g' % n for n in (ballast, factor, 100)))
    lines.append(sep.join('%.17g' % n for n in vertical))
    lines.append(sep.join('%.17g' % n for n in horizontal))
    for column in values:
        lines.append(sep.join('%.17g' % n for n in column))
    return (eol.join(lines) + eol).encode('latin-1')


# ---- The profile record -----------------------------------------------------

def new_profile():
    return {'format': 0, 'tilt': 0, 'max': 0.0, 'vertical': [], 'horizontal': [], 'values': [],
            'texts': [''] * 5, 'shape': 2, 'dimensions': (0.0, 0.0, 0.0), 'total': 4 * math.pi}


def profile_items(p, version=4):
    """Version 4 stores reals and the total; 3 doubles and the total; 2
    doubles without the total; 1 doubles without texts, shape and sizes."""
    num = 'real' if version >= 4 else 'double'
    items = [('int32', version), ('int32', p['format']), ('int32', p['tilt']), (num, p['max']),
             ('int32', len(p['vertical'])), ('int32', len(p['horizontal']))]
    items += [(num, v) for v in p['vertical']]
    items += [(num, v) for v in p['horizontal']]
    items += [(num, v) for v in p['values']]
    if version > 1:
        items += [('string', t) for t in p['texts']]
        items += [('int32', p['shape']), ('vector',) + tuple(p['dimensions'])]
    if version > 2:
        items.append(('real', p['total']))
    return items


def parse_profile(items, i=0):
    """Reads a profile record from items[i:]; raises hf.Error on a wrong
    kind. A record without the total gets it computed."""
    def take(kind):
        nonlocal i
        if i >= len(items) or items[i][0] != kind:
            raise hf.Error('profile record: %s expected at %d, got %r' % (kind, i, items[i] if i < len(items) else None))
        it = items[i]
        i += 1
        return it
    p = new_profile()
    version = take('int32')[1]
    num = 'real' if version >= 4 else 'double'
    p['format'] = take('int32')[1]
    p['tilt'] = take('int32')[1]
    p['max'] = take(num)[1]
    nv, nh = take('int32')[1], take('int32')[1]
    if not (0 <= nv <= 1024 and 0 <= nh <= 1024):
        raise hf.Error('profile counts %d x %d' % (nv, nh))
    p['vertical'] = [take(num)[1] for _ in range(nv)]
    p['horizontal'] = [take(num)[1] for _ in range(nh)]
    p['values'] = [take(num)[1] for _ in range(nv * nh)]
    if version > 1:
        p['texts'] = [take('string')[1] for _ in range(5)]
        p['shape'] = take('int32')[1]
        p['dimensions'] = tuple(take('vector')[1:4])
    if version > 2:
        p['total'] = take('real')[1]
    else:
        update_totals(p)
    return p, i


# ---- Evaluation ------------------------------------------------------------

def polar_angle(a, b):
    if a < 0:
        return -polar_angle(-a, b)
    if a != a:
        return math.pi / 2
    if b < 0:
        return math.pi - math.atan(-(a / b))
    if b > 0:
        return math.atan(a / b)
    return math.pi / 2


def _first_above(arr, base, x):
    for i in range(1, len(arr)):
        if arr[i] - base > x:
            return i
    return len(arr)


def _column(p, c, lo, hi, lo2, hi2, dv, h):
    V, nv, vals = p['vertical'], len(p['vertical']), p['values']
    C = lambda v: vals[v + nv * c]
    before, after = V[hi] - V[lo2], V[hi2] - V[lo]
    m0 = (C(hi) - C(lo2)) / before * dv if before > 0 else 0.0
    m1 = (C(hi2) - C(lo)) / after * dv if after > 0 else 0.0
    p0 = C(lo)
    d = C(hi) - p0
    a = m0 + m1 - 2.0 * d
    b = d - m0 - a
    return b * h * h + a * h * h * h + m0 * h + p0


def evaluate(p, x, y, z):
    t = z * -0.999999
    theta = 0.0 if t >= 1 else (math.pi if t <= -1 else math.acos(t))
    phi = polar_angle(x, y)
    theta *= 180.0 / math.pi
    phi *= 180.0 / math.pi
    if phi < 0:
        phi += 360.0
    V, H = p['vertical'], p['horizontal']
    nv, nh = len(V), len(H)
    if nv == 0 or nh == 0 or theta < V[0] or theta > V[-1]:
        return 0.0
    hi = _first_above(V, 0.0, theta)
    lo = hi - 1
    if hi >= nv:
        lo, hi = (nv - 2 if nv > 1 else 0), nv - 1
    lo2, hi2 = max(lo - 1, 0), min(hi + 1, nv - 1)
    dv = V[hi] - V[lo]
    h = (theta - V[lo]) / dv if dv > 0 else 1.0
    span = H[-1] - H[0]
    if span < 45:
        f = 0.0
    elif span < 135:
        f = phi if phi <= 90 else (180 - phi if phi <= 180 else (phi - 180 if phi <= 270 else 360 - phi))
    elif span < 225:
        f = abs(phi - H[0])
        if f > 180:
            f = 360 - f
    else:
        f = phi
    hhi = _first_above(H, H[0], f)
    hlo = hhi - 1
    if hhi >= nh:
        hlo, hhi = (nh - 2 if nh > 1 else 0), nh - 1
    dh = H[hhi] - H[hlo]
    w = (f - (H[hlo] - H[0])) / dh if dh > 0 else 1.0
    r = _column(p, hlo, lo, hi, lo2, hi2, dv, h) * (1 - w) + _column(p, hhi, lo, hi, lo2, hi2, dv, h) * w
    if p['max'] > 0:
        r /= p['max']
    return r if r > 0 else 0.0


class GeRandom:
    def __init__(self, seed):
        self.seed = seed

    def get11(self):
        self.seed = ((self.seed + 1) * 69069) & 0xFFFFFFFF & 0x7FFFFFFF
        return self.seed / 2147483649.0 * 2.0 - 1.0


def update_totals(p):
    p['max'] = max([0.0] + [v for v in p['values'] if v > 0])
    rnd, total = GeRandom(SEED), 0.0
    for _ in range(65536):
        while True:
            a, b, c = rnd.get11(), rnd.get11(), rnd.get11()
            if a * a + b * b + c * c <= 1:
                break
        n = math.sqrt(a * a + b * b + c * c)
        inv = 1.0 / n if n != 0 else 0.0
        total += evaluate(p, a * inv, b * inv, c * inv)
    p['total'] = total * FOUR_PI_BY_SAMPLES
    return p


# ---- Custom values -----------------------------------------------------------

def _body(items, level=0):
    """The bytes of items inside a custom value's chunk, end tag included."""
    w = hf.Writer()
    start = len(w.out)
    w.items(items)
    w.tag(2)
    return bytes(w.out[start:])


def _knot(k):
    colour, brightness, position, bias, index = k
    return ('v_container', -1, [(1000, ('v_vector',) + tuple(colour)), (1001, ('v_real', brightness)),
                                (1002, ('v_real', position)), (1003, ('v_real', bias)), (1004, ('v_int32', index))])


def gradient_entries(knots, mode=2):
    return [(1001, ('v_container', -1, [(i, _knot(k)) for i, k in enumerate(knots)])), (1000, ('v_int32', mode))]


def gradient_value(knots, alpha=None, mode=2):
    items = [('container', -1, gradient_entries(knots, mode)), ('bool', alpha is not None)]
    if alpha is not None:
        items.append(('container', -1, gradient_entries(alpha, mode)))
    return ('v_custom', GRADIENT, 1, _body(items))


def _custom_items(value):
    if value[0] != 'v_custom':
        raise hf.Error('not a custom value')
    r = hf.Reader.__new__(hf.Reader)
    r.data, r.pos, r.version, r.float_mode, r.magic = bytes(value[3]), 0, 13000, 0, b'QC4D'
    return r.items(True)


def parse_gradient(value):
    items = _custom_items(value)
    out = {'data': items[0][2], 'alpha': None}
    if items[1][1]:
        out['alpha'] = items[2][2]
    return out


def empty_link():
    return ('memory', b'alias2' + struct.pack('<Q', 0))


def _node_items(nodes):
    items = []
    for n, node in enumerate(nodes):
        kids = node.get('children', [])
        flags = (2 if kids else 0) | (1 if n + 1 < len(nodes) else 0)
        items += [('uint8', flags), ('int64', node['id']), ('int32', node.get('i32', 0)),
                  ('uint32', node.get('u32', 0)), ('string', node.get('name', ''))]
        w = hf.Writer()
        start = len(w.out)
        w.value(node.get('value', ('v_empty',)))
        items.append(('raw_value', bytes(w.out[start:])))
        items.append(node.get('link', empty_link()))
        if kids:
            items += _node_items(kids)
    return items


def link_tree_value(nodes, settings=()):
    items = [('container', -1, list(settings)), empty_link(), ('bool', bool(nodes))]
    items += _node_items(nodes)
    body = bytearray()
    for it in items:
        if it[0] == 'raw_value':
            body += it[1]
        else:
            body += _body([it])[:-1]
    body.append(2)
    return ('v_custom', LINK_TREE, 0, bytes(body))


def parse_link_tree(value):
    r = hf.Reader.__new__(hf.Reader)
    r.data, r.pos, r.version, r.float_mode, r.magic = bytes(value[3]), 0, 13000, 0, b'QC4D'
    settings = r.item(r.raw('B'))
    r.item(r.raw('B'))  # root link
    has = r.item(r.raw('B'))[1]

    def sequence():
        out = []
        while True:
            flags = r.item(r.raw('B'))[1]
            node = {'id': r.item(r.raw('B'))[1], 'i32': r.item(r.raw('B'))[1], 'u32': r.item(r.raw('B'))[1],
                    'name': r.item(r.raw('B'))[1], 'value': r.value(), 'link': r.item(r.raw('B'))}
            node['children'] = sequence() if flags & 2 else []
            out.append(node)
            if not flags & 1:
                return out
    nodes = sequence() if has else []
    if r.raw('B') != 2:
        raise hf.Error('link tree: chunk end expected')
    return settings[2], nodes


def linked_bitmap_value(r):
    """r: first_flag, mode, setting, placement [12], second_flag, name, scale,
    offset, vector (x, y, z), ranges [4] (in memory order), third_flag."""
    g = r.get
    ranges = g('ranges', [0.0, 0.0, 1.0, 1.0])
    items = [('bool', g('first_flag', 0)), ('int32', g('mode', 999)), ('int32', g('setting', 2000)),
             ('matrix', g('placement', [0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1])), ('bool', g('second_flag', 0)),
             ('string', g('name', '')), ('real', g('scale', 1.0)), ('real', g('offset', 0.0)),
             ('vector',) + tuple(g('vector', (1.0, 1.0, 1.0))),
             ('real', ranges[0]), ('real', ranges[1]), ('real', ranges[3]), ('real', ranges[2]),
             ('bool', g('third_flag', 0)), ('bool', 1)]
    return ('v_custom', LINKED_BITMAP, 7, _body(items))


def main(argv):
    if len(argv) == 3 and argv[1] == 'lm63':
        V = [float(v) for v in range(0, 181, 5)]
        H = [0.0, 90.0, 180.0, 270.0, 360.0]
        values = [[1000.0 * math.cos(math.radians(v) / 2) ** 2 + 10 * h for v in V] for h in range(len(H))]
        open(argv[2], 'wb').write(lm63(V, H, values, keywords=[('[MANUFAC]', 'Peer')]))
        return 0
    if len(argv) == 3 and argv[1] == 'total':
        text = open(argv[2], 'rb').read().decode('latin-1').replace(',', ' ')
        rest = text[text.index('TILT'):].split('\n', 1)[1].split()
        nums = [float(x) for x in rest]
        nv, nh = int(nums[3]), int(nums[4])
        scale = nums[2] * nums[10] * (nums[11] if nums[11] >= 0.0001 else 1.0)
        at = 13
        p = new_profile()
        p['vertical'] = nums[at:at + nv]
        p['horizontal'] = nums[at + nv:at + nv + nh]
        p['values'] = [v * scale for v in nums[at + nv + nh:at + nv + nh + nv * nh]]
        update_totals(p)
        print('%.17g %.17g' % (p['max'], p['total']))
        return 0
    print(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
