#!/usr/bin/env python3
"""Skin objects and weight tags of Cinema 4D container files, for the
library's peer tests.

Built on c4d_hyperfile's writer and reader (and the element records of
c4d_materials) and written from the record layouts alone. The objects sit
in an object list (chunk 1000 holding the list chunk 110100); class data is
chunk 110064 after the type, an int32 and the name; tags sit in the
object's chunk 110108 (a list chunk 110100 of members), a weight tag as a
plug-in tag (member 5691) whose chunk 110064 holds the plug-in id 1019365,
an int32, the name and then the tag's data.

  skin (1019363), level 1: int32 n, then n bindings: uint32 id, the link
    record (memory block "alias2" ...), the points: from file version 11600
    int32 count and (count > 0) three arrays of count doubles (kind 6),
    before it int32 count and (count > 0) a memory block of float triples.
  weight tag data, level L (6 written):
    int32 n; L >= 1: matrix; n joint records; L >= 5: per joint a chunk
    1021281 (level 1): matrix, and at L >= 6 the extra link record.
  joint record: L >= 1 int32 (0); joint link; matrix; real value; the
    weight map; int32 flags; the point set; int32 m and m times (uint32 id,
    link, int32 value); L == 4 only: the extra matrix.
  weight map: int32 weight count, int32 range hint, int32 r; r > 0: an
    array of 3r int32 (first, last, value index; a memory block of 12r
    little-endian bytes before 11600); the used-point set; weight count > 0:
    int32 count and an int16 array (a memory block before 11600).
  point set: uint32 x3 (stored only), uint32 word count, int32 highest
    index; words > 0: int32 n and an int32 array (a memory block before
    11600).

A point's weight is values[p - first + valueIndex] / 65535 when p is in the
point set and in a range; this reader checks every range against the
stored weights.

Command line:
  c4d_skins.py describe FILE           one line per skin, tag and joint
  c4d_skins.py fixture NAME OUT        write one of FIXTURES
  c4d_skins.py fixtures DIR            every fixture as DIR/NAME.c4d
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import c4d_hyperfile as hf  # noqa: E402
import c4d_elements as el  # noqa: E402
import c4d_joints as jt  # noqa: E402
from c4d_joints import take  # noqa: E402
import c4d_materials as mt  # noqa: E402

SKIN, WEIGHT_TAG, EXTRA_CHUNK = 1019363, 1019365, 1021281
IDENTITY = [0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0]


class Error(Exception):
    pass


def link_id(items):
    return el.link_record(take(items, 'memory')[1])[0]


def u32(v):
    return v & 0xFFFFFFFF


def fmt_matrix(m):
    return ','.join(hf.g(v) for v in m)


# ---- Reading --------------------------------------------------------------

def point_set(items, version):
    first, second, third = (take(items, 'uint32')[1] for _ in range(3))
    words = take(items, 'uint32')[1]
    highest = take(items, 'int32')[1]
    data = []
    if words:
        if version >= 11600:
            n = take(items, 'int32')[1]
            a = take(items, 'array')
            if n != words or a[1] != 3 or len(a[2]) != n:
                raise Error('point set of %d words with %d in an array of %d' % (words, n, len(a[2])))
            data = [u32(w) for w in a[2]]
        else:
            block = take(items, 'memory')[1]
            if len(block) < 4 * words:
                raise Error('point set block of %d bytes for %d words' % (len(block), words))
            data = list(struct.unpack('<%dI' % words, block[:4 * words]))
    if highest >= 32 * words and highest != -1:
        raise Error('highest index %d beyond %d words' % (highest, words))
    points = [i for i in range(highest + 1) if data[i // 32] >> (i % 32) & 1]
    return {'stored': (first, second, third), 'points': points, 'highest': highest}


def weight_map(items, version):
    count = take(items, 'int32')[1]
    hint = take(items, 'int32')[1]
    r = take(items, 'int32')[1]
    ranges = []
    if r > 0:
        if version >= 11600:
            a = take(items, 'array')
            if a[1] != 3 or len(a[2]) != 3 * r:
                raise Error('range array of kind %d with %d values for %d ranges' % (a[1], len(a[2]), r))
            flat = a[2]
        else:
            block = take(items, 'memory')[1]
            if len(block) < 12 * r:
                raise Error('range block of %d bytes for %d ranges' % (len(block), r))
            flat = struct.unpack('<%di' % (3 * r), block[:12 * r])
        ranges = [tuple(flat[i:i + 3]) for i in range(0, 3 * r, 3)]
    used = point_set(items, version)
    values = []
    if count:
        if version >= 11600:
            n = take(items, 'int32')[1]
            a = take(items, 'array')
            if n != count or a[1] != 2 or len(a[2]) != n:
                raise Error('%d weights stored for %d' % (len(a[2]), count))
            values = [v & 0xFFFF for v in a[2]]
        else:
            block = take(items, 'memory')[1]
            if len(block) != 2 * count:
                raise Error('weight block of %d bytes for %d weights' % (len(block), count))
            values = list(struct.unpack('<%dH' % count, block))
    for first, last, index in ranges:
        if last < first or index < 0 or index + last - first >= count:
            raise Error('range %d-%d at %d outside %d weights' % (first, last, index, count))
    weights = []
    for p in used['points']:
        for first, last, index in ranges:
            if first <= p <= last:
                weights.append((p, values[p - first + index]))
                break
    return {'count': count, 'hint': hint, 'ranges': ranges, 'used': used, 'weights': weights}


def joint_record(items, level, version):
    j = {}
    if level >= 1:
        take(items, 'int32')
    j['link'] = link_id(items)
    j['matrix'] = take(items, 'matrix')[1]
    j['value'] = take(items, 'real')[1]
    j['map'] = weight_map(items, version)
    j['flags'] = take(items, 'int32')[1]
    j['points'] = point_set(items, version)
    m = take(items, 'int32')[1]
    j['links'] = []
    for _ in range(m):
        ident = take(items, 'uint32')[1]
        lid = link_id(items)
        j['links'].append((ident, lid, take(items, 'int32')[1]))
    if level == 4:
        j['extra'] = take(items, 'matrix')[1]
    elif level < 4:
        j['extra'] = j['matrix']
    else:
        j['extra'] = IDENTITY
    return j


def weight_tag(items, level, version):
    items = list(items)
    n = take(items, 'int32')[1]
    tag = {'level': level, 'matrix': take(items, 'matrix')[1] if level >= 1 else IDENTITY}
    tag['joints'] = [joint_record(items, level, version) for _ in range(n)]
    if level >= 5:
        for j in tag['joints']:
            if not items or items[0][0] != 'chunk':
                break
            c = take(items, 'chunk')
            if c[1] != EXTRA_CHUNK:
                raise Error('extra chunk %d' % c[1])
            sub = list(c[3])
            j['extra'] = take(sub, 'matrix')[1]
            if level >= 6:
                j['extra_link'] = link_id(sub)
    if items:
        raise Error('%d values after the weight tag' % len(items))
    return tag


def skin(items, level, version):
    items = list(items)
    bindings = []
    if level <= 0:
        return bindings
    for _ in range(take(items, 'int32')[1]):
        ident = take(items, 'uint32')[1]
        lid = link_id(items)
        n = take(items, 'int32')[1]
        points = []
        if n > 0:
            if version >= 11600:
                comps = [take(items, 'array')[2] for _ in range(3)]
                if any(len(c) != n for c in comps):
                    raise Error('point arrays shorter than %d' % n)
                points = list(zip(*comps))
            else:
                block = take(items, 'memory')[1]
                if len(block) < 12 * n:
                    raise Error('point block of %d bytes for %d points' % (len(block), n))
                points = [struct.unpack('<3f', block[i * 12:i * 12 + 12]) for i in range(n)]
        bindings.append((ident, lid, points))
    if items:
        raise Error('%d values after the skin record' % len(items))
    return bindings


def tag_lines(tag, name, lines, pad):
    lines.append(pad + 'weighttag name=%s level=%d joints=%d matrix=%s' % (
        name, tag['level'], len(tag['joints']), fmt_matrix(tag['matrix'])))
    for i, j in enumerate(tag['joints']):
        m = j['map']
        lines.append(pad + '  joint %d link=%d value=%s flags=%d matrix=%s extra=%s' % (
            i, j['link'], hf.g(j['value']), j['flags'], fmt_matrix(j['matrix']), fmt_matrix(j['extra'])))
        lines.append(pad + '    weights=%s' % ' '.join('%d:%d' % w for w in m['weights']))
        lines.append(pad + '    ranges=%s hint=%d count=%d pointset=%s links=%s extralink=%s' % (
            ' '.join('%d-%d@%d' % r for r in m['ranges']), m['hint'], m['count'],
            ','.join(str(p) for p in j['points']['points']),
            ' '.join('%d/%d/%d' % (u32(a), b, c) for a, b, c in j['links']),
            j.get('extra_link', '-')))


def object_lines(member, version, lines, depth=0):
    _, member_id, _, chunks = member
    pad = '  ' * depth
    name = ''
    for c in chunks:
        if c[0] == 'chunk' and c[1] == 110064:
            items = list(c[3])
            t = take(items, 'int32')[1]
            take(items, 'int32')
            name = take(items, 'string')[1]
            if t == SKIN:
                lines.append(pad + 'skin name=%s level=%d' % (name, c[2]))
                for ident, lid, points in skin(items, c[2], version):
                    lines.append(pad + '  binding id=%d link=%d points=%s' % (
                        u32(ident), lid, ' '.join('(%s,%s,%s)' % tuple(hf.g(v) for v in p) for p in points)))
    for c in chunks:
        if c[0] != 'chunk' or c[1] != 110108:
            continue
        for lst in c[3]:
            for tag in lst[3]:
                for sub in tag[3]:
                    if sub[0] != 'chunk' or sub[1] != 110064:
                        continue
                    items = list(sub[3])
                    plugin = take(items, 'int32')[1]
                    take(items, 'int32')
                    tname = take(items, 'string')[1]
                    if plugin == WEIGHT_TAG:
                        tag_lines(weight_tag(items, sub[2], version), tname, lines, pad)
    for c in chunks:
        if c[0] == 'chunk' and c[1] == 110100:
            for sub in c[3]:
                for child in sub[3]:
                    object_lines(child, version, lines, depth + 1)


def describe(data):
    return jt.describe_objects(data, object_lines)


# ---- Writing ----------------------------------------------------------------

def link_block(ident=0):
    return ('memory', b'alias2' + struct.pack('<Q', ident))


def s16(v):
    return v - 65536 if v >= 32768 else v


def s32(v):
    return v - (1 << 32) if v >= (1 << 31) else v


def point_set_items(points, version, stored=(64, 0, 0)):
    if not points:
        return [('uint32', stored[0]), ('uint32', 0), ('uint32', 0), ('uint32', 0), ('int32', -1)]
    highest = max(points)
    words = [0] * (highest // 32 + 1)
    for p in points:
        words[p // 32] |= 1 << (p % 32)
    out = [('uint32', stored[0]), ('uint32', stored[1]), ('uint32', stored[2]), ('uint32', len(words)),
           ('int32', highest)]
    if version >= 11600:
        out += [('int32', len(words)), ('array', 3, [s32(w) for w in words])]
    else:
        out.append(('memory', struct.pack('<%dI' % len(words), *words)))
    return out


def runs(points):
    """The ranges of sorted points: (first, last, index of first)."""
    out = []
    for i, p in enumerate(points):
        if out and p == out[-1][1] + 1:
            out[-1][1] = p
        else:
            out.append([p, p, i])
    return [tuple(r) for r in out]


def weight_map_items(weights, version, hint=0, ranges=None, used=None, values=None):
    """weights: (point, uint16) pairs ascending. ranges, used and values
    replace what the weights give (for damaged maps)."""
    points = [p for p, _ in weights]
    values = [w for _, w in weights] if values is None else values
    ranges = runs(points) if ranges is None else ranges
    used = points if used is None else used
    out = [('int32', len(values)), ('int32', hint), ('int32', len(ranges))]
    if ranges:
        flat = [v for r in ranges for v in r]
        if version >= 11600:
            out.append(('array', 3, flat))
        else:
            out.append(('memory', struct.pack('<%di' % len(flat), *flat)))
    out += point_set_items(used, version)
    if values:
        if version >= 11600:
            out += [('int32', len(values)), ('array', 2, [s16(v) for v in values])]
        else:
            out.append(('memory', struct.pack('<%dH' % len(values), *values)))
    return out


def joint_items(j, level, version):
    out = [('int32', 0)] if level >= 1 else []
    out += [link_block(j.get('link', 0)), ('matrix', j.get('matrix', IDENTITY)), ('real', j.get('value', 0.0))]
    out += j.get('map_items') or weight_map_items(j.get('weights', []), version, j.get('hint', 0))
    out += [('int32', j.get('flags', 0))] + point_set_items(j.get('points', []), version)
    links = j.get('links', [])
    out.append(('int32', len(links)))
    for ident, lid, value in links:
        out += [('uint32', ident), link_block(lid), ('int32', value)]
    if level == 4:
        out.append(('matrix', j.get('extra', IDENTITY)))
    return out


def weight_tag_items(joints, level, version, matrix=IDENTITY, extras=True):
    out = [('int32', len(joints))]
    if level >= 1:
        out.append(('matrix', matrix))
    for j in joints:
        out += joint_items(j, level, version)
    if level >= 5 and extras:
        for j in joints:
            body = [('matrix', j.get('extra', IDENTITY))]
            if level >= 6:
                body.append(link_block(j.get('extra_link', 0)))
            out.append(('chunk', EXTRA_CHUNK, 1, body))
    return out


def tag_member(name, data, level, version):
    return ('chunk', 5691, 0, [mt.element_record(version, name),
                               ('chunk', 110064, level, [('int32', WEIGHT_TAG), ('int32', 0), ('string', name)] + data)])


def holder(name, tags, version):
    return ('chunk', 5140, 0, [mt.element_record(version, name), ('chunk', 110108, 0, [('chunk', 110100, 0, tags)])])


def skin_member(name, bindings, version, level=1):
    values = [('int32', len(bindings))]
    for ident, lid, points in bindings:
        values += [('uint32', ident), link_block(lid), ('int32', len(points))]
        if points:
            if version >= 11600:
                values += [('array', 6, [p[k] for p in points]) for k in range(3)]
            else:
                values.append(('memory', b''.join(struct.pack('<3f', *p) for p in points)))
    return ('chunk', 5154, 0, [mt.element_record(version, name),
                               ('chunk', 110064, level, [('int32', SKIN), ('int32', 0), ('string', name)] + values)])


def list_file(members, version):
    return hf.write([('chunk', 1000, 0, [('chunk', 110100, 0, members)])], version=version)


# The joints of the fixtures: two joints, weights in two runs, a selected
# second joint with one further link.
MOVED = [0.0, 0.0, 5.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0]
SCALED = [1.0, 2.0, 3.0, 2.0, 0.0, 0.0, 0.0, 2.0, 0.0, 0.0, 0.0, 2.0]
JOINTS = [
    {'weights': [(0, 65535), (1, 32768), (2, 0), (7, 100)], 'matrix': MOVED, 'value': 0.25, 'points': [1, 40],
     'extra': SCALED, 'hint': 1},
    {'weights': [(3, 1000), (4, 2000)], 'flags': 1, 'value': -2.0, 'links': [(7, 0, 42)]},
]


def weight_levels(version):
    """One holder per tag level 0 to 6, each tag holding JOINTS."""
    return list_file([holder('Level%d' % level, [tag_member('W%d' % level, weight_tag_items(JOINTS, level, version),
                                                            level, version)], version) for level in range(7)],
                     version)


def weights_damaged(case):
    """A tag whose map does not fit its weights, before a sound one."""
    v = 13000
    cases = {
        'IndexBeyond': weight_map_items([(0, 1), (1, 2)], v, ranges=[(0, 1, 1)]),
        'SpanBeyond': weight_map_items([(0, 1), (1, 2)], v, ranges=[(0, 5, 0)]),
        'Inverted': weight_map_items([(0, 1), (1, 2)], v, ranges=[(1, 0, 0)]),
        'Overlapping': weight_map_items([(0, 1), (1, 2), (2, 3)], v, ranges=[(0, 1, 0), (1, 2, 1)]),
        'NegativeIndex': weight_map_items([(0, 1), (1, 2)], v, ranges=[(0, 0, -1)]),
    }
    items = cases[case]
    return list_file([holder(case, [tag_member(case, weight_tag_items([{'map_items': items}], 6, v), 6, v)], v),
                      holder('After', [tag_member('A', weight_tag_items(JOINTS[:1], 6, v), 6, v)], v)], v)


DAMAGED = ('IndexBeyond', 'SpanBeyond', 'Inverted', 'Overlapping', 'NegativeIndex')


def weights_no_extras():
    """A level-5 tag whose joints have no extra chunks."""
    v = 13000
    return list_file([holder('NoExtras', [tag_member('W', weight_tag_items(JOINTS, 5, v, extras=False), 5, v)], v),
                      holder('After', [tag_member('A', weight_tag_items(JOINTS[:1], 6, v), 6, v)], v)], v)


SKIN_POINTS = [(1.0, 2.0, 3.0), (-4.0, 0.5, 0.25)]


def skins(version):
    """A skin with two bindings (one without points) and a level-0 skin."""
    return list_file([skin_member('Skin', [(5, 0, SKIN_POINTS), (0xFFFFFFFF, 0, [])], version),
                      skin_member('Level0', [], version, level=0)], version)


def skin_short_block():
    """A skin of version 11000 whose point block holds fewer points than
    its count."""
    v = 11000
    values = [('int32', 1), ('uint32', 1), link_block(0), ('int32', 3),
              ('memory', b''.join(struct.pack('<3f', *p) for p in SKIN_POINTS))]
    return list_file([('chunk', 5154, 0, [mt.element_record(v, 'Short'),
                                          ('chunk', 110064, 1, [('int32', SKIN), ('int32', 0), ('string', 'Short')]
                                           + values)])], v)


FIXTURES = {
    'weights13000': lambda: weight_levels(13000),
    'weights11000': lambda: weight_levels(11000),
    **{'damaged' + case: (lambda c=case: weights_damaged(c)) for case in DAMAGED},
    'weightsnoextras': weights_no_extras,
    'skins13000': lambda: skins(13000),
    'skins11000': lambda: skins(11000),
    'skinshort': skin_short_block,
}


def main(argv):
    return hf.run_fixture_tool(argv, __doc__, {'describe': describe}, FIXTURES, (Error, jt.Error, el.Error))


if __name__ == '__main__':
    sys.exit(main(sys.argv))
