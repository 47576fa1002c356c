#!/usr/bin/env python3
"""Animation tracks, point-level animation and sky object lists of Cinema 4D
container files, for the library's peer tests.

Built on c4d_hyperfile's writer and reader, from the record layouts alone.

A track list file is a chunk 1000 holding a list chunk 110100 whose members
are tracks (chunk 5350, or 5353 for a plug-in track), or other elements
whose tracks are in a chunk 110417 (a list chunk 110100 of tracks) before
their element record. A track holds its
element records, for a plug-in track a chunk 110064 (plug-in type, 0, name),
its curves in chunk 110418 and its settings in chunk 110414 (before and
after mode, the time-track link, the parameter id, the category and four
int32 values). Each curve is a sub-chunk 110415 holding the curve's element
records and, when it has keys, a chunk 110419 holding the key list (chunk
110100 with one chunk 5352 per key); a key's values are in chunk 110416:
three times, three reals, the interpolation and a typed value.

The keys of a point-level animation track ("PLA", plug-in type 100004812)
hold a container whose entry 10003 is point key data (custom type
100004811): a point tag chunk (5600) and a tangent tag chunk (5617).

A sky file is a chunk 1000 holding a container whose entries are sky object
lists (custom type 450000019): the count, the element level, each element
(three reals, name, file name, two bools, the preview bytes, from level 1
a fourth real, from level 2 a second file name), then, in a chunk of level
1 or more, the next index.

Command line:
  c4d_tracks.py describe FILE     one line per element, track, curve and key
  c4d_tracks.py sky FILE          one line per sky object list and element
  c4d_tracks.py fixtures DIR      write every fixture as DIR/NAME.c4d
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import c4d_elements as el  # noqa: E402
import c4d_hyperfile as hf  # noqa: E402
import c4d_joints as jt  # noqa: E402

POINT_KEYS = 100004811
PLA = 100004812
SKY_OBJECTS = 450000019
FLAGGED_KINDS = (5, 6, 7, 8, 10, 9)


class Error(Exception):
    pass


# ---- Writing ----------------------------------------------------------------

def body_bytes(items):
    """The bytes of items without a file header."""
    w = hf.Writer()
    start = len(w.out)
    w.items(items)
    return bytes(w.out[start:])


def records(name='', guid=bytes(range(16)), words=(0, 0, 0, 0), goal_id=None):
    """An element's records as the library writes them: the element record
    (level 7) and the node record with the given flag words."""
    rec, _ = el.element(name, goal_id=goal_id)
    items = list(rec[3])
    guid_at = [i for i, it in enumerate(items) if it[0] == 'memory' and len(it[1]) == 16][-1]
    items[guid_at] = ('memory', guid)
    node = [('int32', 4)] + [('int32', w) for w in words] + [('uint8', 0)]
    return [('chunk', 110050, 7, items), ('chunk', 110069, 2, node)]


def time_item(t):
    return ('time', float(t[0]), float(t[1]))


def key_member(k, index):
    """A key chunk: k is a dict of time (num, den), value, left/right
    tangents ((num, den), value), interp, data (a container value) and the
    flag word of bits 32..63."""
    values = [time_item(k['time']), time_item(k.get('left', ((0, 1), 0.0))[0]),
              time_item(k.get('right', ((0, 1), 0.0))[0]), ('real', k.get('value', 0.0)),
              ('real', k.get('left', ((0, 1), 0.0))[1]), ('real', k.get('right', ((0, 1), 0.0))[1]),
              ('int32', k.get('interp', 1))]
    w = hf.Writer()
    start = len(w.out)
    w.value(k.get('data', ('v_empty',)))
    value_bytes = bytes(w.out[start:])
    guid = bytes([0x40 + index]) + bytes(14) + b'\x01'
    body = records(guid=guid, words=(0, k.get('bits', 0), 0, 0)) + \
        [('chunk', 110416, 0, values + [('raw_value', value_bytes)])]
    return ('chunk', 5352, 0, body)


def curve_entry(keys, guid):
    body = records(guid=guid)
    if keys:
        body.append(('chunk', 110419, 0, [('chunk', 110100, 0, [key_member(k, i) for i, k in enumerate(keys)])]))
    return ('chunk', 110415, 0, body)


def param_id(levels):
    items = [('int32', len(levels))]
    for lv in levels:
        items += [('int32', lv[0]), ('int32', lv[1]), ('int32', lv[2])]
    return ('chunk', 1, 2, items)


def track_member(name, levels, category, main, further=None, plugin=None, before=1, after=1,
                 stored=(-1, -1, -1, -1), link=0, goal=None, curves_level=3, guid_byte=0x20):
    """A track chunk; further maps curve kinds to key lists; curves_level 2
    writes the layout of that level (eight extra curves after kind 4)."""
    further = further or {}
    guid = bytes([guid_byte]) + bytes(15)
    body = records(name, guid=guid, goal_id=goal)
    if plugin is not None:
        body.append(('chunk', 110064, 0, [('int32', plugin), ('int32', 0), ('string', name)]))
    curves = [curve_entry(main, bytes([guid_byte, 1]) + bytes(14))]
    for kind in (2, 3, 4):
        keys = further.get(kind)
        curves.append(curve_entry(keys or [], bytes([guid_byte, kind]) + bytes(14) if keys else bytes(16)))
    if curves_level == 2:
        curves += [curve_entry(further.get(100 + i, []), bytes(16)) for i in range(8)]
    else:
        for kind in FLAGGED_KINDS:
            keys = further.get(kind)
            curves.append(('bool', 1 if keys else 0))
            if keys:
                curves.append(curve_entry(keys, bytes([guid_byte, kind]) + bytes(14)))
    body.append(('chunk', 110418, curves_level, curves))
    body.append(('chunk', 110414, 2, [('int32', before), ('int32', after),
                                      ('memory', b'alias2' + struct.pack('<Q', link)), param_id(levels),
                                      ('int32', category)] + [('int32', v) for v in stored]))
    return ('chunk', 5353 if plugin is not None else 5350, 0, body)


def tracks_chunk(members):
    """An element's track list (chunk 110417), written before its element
    record."""
    return ('chunk', 110417, 0, [('chunk', 110100, 0, members)])


def point_key_data(points, tangents):
    """The bytes of a point key data record (after its chunk header)."""
    xs, ys, zs = ([p[i] for p in points] for i in range(3))
    point_values = [('int32', len(points))] + ([('array', 6, xs), ('array', 6, ys), ('array', 6, zs)] if points else [])
    tangent_values = [('int32', len(tangents))]
    for left, right in tangents:
        tangent_values += [('vector',) + tuple(left), ('vector',) + tuple(right)]
    items = [('chunk', 5600, 0, records(guid=bytes(15) + b'\x56') + [('chunk', 5600, 0, point_values)]),
             ('chunk', 5617, 0, records(guid=bytes(15) + b'\x57') + [('chunk', 5617, 0, tangent_values)])]
    return body_bytes(items) + b'\x02'


def pla_key(time, points, tangents=()):
    data = ('v_container', 0, [(10003, ('v_custom', POINT_KEYS, 0, point_key_data(points, list(tangents))))])
    return {'time': time, 'data': data, 'interp': 1}


# Writer extension: a typed value given as its bytes.
_item = hf.Writer.item


def _item_with_raw_value(self, it):
    if it[0] == 'raw_value':
        self.out += it[1]
    else:
        _item(self, it)


hf.Writer.item = _item_with_raw_value

TRACK_KEYS = [
    {'time': (0, 1), 'value': 0.0, 'right': ((1, 3), 2.0), 'interp': 2},
    {'time': (1, 1), 'value': 10.0, 'left': ((-1, 3), -2.0), 'right': ((1, 3), 0.5), 'bits': 1 << (40 - 32)},
    {'time': (2, 1), 'value': -5.5, 'left': ((-1, 3), 1.0), 'interp': 3, 'bits': (1 << (54 - 32)) | (1 << (38 - 32))},
]
PLA_POINTS = [[(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.0, 2.0, 0.0)],
              [(0.5, 0.0, 0.0), (1.5, -1.0, 0.25), (0.0, 2.0, 3.0)]]
TIME_GOAL = 0x0102030405060708


def tracks_fixture():
    """A position track with three keys and a flagged further curve, a
    point-level animation track, a time track and a track linked to it."""
    members = [
        track_member('Position . X', [(903, 23, 0), (1000, 19, 0)], 1, TRACK_KEYS,
                     further={2: TRACK_KEYS[:1], 7: TRACK_KEYS[1:]}, after=3, stored=(1, 2, 3, 4), guid_byte=0x21),
        track_member('PLA', [(PLA, 0, 0)], 3, [pla_key((0, 1), PLA_POINTS[0], [((0, 0, 1), (0, 0, -1))] * 3),
                                              pla_key((1, 2), PLA_POINTS[1])], plugin=PLA, guid_byte=0x22),
        track_member('Time Track', [(-1, 19, 0)], 1, [{'time': (0, 1), 'value': 0.0}, {'time': (5, 1), 'value': 5.0}],
                     goal=TIME_GOAL, guid_byte=0x23),
        track_member('Visibility', [(1000, 15, 0)], 2, [{'time': (1, 1), 'data': ('v_int32', 7)}], link=TIME_GOAL,
                     before=4, guid_byte=0x24),
    ]
    return hf.write([('chunk', 1000, 0, [('chunk', 110100, 0, members)])])


def level2_fixture():
    """A track whose curves chunk has the level-2 layout: kinds 2 to 4, then
    eight curves that no longer exist."""
    further = {3: TRACK_KEYS[:2], 4: TRACK_KEYS[2:]}
    further.update({100 + i: TRACK_KEYS[:1] for i in range(8)})
    member = track_member('Old', [(904, 19, 0)], 1, TRACK_KEYS, further=further, curves_level=2)
    return hf.write([('chunk', 1000, 0, [('chunk', 110100, 0, [member])])])


def element_fixture():
    """An element of type 4242 named Cube whose track list holds a position
    track with three keys."""
    track = track_member('Position . Y', [(903, 23, 0), (1001, 19, 0)], 1, TRACK_KEYS, guid_byte=0x25)
    member = ('chunk', 4242, 0, [tracks_chunk([track])] + records('Cube', guid=bytes([0x26]) + bytes(15)))
    return hf.write([('chunk', 1000, 0, [('chunk', 110100, 0, [member])])])


def sky_element(values, name, first_file, flags, preview, fourth=None, second_file=None):
    items = [('real', v) for v in values] + [('string', name), ('filename', first_file), ('bool', flags[0]),
                                             ('bool', flags[1]), ('memory', preview)]
    if fourth is not None:
        items.append(('real', fourth))
    if second_file is not None:
        items.append(('filename', second_file))
    return items


def sky_list(level, element_level, elements, next_index):
    items = [('int32', len(elements)), ('int32', element_level)]
    for e in elements:
        items += e
    if level >= 1:
        items.append(('int32', next_index))
    return ('v_custom', SKY_OBJECTS, level, body_bytes(items) + b'\x02')


SKY_ELEMENTS = [
    (2, (1.5, -2.0, 0.25), 'Moon', 'moon.tif', (1, 0), b'\x89PNG-preview', 0.75, 'moon-map.tif'),
    (2, (0.0, 90.0, 1.0), 'Sun', '', (0, 1), b'', 2.5, ''),
]


def sky_fixture():
    """Entry 1: a list of element level 2 in a level-1 chunk (next index 7);
    entry 2: the same elements at element level 0 in a level-0 chunk."""
    full = [sky_element(v, n, f, fl, p, fourth, second) for _, v, n, f, fl, p, fourth, second in SKY_ELEMENTS]
    bare = [sky_element(v, n, f, fl, p) for _, v, n, f, fl, p, _, _ in SKY_ELEMENTS]
    return hf.write([('chunk', 1000, 0, [('container', 0, [(1, sky_list(1, 2, full, 7)),
                                                           (2, sky_list(0, 0, bare, 9))])])])


FIXTURES = {'tracks': tracks_fixture, 'tracks_level2': level2_fixture, 'element_tracks': element_fixture,
            'sky': sky_fixture}


# ---- Reading ----------------------------------------------------------------

def take(items, kind):
    return jt.take(items, kind)


def element_name(chunks):
    """The name of an element's records (checked by c4d_elements)."""
    el.element_lines(('chunk', 0, 0, [c for c in chunks if c[0] == 'chunk' and c[1] in (110050, 110068, 110069)]))
    rec = [c for c in chunks if c[0] == 'chunk' and c[1] == 110050]
    if len(rec) != 1:
        raise Error('%d element records' % len(rec))
    items = list(rec[0][3])
    rest = items[4:] if not items[3][1] else items[5:]
    return rest[0][1]


