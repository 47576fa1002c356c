#!/usr/bin/env python3
"""Joints, clouds, cloud groups and sky objects of Cinema 4D container files,
for the library's peer tests.

Built on c4d_hyperfile's writer and reader and written from the record
layouts alone. The objects sit in an object list (a chunk 1000 holding the
list chunk 110100, as c4d_objects.py describes); each keeps its class data
in chunk 110064 after the type, an int32 and the name:

  joint (type 1019362, written as a polygon object, member id 1001091)
    level >= 1: uint32 mesh checksum, int32 base shape,
                [levels 1 to 4: three vectors, ignored]
    level >= 2: files from 11600: int32 n, [array of n int32 (kind 3)],
                then the point cache; older files: int32 polygon count,
                [memory block of 16-byte polygons], int32 point count,
                [memory block of float triples]
    level >= 3: matrix rest frame, real rest length, uint32 rest checksum,
                rest points (as the point cache)
    level >= 4: the alias link record (memory block "alias2" ...)
    A point list from 11600 is int32 count, then (count > 0) three arrays
    of count doubles (kind 6): x, y, z.
  cloud (1011196): bool flag, int32 x, y, z, memory block of the grid
    ((x + 1)(y + 1)(z + 1) bytes); level >= 1: int32, int32.
  cloud group (1011194): bool flag.
  sky (1011146): two alias link records.

A joint's display mesh is its own point tag (5600) and polygon tag (5604);
its checksum is the CRC-32 of the polygons (four little-endian int32 each),
the points (three little-endian doubles each), then the polygon count and
the point count as little-endian int32.

Command line:
  c4d_joints.py describe FILE          one line per object and record
  c4d_joints.py fixture NAME OUT       write one of FIXTURES
  c4d_joints.py fixtures DIR           every fixture as DIR/NAME.c4d
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import c4d_hyperfile as hf  # noqa: E402
import c4d_elements as el  # noqa: E402

JOINT, CLOUD, CLOUD_GROUP, SKY = 1019362, 1011196, 1011194, 1011146
CUSTOM = '-----custom-----'


class Error(Exception):
    pass


# ---- The sky's defaults, in the order a new sky object writes them ---------
# (10000, the date of creation at noon, comes first.)

SKY_DEFAULTS = [
    (9003, 'vector', (1, 1, 1)), (9007, 'real', 0.5), (9004, 'int32', 1),
    (9006, 'custom', 1009369), (9002, 'int32', 1), (10003, 'int32', 1), (10004, 'int32', 1),
    (10005, 'int32', 1), (27007, 'int32', 1), (10200, 'real', 0.8903118371963501),
    (10201, 'real', 0.2552156150341034), (10202, 'int32', -1), (10205, 'string', CUSTOM),
    (10206, 'string', CUSTOM), (10207, 'string', CUSTOM), (10208, 'real', 1), (10209, 'real', 2),
    (10210, 'int32', 1), (10331, 'int32', 1), (10311, 'int32', 1), (10321, 'int32', 1),
    (10450, 'int32', 1), (11005, 'int32', 1), (11000, 'int32', 12), (11011, 'vector', (1, 1, 1)),
    (11004, 'real', 828), (11001, 'real', 2.5299999713897705), (11002, 'real', 0.3499999940395355),
    (11003, 'real', 1.440000057220459), (11012, 'real', 0.4699999988079071), (11010, 'real', 0),
    (11014, 'real', 0.10000000149011612), (11006, 'real', 1.409999966621399),
    (11007, 'real', 1.409999966621399), (11009, 'real', 0), (11008, 'real', 211),
    (12005, 'int32', 1), (12000, 'int32', 12),
    (12011, 'vector', (0.9058823529411765, 0.8941176470588235, 0.9372549019607843)),
    (12004, 'real', 770), (12001, 'real', 5), (12002, 'real', 0.3700000047683716),
    (12003, 'real', 0), (12012, 'real', 0.41999998688697815), (12010, 'real', 0),
    (12014, 'real', 0.20000000298023224), (12006, 'real', 1.409999966621399),
    (12007, 'real', 1.409999966621399), (12009, 'real', 0), (12008, 'real', 125),
    (13005, 'int32', 1), (13000, 'int32', 12),
    (13011, 'vector', (0.5568627450980392, 0.5843137254901961, 0.6745098039215687)),
    (13004, 'real', 732), (13001, 'real', 2.9700000286102295), (13002, 'real', 0.3499999940395355),
    (13003, 'real', 1.440000057220459), (13012, 'real', 0.3400000035762787), (13010, 'real', 0),
    (13014, 'real', 0), (13006, 'real', 1.399999976158142), (13007, 'real', 1.409999966621399),
    (13009, 'real', 0), (13008, 'real', 125), (14005, 'int32', 1), (14000, 'int32', 12),
    (14011, 'vector', (0.2901960784313725, 0.3137254901960784, 0.4)), (14004, 'real', 696),
    (14001, 'real', 1.649999976158142), (14002, 'real', 0.33000001311302185),
    (14003, 'real', 1.440000057220459), (14012, 'real', 0.1899999976158142), (14010, 'real', 0),
    (14014, 'real', -0.10000000149011612), (14006, 'real', 1.399999976158142),
    (14007, 'real', 1.409999966621399), (14009, 'real', 0), (14008, 'real', 125),
    (15005, 'int32', 1), (15000, 'int32', 32), (15011, 'vector', (1, 1, 1)), (15004, 'real', 3050),
    (15001, 'real', 1.1200000047683716), (15002, 'real', 0.41999998688697815),
    (15003, 'real', 0.9800000190734863), (15012, 'real', 0.800000011920929),
    (15010, 'real', 0.10000000149011612), (15014, 'real', 0), (15006, 'real', 11),
    (15007, 'real', 5.230000019073486), (15009, 'real', 8.739999771118164), (15008, 'real', 0),
    (16005, 'int32', 0), (16000, 'int32', 12),
    (16011, 'vector', (0.7900000214576721, 0.7900000214576721, 0.7900000214576721)),
    (16004, 'real', 2000), (16001, 'real', 2.25), (16002, 'real', 0.40700000524520874),
    (16003, 'real', 1.5), (16012, 'real', 0.7099999785423279),
    (16010, 'real', 0.10000000149011612), (16014, 'real', 0), (16006, 'real', 1),
    (16007, 'real', 1), (16009, 'real', 0), (16008, 'real', 0), (16101, 'int32', 0),
    (27005, 'int32', 0), (10500, 'real', 1), (10515, 'real', 0.20000000298023224),
    (10535, 'real', 0.10000000149011612), (10502, 'custom', 1000481), (16100, 'custom', 1000481),
    (10503, 'real', 6370), (10504, 'real', 300), (10532, 'real', -0.0), (10505, 'real', 5.5),
    (10506, 'int32', 1), (10509, 'real', 0.5), (10507, 'real', 0.20000000298023224),
    (10512, 'real', 0.009999999776482582), (10513, 'real', 0.10000000149011612),
    (10514, 'vector', (1, 1, 1)), (10510, 'int32', 0), (10501, 'int32', 1), (10524, 'int32', 0),
    (10525, 'vector', (0.8627450980392157, 0.9058823529411765, 0.9372549019607843)),
    (10526, 'real', 1), (10528, 'real', 0.3490658402442932),
    (10527, 'vector', (0.800000011920929, 0.800000011920929, 0.800000011920929)),
    (10537, 'real', 1), (10529, 'real', 0), (10536, 'int32', 0),
    (10530, 'real', 0.05999999865889549), (10531, 'real', 0.05000000074505806), (10533, 'real', 1),
    (10534, 'real', 0.11999999731779099), (10538, 'int32', 1), (10539, 'int32', 0),
    (17000, 'int32', 0), (17012, 'vector', (1, 1, 1)), (17001, 'real', 0), (17002, 'real', 100),
    (17011, 'real', 80000), (17003, 'real', 0.20000000298023224), (17004, 'custom', 1009060),
    (17005, 'int32', 99), (17006, 'real', 200), (17007, 'vector', (15, 1, 15)), (17008, 'real', 1),
    (17013, 'real', 0), (17014, 'real', 0), (19000, 'int32', 0), (19001, 'real', 0.5),
    (19002, 'int32', 0), (19003, 'real', 0.20000000298023224), (19004, 'real', 0.5),
    (19005, 'real', 0.6981316804885864), (19006, 'real', 0.7330383062362671),
    (19007, 'real', 0.9075711965560913), (19008, 'real', 0.9424777626991272),
    (19009, 'real', 1000), (19010, 'real', 10000), (18000, 'int32', 0), (18003, 'int32', 0),
    (18009, 'int32', 1), (18004, 'real', 0.699999988079071), (18005, 'real', 8),
    (18007, 'int32', 15), (18008, 'real', 100), (18010, 'real', 0.10000000149011612),
    (21000, 'int32', 0), (21006, 'int32', 1), (21001, 'real', 0.4000000059604645),
    (21002, 'real', 0.949999988079071), (21003, 'real', 1000), (21004, 'real', 20000),
    (21005, 'real', 500), (25013, 'int32', 3), (24000, 'int32', 1), (24009, 'int32', 0),
    (24011, 'real', 1), (24001, 'int32', 0), (24002, 'int32', 0), (24003, 'real', 1),
    (24006, 'real', 1), (24008, 'real', 1), (24007, 'real', 0), (24004, 'real', 1),
    (24005, 'real', 1), (24010, 'real', 0), (24020, 'real', 2),
    (24021, 'real', 0.4000000059604645), (25000, 'int32', 1), (25001, 'int32', 0),
    (25008, 'vector', (0, 0, 0)), (25009, 'vector', (0, 0, 0)), (25002, 'real', 1),
    (25005, 'real', 1), (25004, 'real', 0), (25003, 'real', 2.2), (25006, 'real', 1),
    (25007, 'real', 1), (25010, 'real', 0.65), (25011, 'int32', 16), (25012, 'int32', 128),
    (25014, 'real', 1), (25015, 'int32', 1), (26000, 'int32', 0), (26001, 'real', 1),
    (26006, 'real', 0), (26005, 'real', 0.5), (26004, 'real', 0), (26002, 'real', 1),
    (26003, 'real', 1), (26007, 'real', 0),
]

# The knots (colour, brightness, position, bias) of the two default gradients.
SKY_GRADIENTS = {
    10502: [((0.5411764705882353, 0.7725490196078432, 0.9803921568627451), 1, 0, 0.5),
            ((0.054901960784313725, 0.12941176470588234, 0.6392156862745098), 1, 0.5, 0.5)],
    16100: [((1, 1, 1), 0, 0, 0.5), ((1, 1, 1), 0, 0.9843999743461609, 0.5), ((1, 1, 1), 1, 1, 0.5)],
}

CLOUD_DEFAULTS = [
    (2002, 'int32', 0), (2000, 'real', 0.5), (2007, 'real', 6000), (2003, 'real', 1000),
    (2004, 'real', 900), (2006, 'real', 2700), (2005, 'vector', (0.949999988079071,) * 3),
    (2011, 'int32', 0), (2009, 'real', 500), (2012, 'int32', 0), (2013, 'real', 0.5699999928474426),
    (2014, 'real', 0.7699999809265137), (2016, 'real', 0.5), (2017, 'real', 1.0),
    (2018, 'real', 0.800000011920929), (2015, 'vector', (10, 10, 10)),
]

CLOUD_GROUP_DEFAULTS = [
    (2009, 'real', 550), (2010, 'real', 650), (2000, 'real', 400), (2001, 'real', 500),
    (2003, 'real', 2600), (2004, 'real', 2800), (2005, 'vector', (0.8999999761581421,) * 3),
    (2006, 'vector', (1, 1, 1)), (2007, 'real', 2400), (2008, 'real', 3000),
]


# ---- Reading --------------------------------------------------------------

def take(items, kind):
    if not items:
        raise Error('record ends before a %s' % kind)
    it = items.pop(0)
    if it[0] != kind:
        raise Error('expected %s, found %s' % (kind, it[0]))
    return it


def sub_items(raw, version=13000, float_mode=0):
    """The values of a custom value's bytes (its end tag included)."""
    r = hf.Reader.__new__(hf.Reader)
    r.data, r.pos, r.version, r.float_mode, r.magic = bytes(raw), 0, version, float_mode, b'QC4D'
    return r.items(True)