def node_word(chunks, word):
    node = [c for c in chunks if c[0] == 'chunk' and c[1] == 110069]
    return node[0][3][1 + word][1] & 0xFFFFFFFF if node else 0


def time_text(it):
    return '%s/%s' % (hf.g(it[1]), hf.g(it[2]))


def points_text(pts):
    return ' '.join('(%s,%s,%s)' % tuple(hf.g(c) for c in p) for p in pts)


def point_keys_lines(raw, indent):
    chunks = jt.sub_items(raw)
    if [c[1] for c in chunks if c[0] == 'chunk'] != [5600, 5617]:
        raise Error('point key data holds %r' % [c[1] for c in chunks])
    lines = []
    for c in chunks:
        element_name(c[3])
        data = [d for d in c[3] if d[0] == 'chunk' and d[1] == c[1]]
        if len(data) != 1:
            raise Error('tag %d without its data chunk' % c[1])
        items = list(data[0][3])
        if c[1] == 5600:
            lines.append('%spoints %s' % (indent, points_text(jt.counted_vectors(items))))
        else:
            n = take(items, 'int32')[1]
            pairs = [(take(items, 'vector')[1:], take(items, 'vector')[1:]) for _ in range(n)]
            lines.append('%stangents %d%s' % (indent, n, ''.join(' %s>%s' % (points_text([a]), points_text([b]))
                                                                 for a, b in pairs[:1])))
        if items:
            raise Error('values after the tag data')
    return lines


def data_lines(items, indent):
    """The key's typed value: its type id, then its payload."""
    typ = take(items, 'int32')[1]
    if typ == 0:
        return ['%sdata empty' % indent]
    if typ in (15, 19):
        it = items.pop(0)
        return ['%sdata %s %s' % (indent, it[0], hf.g(it[1]) if it[0] == 'real' else it[1])]
    if typ != 132:
        raise Error('key data of type %d' % typ)
    c = take(items, 'container')
    entries = dict(c[2])
    if 10003 not in entries:
        return ['%sdata container %s' % (indent, ','.join(str(e[0]) for e in c[2]))]
    entry = entries[10003]
    if entry[0] != 'v_custom' or entry[1] != POINT_KEYS or entry[2] != 0:
        raise Error('point key data entry %r' % (entry[:3],))
    return ['%sdata pointkeys' % indent] + point_keys_lines(entry[3], indent + '  ')


def key_lines(member, indent):
    if member[0] != 'chunk' or member[1] != 5352:
        raise Error('key list member %r' % (member[1],))
    chunks = member[3]
    element_name(chunks)
    rec = [c for c in chunks if c[0] == 'chunk' and c[1] == 110416]
    if len(rec) != 1 or rec[0][2] != 0:
        raise Error('key record')
    items = list(rec[0][3])
    t, lt, rt = (take(items, 'time') for _ in range(3))
    v, lv, rv = (take(items, 'real')[1] for _ in range(3))
    interp = take(items, 'int32')[1]
    lines = ['%skey time=%s left=%s:%s right=%s:%s value=%s interp=%d flags=%08x' % (
        indent, time_text(t), time_text(lt), hf.g(lv), time_text(rt), hf.g(rv), hf.g(v), interp,
        node_word(chunks, 1))] + data_lines(items, indent + '  ')
    if items:
        raise Error('key record ends with %d values' % len(items))
    return lines