def counted_vectors(items):
    n = take(items, 'int32')[1]
    if n == 0:
        return []
    comps = []
    for _ in range(3):
        a = take(items, 'array')
        if a[1] != 6 or len(a[2]) != n:
            raise Error('vector component array of kind %d with %d values for %d' % (a[1], len(a[2]), n))
        comps.append(a[2])
    return list(zip(*comps))


def float_triples(block):
    return [struct.unpack('<fff', block[i:i + 12]) for i in range(0, len(block) // 12 * 12, 12)]


def joint_record(level, items, version=13000):
    """The joint's values; every value of the record must be consumed."""
    items = list(items)
    rec = {'level': level, 'polygons': [], 'points': [], 'rest_points': []}
    if level >= 1:
        rec['checksum'] = take(items, 'uint32')[1]
        rec['base'] = take(items, 'int32')[1]
        if level <= 4:
            for _ in range(3):
                take(items, 'vector')
    if level >= 2:
        if version >= 11600:
            n = take(items, 'int32')[1]
            if n > 0:
                a = take(items, 'array')
                if a[1] != 3 or len(a[2]) != n:
                    raise Error('polygon cache array of kind %d with %d values for %d' % (a[1], len(a[2]), n))
                rec['polygons'] = [tuple(a[2][i:i + 4]) for i in range(0, n // 4 * 4, 4)]
            rec['points'] = counted_vectors(items)
        else:
            n = take(items, 'int32')[1]
            if n:
                block = take(items, 'memory')[1]
                rec['polygons'] = [struct.unpack('<4i', block[i * 16:i * 16 + 16]) for i in range(n)]
            n = take(items, 'int32')[1]
            if n:
                rec['points'] = float_triples(take(items, 'memory')[1])[:n]
    if level >= 3:
        rec['rest_frame'] = take(items, 'matrix')[1]
        rec['rest_length'] = take(items, 'real')[1]
        rec['rest_checksum'] = take(items, 'uint32')[1]
        if version >= 11600:
            rec['rest_points'] = counted_vectors(items)
        else:
            n = take(items, 'int32')[1]
            if n:
                rec['rest_points'] = float_triples(take(items, 'memory')[1])[:n]
    if level >= 4:
        rec['link'] = el.link_record(take(items, 'memory')[1])
    if items:
        raise Error('%d values after the joint record' % len(items))
    return rec


def cloud_record(level, items):
    items = list(items)
    rec = {'flag': take(items, 'bool')[1]}
    rec['size'] = tuple(take(items, 'int32')[1] for _ in range(3))
    rec['grid'] = take(items, 'memory')[1]
    # Level 0 records written by older versions carry the two values too;
    # they are read from level 1 on.
    rec['extra'] = tuple(take(items, 'int32')[1] for _ in range(2)) if len(items) >= 2 else None
    if items:
        raise Error('%d values after the cloud record' % len(items))
    return rec


def mesh_tags(chunks):
    """(points, polygons) of an object's point and polygon tags."""
    points, polygons = [], []
    for c in chunks:
        if c[0] != 'chunk' or c[1] != 110108:
            continue
        for lst in c[3]:
            for member in lst[3]:
                for sub in member[3]:
                    if sub[0] != 'chunk' or sub[1] not in (5600, 5604):
                        continue
                    items = list(sub[3])
                    n = take(items, 'int32')[1]
                    if n == 0:
                        continue
                    arrays = [take(items, 'array')[2] for _ in range(3 if sub[1] == 5600 else 4)]
                    if sub[1] == 5600:
                        points = list(zip(*arrays))
                    else:
                        polygons = list(zip(*arrays))
    return points, polygons


def mesh_checksum(points, polygons):
    b = b''.join(struct.pack('<4i', *p) for p in polygons)
    b += b''.join(struct.pack('<3d', *p) for p in points)
    b += struct.pack('<ii', len(polygons), len(points))
    return zlib.crc32(b) & 0xFFFFFFFF


def container_of(chunks):
    for c in chunks:
        if c[0] == 'chunk' and c[1] == 110050:
            rec = c[3]
            return rec[2][2] if rec[2][0] == 'container' else []
    return []


def same(a, b):
    return a == b or (isinstance(a, float) and isinstance(b, float) and a != a and b != b)


def check_defaults(entries, table):
    """'ok', or the first entry that differs from the table (after any
    entries the table does not name)."""
    by_id = [(eid, val) for eid, val in entries]
    ids = [eid for eid, _ in by_id]
    want = [row[0] for row in table]
    pos = [ids.index(i) if i in ids else -1 for i in want]
    if -1 in pos:
        return 'missing %d' % want[pos.index(-1)]
    if pos != sorted(pos):
        for a, b in zip(want, [ids[p] for p in sorted(pos)]):
            if a != b:
                return 'order: %d where %d belongs' % (b, a)
    for (eid, kind, value), p in zip(table, pos):
        val = by_id[p][1]
        if kind == 'int32':
            ok = val == ('v_int32', value)
        elif kind == 'real':
            ok = val[0] == 'v_real' and val[1] == value and str(val[1])[0] == str(float(value))[0]
        elif kind == 'vector':
            ok = val[0] == 'v_vector' and tuple(val[1:4]) == tuple(float(v) for v in value)
        elif kind == 'string':
            ok = val == ('v_string', value)
        else:
            ok = val[0] == 'v_custom' and val[1] == value
        if not ok:
            return 'value of %d: %r' % (eid, val)
    return 'ok'


def gradient_knots(val):
    """The knots (colour, brightness, position, bias, index) of a gradient
    value."""
    items = sub_items(val[3])
    data = take(items, 'container')
    alpha = take(items, 'bool')[1]
    knots = []
    for eid, v in data[2]:
        if eid == 1001:
            for _, knot in v[2]:
                k = dict(knot[2])
                knots.append((tuple(k[1000][1:4]), k[1001][1], k[1002][1], k[1003][1], k[1004][1]))
    return knots, alpha


def object_lines(member, version, lines, depth=0):
    _, member_id, _, chunks = member
    pad = '  ' * depth
    data = [c for c in chunks if c[0] == 'chunk' and c[1] == 110064]
    if not data:
        lines.append(pad + 'object %d' % member_id)
    for c in data:
        items = list(c[3])
        t = take(items, 'int32')[1]
        take(items, 'int32')
        name = take(items, 'string')[1]
        lines.append(pad + 'object %d type=%d name=%s level=%d' % (member_id, t, name, c[2]))
        if t == JOINT:
            rec = joint_record(c[2], items, version)
            points, polygons = mesh_tags(chunks)
            line = 'joint checksum=%08x base=%d cache=%d/%d' % (
                rec.get('checksum', 0), rec.get('base', 0), len(rec['polygons']), len(rec['points']))
            if 'rest_frame' in rec:
                line += ' rest=%s/%08x/%d' % (hf.g(rec['rest_length']), rec['rest_checksum'], len(rec['rest_points']))
            if 'link' in rec:
                line += ' link=%d' % rec['link'][0]
            lines.append(pad + '  ' + line)
            crc = mesh_checksum(points, polygons)
            lines.append(pad + '  mesh points=%d polygons=%d crc=%08x' % (len(points), len(polygons), crc))
        elif t == CLOUD:
            rec = cloud_record(c[2], items)
            g = rec['grid']
            lines.append(pad + '  cloud flag=%d size=%dx%dx%d bytes=%d crc=%08x extra=%s' % (
                rec['flag'], rec['size'][0], rec['size'][1], rec['size'][2], len(g), zlib.crc32(g) & 0xFFFFFFFF,
                '-' if rec['extra'] is None else '%d,%d' % rec['extra']))
            lines.append(pad + '  defaults ' + check_defaults(container_of(chunks), CLOUD_DEFAULTS))
        elif t == CLOUD_GROUP:
            flag = take(items, 'bool')[1]
            if items:
                raise Error('values after the cloud group record')
            lines.append(pad + '  group flag=%d' % flag)
            lines.append(pad + '  defaults ' + check_defaults(container_of(chunks), CLOUD_GROUP_DEFAULTS))
        elif t == SKY:
            links = [el.link_record(take(items, 'memory')[1])[0] for _ in range(2)]
            if items:
                raise Error('values after the sky record')
            lines.append(pad + '  sky links=%d,%d' % tuple(links))
            entries = container_of(chunks)
            lines.append(pad + '  first %d' % (entries[0][0] if entries else -1))
            lines.append(pad + '  defaults ' + check_defaults(entries[1:], SKY_DEFAULTS))
            for gid, want in SKY_GRADIENTS.items():
                got = dict(entries).get(gid)
                if got is None or got[0] != 'v_custom':
                    lines.append(pad + '  gradient %d missing' % gid)
                    continue
                knots, alpha = gradient_knots(got)
                ok = alpha == 0 and [k[:4] for k in knots] == [(tuple(float(c) for c in w[0]),) + tuple(
                    float(x) for x in w[1:]) for w in want] and [k[4] for k in knots] == list(range(1, len(want) + 1))
                lines.append(pad + '  gradient %d %s' % (gid, 'ok' if ok else repr(knots)))
    for c in chunks:
        if c[0] == 'chunk' and c[1] == 110100:
            for sub in c[3]:
                for child in sub[3]:
                    object_lines(child, version, lines, depth + 1)


def describe_objects(data, object_lines):
    """The lines object_lines(member, version, lines) gives for every object
    of a list file."""
    r, items = hf.read(data)
    if len(items) != 1 or items[0][1] != 1000:
        raise Error('not a list file')
    lines = []
    for c in items[0][3]:
        if c[0] != 'chunk' or c[1] != 110100:
            raise Error('not an object list')
        for member in c[3]:
            object_lines(member, r.version, lines)
    return lines


def describe(data):
    return describe_objects(data, object_lines)


# ---- Fixtures: forms the library reads but never writes --------------------

def element_record(name, entries=()):
    """An element record of level 0: bits, an int32, the data container, no
    goal, the name."""
    return ('chunk', 110050, 0, [('int32', 0), ('int32', 0), ('container', -1, list(entries)), ('uint8', 0),
                                 ('string', name)])


def data_chunk(t, name, values, level):
    return ('chunk', 110064, level, [('int32', t), ('int32', 0), ('string', name)] + list(values))


def link_block(ident=0):
    return ('memory', b'alias2' + struct.pack('<Q', ident))


def list_file(members, version):
    return hf.write([('chunk', 1000, 0, [('chunk', 110100, 0, members)])], version=version)


# Values of the old joint fixtures.
OLD_POLYGONS = [(0, 1, 2, 2), (2, 3, 0, 0)]
OLD_POINTS = [(1.0, 2.0, 3.0), (-0.5, 0.25, 8.0), (4.0, -4.0, 0.125), (0.0, 0.0, 1.0)]
OLD_REST = [(0.5, 0.5, 0.5), (-1.0, 2.0, -3.0)]
OLD_FRAME = [0.0, 5.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0]


def old_joint_values(level):
    values = [('uint32', 0xCAFEF00D), ('int32', 2)]
    if level <= 4:
        values += [('vector', 1, 2, 3), ('vector', 4, 5, 6), ('vector', 7, 8, 9)]
    if level >= 2:
        values += [('int32', len(OLD_POLYGONS)),
                   ('memory', b''.join(struct.pack('<4i', *p) for p in OLD_POLYGONS)),
                   ('int32', len(OLD_POINTS)),
                   ('memory', b''.join(struct.pack('<3f', *p) for p in OLD_POINTS))]
    if level >= 3:
        values += [('matrix', OLD_FRAME), ('real', 12.5), ('uint32', 0x01020304), ('int32', len(OLD_REST)),
                   ('memory', b''.join(struct.pack('<3f', *p) for p in OLD_REST))]
    if level >= 4:
        values.append(link_block())
    return values


def joints_before_11600():
    """Version 11000: joints of levels 1 and 4 (the caches as memory
    blocks, points as float triples)."""
    members = [('chunk', 1001091, 0, [element_record('Level1'), data_chunk(JOINT, 'Level1', old_joint_values(1), 1)]),
               ('chunk', 1001091, 0, [element_record('Level4'), data_chunk(JOINT, 'Level4', old_joint_values(4), 4)])]
    return list_file(members, 11000)


def joint_level4_current():
    """Version 13000, level 4: the three ignored vectors before the typed
    caches; a polygon cache of 10 integers (two whole polygons)."""
    values = [('uint32', 7), ('int32', 1), ('vector', 1, 2, 3), ('vector', 4, 5, 6), ('vector', 7, 8, 9),
              ('int32', 10), ('array', 3, list(range(10))), ('int32', 0),
              ('matrix', OLD_FRAME), ('real', 3.0), ('uint32', 9), ('int32', 1),
              ('array', 6, [1.5]), ('array', 6, [2.5]), ('array', 6, [3.5]), link_block()]
    return list_file([('chunk', 1001091, 0, [element_record('Current4'), data_chunk(JOINT, 'Current4', values, 4)])],
                     13000)


def sky_before_10819(version=10818):
    """A sky whose three rescaled settings are 0.1, 1 and 1, and a cloud
    of level 0 whose two trailing values stay unread."""
    entries = [(10535, ('v_real', 0.1)), (24003, ('v_real', 1.0)), (25002, ('v_real', 1.0)),
               (10536, ('v_int32', 0))]
    grid = bytes((i * 7) & 0xFF for i in range(2 * 3 * 4))
    members = [('chunk', 5154, 0, [element_record('Sky', entries), data_chunk(SKY, 'Sky', [link_block(), link_block()], 1)]),
               ('chunk', 5154, 0, [element_record('Cloud'),
                                   data_chunk(CLOUD, 'Cloud', [('bool', 1), ('int32', 1), ('int32', 2), ('int32', 3),
                                                               ('memory', grid), ('int32', 5), ('int32', 6)], 0)])]
    return list_file(members, version)


FIXTURES = {
    'joints11000': joints_before_11600,
    'joint4current': joint_level4_current,
    'sky10818': lambda: sky_before_10819(10818),
    'sky10819': lambda: sky_before_10819(10819),
}


def main(argv):
    return hf.run_fixture_tool(argv, __doc__, {'describe': describe}, FIXTURES, (Error, el.Error))


if __name__ == '__main__':
    sys.exit(main(sys.argv))