def curve_lines(entry, label, indent):
    if entry[0] != 'chunk' or entry[1] != 110415:
        raise Error('curve entry %r' % (entry[:2],))
    chunks = entry[3]
    element_name(chunks)
    keys = [c for c in chunks if c[0] == 'chunk' and c[1] == 110419]
    members = []
    if keys:
        lists = keys[0][3]
        if len(keys) != 1 or len(lists) != 1 or lists[0][1] != 110100 or not lists[0][3]:
            raise Error('curve keys chunk')
        members = lists[0][3]
    lines = ['%scurve %s keys=%d' % (indent, label, len(members))]
    for m in members:
        lines += key_lines(m, indent + '  ')
    return lines


def track_lines(member):
    if member[0] != 'chunk' or member[1] not in (5350, 5353):
        raise Error('track list member %r' % (member[1],))
    chunks = member[3]
    name = element_name(chunks)
    lines = ['track %d name=%s' % (member[1], name)]
    known = [c for c in chunks if c[0] == 'chunk' and c[1] not in (110050, 110068, 110069)]
    order = [c[1] for c in known]
    want = ([110064] if member[1] == 5353 else []) + [110418, 110414]
    if order != want:
        raise Error('track chunks %r' % order)
    for c in known:
        items = list(c[3])
        if c[1] == 110064:
            ptype, zero, pname = take(items, 'int32')[1], take(items, 'int32')[1], take(items, 'string')[1]
            lines.append('  plugin type=%d zero=%d name=%s' % (ptype, zero, pname))
        elif c[1] == 110418:
            if c[2] != 3:
                raise Error('curves chunk of level %d' % c[2])
            lines += curve_lines(items.pop(0), 'main', '  ')
            for kind in (2, 3, 4):
                lines += curve_lines(items.pop(0), str(kind), '  ')
            for kind in FLAGGED_KINDS:
                if take(items, 'bool')[1]:
                    lines += curve_lines(items.pop(0), str(kind), '  ')
        elif c[1] == 110414:
            if c[2] != 2:
                raise Error('track record of level %d' % c[2])
            before, after = take(items, 'int32')[1], take(items, 'int32')[1]
            link, _ = el.link_record(take(items, 'memory')[1])
            pid = items.pop(0)
            if pid[0] != 'chunk' or pid[1] != 1:
                raise Error('no parameter id')
            pv = [it[1] for it in pid[3]]
            levels = ','.join('%d:%d:%d' % tuple(pv[1 + 3 * i:4 + 3 * i]) for i in range(pv[0]))
            category = take(items, 'int32')[1]
            stored = [take(items, 'int32')[1] for _ in range(4)]
            lines.append('  record before=%d after=%d link=%s id=%s category=%d stored=%s' % (
                before, after, 'yes' if link else 'none', levels, category, ','.join(map(str, stored))))
        if items:
            raise Error('%d values left in chunk %d' % (len(items), c[1]))
    return lines


def element_track_lines(member):
    """Any other element: its tracks (chunk 110417, before its element
    record), indented below it."""
    chunks = member[3]
    lines = ['element %d name=%s' % (member[1], element_name(chunks))]
    ids = [c[1] for c in chunks if c[0] == 'chunk']
    if 110417 in ids:
        if ids.index(110417) > ids.index(110050):
            raise Error('tracks after the element record')
        lists = [c for c in chunks if c[0] == 'chunk' and c[1] == 110417][0][3]
        if len(lists) != 1 or lists[0][1] != 110100:
            raise Error('track list chunk')
        for track in lists[0][3]:
            lines += ['  ' + line for line in track_lines(track)]
    return lines


def describe(data):
    lines = []
    for member in el.list_members(data):
        lines += track_lines(member) if member[1] in (5350, 5353) else element_track_lines(member)
    return lines


def sky_lines(entry_id, value):
    if value[0] != 'v_custom' or value[1] != SKY_OBJECTS:
        raise Error('entry %d is not a sky object list' % entry_id)
    items = jt.sub_items(value[3])
    count, level = take(items, 'int32')[1], take(items, 'int32')[1]
    lines = ['sky entry=%d chunk=%d count=%d level=%d' % (entry_id, value[2], count, level)]
    for _ in range(count):
        vals = [take(items, 'real')[1] for _ in range(3)]
        name, first = take(items, 'string')[1], take(items, 'filename')[1]
        flags = (take(items, 'bool')[1], take(items, 'bool')[1])
        preview = take(items, 'memory')[1]
        fourth = take(items, 'real')[1] if level >= 1 else None
        second = take(items, 'filename')[1] if level >= 2 else None
        lines.append('  object %s name=%s file=%s flags=%d,%d preview=%s fourth=%s second=%s' % (
            ','.join(hf.g(v) for v in vals), name, first, flags[0], flags[1], preview.hex(),
            '-' if fourth is None else hf.g(fourth), '-' if second is None else second))
    if value[2] >= 1:
        lines.append('  next=%d' % take(items, 'int32')[1])
    if items:
        raise Error('%d values after the sky object list' % len(items))
    return lines


def sky(data):
    _, items = hf.read(data)
    if len(items) != 1 or items[0][1] != 1000 or len(items[0][3]) != 1 or items[0][3][0][0] != 'container':
        raise Error('not a sky file')
    lines = []
    for eid, value in items[0][3][0][2]:
        lines += sky_lines(eid, value)
    return lines


def main(argv):
    return hf.run_fixture_tool(argv, __doc__, {'describe': describe, 'sky': sky}, FIXTURES, (Error, el.Error, jt.Error))


if __name__ == '__main__':
    sys.exit(main(sys.argv))
