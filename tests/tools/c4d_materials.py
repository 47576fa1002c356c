#!/usr/bin/env python3
"""Materials, shaders and the texture, display and compositing tags of
Cinema 4D container files, for the library's peer tests.

Built on c4d_hyperfile's writer and reader (and c4d_document's walk of a
document) and written from the record layouts alone.

A material member (5703 standard, 5705 plug-in) holds, in this order: the
shader list 110131 (only when it has shaders: a list chunk 110100 of 5707
members), the element records (110050, 110068, 110069), for 5705 the plug-in
record 110064 (level 5: int32 plug-in id, int32 0, short name), the preview
record 110012 (level 2: name, preview image, two empty images, bool false)
and for 5703 the channel chunk 5703 (fourteen times a bool and an empty
chunk 5899). A shader member holds its element records, the shader record
110064 (int32 type, int32 0, name; level 5 for 1012161, 6 for 1012166, else
0) and, when it has children, a list chunk 110100 of 5707 members.

Command line:
  c4d_materials.py summary FILE      one line per material, shader and tag
                                     of a document (see summary())
  c4d_materials.py scene FILE        the summary, then the object tree with
                                     lights, profiles, joints, clouds and
                                     skies (c4d_lights, c4d_ies, c4d_joints)
  c4d_materials.py fixtures FOLDER   the older forms of FIXTURES as
                                     FOLDER/NAME.c4d
  c4d_materials.py corpus FOLDER     documents for the document reader's
                                     fuzzing, as FOLDER/NAME.bin (a first
                                     byte 0 picks the reader's flags)
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import c4d_hyperfile as hf  # noqa: E402
import c4d_document as doc  # noqa: E402

g = hf.g


class Error(Exception):
    pass


# Construction defaults: "id kind value" (kinds i int32, f float, v vector,
# l empty link, t time, s string), in the order they stand in `data`.
MATERIAL_BASE = """
1100 i 1; 1101 i 1; 1102 f 1.0; 1112 f 1.0; 1115 f 1.0; 1116 f 1.0; 1114 f 1.0; 1113 f 1.0; 1108 i 1;
1109 i 1; 1110 f 10.0; 1111 f 100.0; 1118 i 0; 1180 i 0; 1117 i 0; 1119 i 128; 1103 f 0.65; 1105 f 1.0;
1106 i 0; 1107 i 0; 500 i 0; 501 i 0"""
MATERIAL = MATERIAL_BASE + """;
8000 l; 8002 l; 8003 l; 8004 l; 8005 l; 8006 l; 8007 l; 8008 l; 8009 l; 8001 l; 8012 l; 3300 f 1.0;
3302 i 0; 3303 i 0; 3304 i 0; 3306 i 0; 3305 i 0; 2100 v 0.8 0.8 0.8; 2101 f 1.0; 2102 f 1.0; 2103 i 0;
2200 f 1.0; 2201 f 1.0; 2202 i 0; 2300 v 1 1 1; 2301 f 1.0; 2302 f 1.0; 2303 i 0; 2400 v 1 1 1;
2401 f 1.0; 2402 f 1.0; 2403 i 0; 2500 v 1 1 1; 2501 f 1.0; 2502 f 1.0; 2503 i 0; 2600 v 1 1 1;
2601 f 1.0; 2602 f 1.0; 2603 i 3; 2700 v 1 1 1; 2701 f 1.0; 2900 v 1 1 1; 3100 v 1 1 1; 3101 f 1.0;
3102 f 1.0; 3103 i 0; 3200 v 1 1 1; 3201 f 1.0; 8020 f 0.0; 1122 i 5; 1123 i 128; 1121 f 0.5; 8100 i 0;
8021 f 0.0; 8101 f 0.5; 8102 f 0.0; 1132 i 5; 1133 i 128; 1131 f 0.5; 8022 i 0; 8110 i 1; 1134 i 1;
1135 f 0.5; 1138 f 1.0; 1136 f 0.0; 1137 f 0.0; 1139 f 0.0; 1000 i 1; 1001 i 0; 1002 i 0; 1003 i 1;
2404 f 1.0; 1004 i 0; 1005 f 1.0; 2405 v 1 1 1; 2406 f 100.0; 2407 i 1; 2408 v 0 0 0; 1006 f 1.0;
1007 f 1.0; 1028 i 1; 1008 f 1000.0; 1009 f 0.2; 1010 i 1; 1011 v 0.1 0.1 0.1; 1012 i 1; 1027 i 0;
1016 f 0.5; 1017 f 0.2; 1018 i 0; 1019 f 1.0; 1020 f 5.0; 1021 f 10.0; 1022 f 0.0; 1023 f 1.0;
1024 i 1; 1025 f 1.0; 1026 f 5.0; 3202 i 0; 3203 i 4; 3205 i 1; 3206 i 1; 3207 i 0; 3208 i 0;
3209 i 1; 3211 i 1; 3212 i 0; 3210 i 1; 1014 i 0; 1013 i 1; 2050 i 1; 2051 i 1; 2052 i 1; 2053 i 1;
2055 i 1; 2057 i 1; 2059 i 1; 2060 i 1; 2063 i 1; 2058 i 1"""
SHADER = "1001068 f 0.0; 1001069 f 0.0"
TEXTURE = """
1000 f 0.0; 1001 f 0.0; 1002 f 1.0; 1003 f 1.0; 1201 f 0.0; 1202 f 0.0; 1012 v 100 100 100; 1008 i 0;
1009 i 0; 1007 i 1; 1200 i 1; 1004 i 0; 1005 i 0; 1018 f 1.3333333333; 1020 f 1.0; 1010 l; 1017 l"""
DISPLAY = """
1015 i 1; 10000 i 0; 10001 t 0 1; 10002 t 3 1; 10003 i 12; 10004 i 12; 10005 i 3; 10006 i 40;
10007 i 40; 10009 s; 20000 v 142/255 173/255 203/255; 20001 v 255/255 170/255 24/255;
20002 v 85/255 223/255 143/255; 20003 v 229/255 91/255 91/255; 20004 v 169/255 153/255 255/255;
30000 i 1; 30002 i 0; 30006 i 0; 10010 f 1.0; 10011 i 5; 30007 i 0; 30008 i 0; 30009 i 2; 30010 i 0"""
COMPOSITING = """
1158 i 0; 1150 f 1.0; 1151 f 1.0; 1152 f 1.0; 1159 f 1.0; 1153 i 0; 1154 i 0; 1155 i 0; 1156 i 0;
1157 i *; 1110 i 1; 1111 i 2; 1112 i 3; 1113 i 4; 1114 i 5; 1115 i 6; 1120 i 7; 1121 i 8; 1122 i 9;
1123 i 10; 1124 i 11; 1125 i 12; 1004 i 0; 1016 f 0.1; 1006 i 0; 1007 i 2; 1005 i 0; 1000 i 1;
1126 i 1; 1001 i 1; 1127 i 1; 1128 i 1; 1142 i 1; 1017 i 1; 1003 i 1; 1002 i 1; 1129 i 1; 1131 i 1;
1143 i 0; 1144 v 0 0 0"""

PLUGIN_NAMES = {8803: 'Fog', 8808: 'Terrain', 1011014: 'Sketch Mat', 1011117: 'Danel', 1011118: 'Banji',
                1011119: 'Banzi', 1011120: 'Cheen', 1011121: 'Mabel', 1011122: 'Nukei',
                1017730: 'Hair Mat', 1028461: 'Grass'}


def number(text):
    if '/' in text:
        a, b = text.split('/')
        return float(a) / float(b)
    return float(text)


def defaults(table):
    """[(id, value)] of a defaults table as container values; None for a
    value that is not fixed."""
    out = []
    for entry in table.replace('\n', ' ').split(';'):
        parts = entry.split()
        eid, kind, rest = int(parts[0]), parts[1], parts[2:]
        if rest == ['*']:
            out.append((eid, None))
        elif kind == 'i':
            out.append((eid, ('v_int32', int(rest[0]))))
        elif kind == 'f':
            out.append((eid, ('v_real', float(rest[0]))))
        elif kind == 'v':
            out.append((eid, ('v_vector',) + tuple(number(x) for x in rest)))
        elif kind == 't':
            out.append((eid, ('v_time', float(rest[0]), float(rest[1]))))
        elif kind == 's':
            out.append((eid, ('v_string', '')))
        elif kind == 'l':
            out.append((eid, ('v_link', b'alias2' + bytes(8))))
    return out


def value_text(val):
    k = val[0]
    if k == 'v_int32':
        return str(val[1])
    if k == 'v_real':
        return g(val[1])
    if k == 'v_vector':
        return '(%s)' % ' '.join(g(x) for x in val[1:4])
    if k == 'v_time':
        return '%s/%s' % (g(val[1]), g(val[2]))
    if k in ('v_string', 'v_filename'):
        return repr(val[1])
    if k == 'v_link':
        return 'link:%d' % struct.unpack('<Q', val[1][6:14])[0]
    return k


def changes(entries, table):
    """The entries that differ from the defaults, after checking that every
    default stands in its place (changed values keep their places; values
    the class does not set follow them)."""
    want = defaults(table)
    ids = [e for e, _ in entries]
    if ids[:len(want)] != [e for e, _ in want]:
        raise Error('default order: %r' % ids[:len(want)])
    out = []
    for (eid, val), (_, dflt) in zip(entries, want):
        if dflt is None or val != dflt:
            out.append('%d=%s' % (eid, value_text(val)))
    out += ['%d=%s' % (eid, value_text(val)) for eid, val in entries[len(want):]]
    return ' '.join(out)


def kinds(items):
    return [it[0] for it in items]


def chunk_ids(items):
    return [(c[1], c[2]) for c in doc.chunks(items)]


def element_goal(member):
    """The goal id of a member's element record, or None."""
    rec = doc.child(member[3], 110050)[3]
    return struct.unpack('<Q', rec[4][1][6:14])[0] if rec[3][1] else None


def jpeg_size(data):
    """(width, height) of a baseline or progressive JPEG; checks the
    markers from start to end."""
    if data[:2] != b'\xff\xd8' or data[-2:] != b'\xff\xd9':
        raise Error('preview is not a JPEG')
    pos = 2
    while pos + 4 <= len(data):
        if data[pos] != 0xFF:
            raise Error('JPEG marker')
        marker = data[pos + 1]
        (length,) = struct.unpack('>H', data[pos + 2:pos + 4])
        if marker in (0xC0, 0xC1, 0xC2):
            h, w = struct.unpack('>HH', data[pos + 5:pos + 9])
            return w, h
        pos += 2 + length
    raise Error('JPEG without frame header')


def shader_lines(member, depth, lines):
    if member[1] != 5707:
        raise Error('shader member %d' % member[1])
    ids = chunk_ids(member[3])
    body = [c for c in ids if c[0] not in (110068,)]
    _, data, name = doc.record(member)
    rec = doc.child(member[3], 110064)
    if kinds(rec[3]) != ['int32', 'int32', 'string'] or rec[3][1][1] != 0:
        raise Error('shader record %r' % kinds(rec[3]))
    stype = rec[3][0][1]
    want_level = {1012161: 5, 1012166: 6}.get(stype, 0)
    if rec[2] != want_level or rec[3][2][1] != name:
        raise Error('shader record level %d' % rec[2])
    order = [c[0] for c in body]
    if order[:3] != [110050, 110069, 110064] or order[3:] not in ([], [110100]):
        raise Error('shader chunks %r' % order)
    entries = doc.child(member[3], 110050)[3][2][2]
    text = '%sshader %d %s' % ('  ' * depth, stype, name)
    if dict(entries).get(1000, ('',))[0] == 'v_filename':
        text += ' file %s' % dict(entries)[1000][1]
    lines.append(text + ' data ' + changes(entries, SHADER))
    if order[3:]:
        for kid in doc.chunks(doc.child(member[3], 110100)[3]):
            shader_lines(kid, depth + 1, lines)


def material_lines(member, lines):
    mtype = member[1]
    order = [c[1] for c in doc.chunks(member[3]) if c[1] != 110068]
    shaders = order[:1] == [110131]
    rest = order[1:] if shaders else order
    want = [110050, 110069] + ([110064] if mtype == 5705 else []) + [110012] + ([5703] if mtype == 5703 else [])
    if rest != want:
        raise Error('material chunks %r' % order)
    bits, _, name = doc.record(member)
    entries = doc.child(member[3], 110050)[3][2][2]
    text = 'material %d %s bits %d' % (mtype, name, bits)
    if mtype == 5705:
        rec = doc.child(member[3], 110064)
        if rec[2] != 5 or kinds(rec[3]) != ['int32', 'int32', 'string'] or rec[3][1][1] != 0:
            raise Error('plug-in record')
        pid = rec[3][0][1]
        if rec[3][2][1] != PLUGIN_NAMES.get(pid, 'Mat'):
            raise Error('plug-in name %r' % rec[3][2][1])
        text += ' plugin %d %s' % (pid, rec[3][2][1])
    prev = doc.child(member[3], 110012)
    if prev[2] != 2 or kinds(prev[3]) != ['string', 'image', 'image', 'image', 'bool']:
        raise Error('preview record %r' % kinds(prev[3]))
    if prev[3][0][1] != name or prev[3][2][1] != b'' or prev[3][3][1] != b'' or prev[3][4][1] != 0:
        raise Error('preview record values')
    image = prev[3][1][1]
    if image:
        text += ' preview %dx%d' % jpeg_size(image)
        if bits & 0x20:
            raise Error('a material with preview is marked')
    else:
        text += ' preview none'
        if not bits & 0x20:
            raise Error('a material without preview is not marked')
    if mtype == 5703:
        chan = doc.child(member[3], 5703)
        items = chan[3]
        flags = ''
        if chan[2] != 0 or len(items) != 28:
            raise Error('channel chunk')
        for i in range(14):
            if items[2 * i][0] != 'bool' or items[2 * i + 1][:4] != ('chunk', 5899, 0, []):
                raise Error('channel %d' % i)
            flags += str(items[2 * i][1])
        text += ' channels ' + flags
    goal = element_goal(member)
    if goal is not None:
        text += ' goal'
    lines.append(text)
    lines.append('  data ' + changes(entries, MATERIAL if mtype == 5703 else MATERIAL_BASE))
    if shaders:
        shader_list = doc.child(member[3], 110131)
        if shader_list[2] != 0:
            raise Error('shader list level')
        for s in doc.members(shader_list):
            shader_lines(s, 1, lines)
    return goal, name


def tag_lines(tag, goals, lines):
    ttype = tag[1]
    order = [c[1] for c in doc.chunks(tag[3]) if c[1] != 110068]
    if order != [110050, 110069]:
        raise Error('tag %d chunks %r' % (ttype, order))
    _, _, name = doc.record(tag)
    entries = doc.child(tag[3], 110050)[3][2][2]
    table = {5616: TEXTURE, 5613: DISPLAY, 5637: COMPOSITING}[ttype]
    text = 'tag %d %s' % (ttype, name or '-')
    if ttype == 5616:
        link = dict(entries)[1010]
        target = struct.unpack('<Q', link[1][6:14])[0]
        text += ' material %s' % goals.get(target, '-') if target else ' material none'
    if ttype == 5637:
        text += ' stamp %d' % dict(entries)[1157][1]
    lines.append(text + ' data ' + changes(entries, table))


def object_tags(member, goals, lines):
    for c in doc.chunks(member[3]):
        if c[1] == 110108:
            for tag in doc.members(c):
                if tag[1] in (5616, 5613, 5637):
                    tag_lines(tag, goals, lines)
        elif c[1] == 110100:
            for kid in doc.chunks(c[3]):
                if kid[1] == 110100:
                    for grandchild in doc.chunks(kid[3]):
                        object_tags(grandchild, goals, lines)


def summary(data):
    _, items = hf.read(data)
    if len(items) != 1 or items[0][:2] != ('chunk', 110059):
        raise Error('not a document')
    body = items[0][3]
    lines = []
    goals = {}
    for c in doc.chunks(body):
        if c[1] == 110308:
            for m in doc.members(c):
                goal, name = material_lines(m, lines)
                if goal is not None:
                    goals[goal] = name
    for c in doc.chunks(body):
        if c[1] == 110107:
            for m in doc.members(c):
                object_tags(m, goals, lines)
    return lines


# ---- Whole scenes: materials and tags with the other modules' objects ------

# The light values a scene line shows (every value is checked on the way).
SCENE_LIGHT_VALUES = ('90002', '90000', '90001', 'reflexCount', '80014', '80015', 'glowC')


def scene_object(member, version, lines, depth):
    """Lights through c4d_lights (and their profiles through c4d_ies),
    joints, clouds and skies through c4d_joints, other objects by name."""
    import c4d_ies as ies
    import c4d_joints as joints
    import c4d_lights as lights
    pad = '  ' * depth
    _, _, name = doc.record(member)
    data = [c for c in doc.chunks(member[3]) if c[1] == 110064]
    kind = data[0][3][0][1] if data else None
    if kind == 5102:
        level, body = data[0][2], list(data[0][3][3:])
        values = lights.light_lines(level, body, version)
        lines.append('%slight %s level %d %s' % (pad, name, level, ' '.join(
            v.replace(' ', '=', 1) for v in values if v.split(' ')[0] in SCENE_LIGHT_VALUES)))
        held = [v for v in values if v.startswith('profile values=')]
        if held:
            count = int(held[0].split('=')[1])
            profile, end = ies.parse_profile(body[len(body) - count:])
            if end != count:
                raise Error('values after the profile record')
            lines.append('%s  profile %dx%d max %s total %s' % (pad, len(profile['vertical']), len(profile['horizontal']),
                                                               g(profile['max']), g(profile['total'])))
    elif kind in (joints.JOINT, joints.CLOUD, joints.CLOUD_GROUP, joints.SKY):
        out = []
        joints.object_lines(('chunk', member[1], member[2], [c for c in member[3] if c[1] != 110100]), version, out)
        lines += [pad + line for line in out]
    else:
        lines.append('%sobject %d %s' % (pad, member[1], name))
    for c in doc.chunks(member[3]):
        if c[1] == 110100:
            for kid in doc.chunks(c[3]):
                if kid[1] == 110100:
                    for grandchild in doc.chunks(kid[3]):
                        scene_object(grandchild, version, lines, depth + 1)


def scene(data):
    """summary() followed by one entry per object of the object tree."""
    reader, items = hf.read(data)
    lines = summary(data)
    for c in doc.chunks(items[0][3]):
        if c[1] == 110107:
            for m in doc.members(c):
                scene_object(m, reader.version, lines, 0)
    return lines


# ---- Older forms the library reads but never writes ------------------------

def element_record(version, name='', entries=(), bits=0):
    """The level-7 element record; files before 11600 hold two more values
    (an int32 and an empty count) before the link."""
    link = b'alias2' + bytes(8)
    rec = [('int32', bits), ('int32', 0), ('container', -1, list(entries)), ('uint8', 0), ('string', name),
           ('int32', 0), ('int32', 1), ('int32', 0)]
    if version < 11600:
        rec += [('int32', 0), ('int32', 0)]
    rec += [('memory', link), ('uint8', 1), ('memory', bytes(16)), ('bool', 0)]
    return ('chunk', 110050, 7, rec)


def preview_record(name=''):
    return ('chunk', 110012, 2, [('string', name), ('image', b''), ('image', b''), ('image', b''), ('bool', 0)])


def list_file(members, version):
    return hf.write([('chunk', 1000, 0, [('chunk', 110100, 0, members)])], version=version)


def _material_8600():
    """Version 8600: thirteen channels (the last enabled), settings that
    the reader migrates (3203 as a count, 1117 as a real, 1118 = 2), and a
    second material whose 3203 is one of the rounding cases."""
    entries = [(1009, ('v_real', 20.0)), (3203, ('v_int32', 16)), (3210, ('v_int32', 1)), (1028, ('v_int32', 1)),
               (1117, ('v_real', 2.5)), (1107, ('v_int32', 0)), (1118, ('v_int32', 2))]
    channels = []
    for i in range(13):
        channels += [('bool', 1 if i in (0, 12) else 0), ('chunk', 5899, 0, [])]
    first = ('chunk', 5703, 0, [element_record(8600, 'Old', entries), preview_record('Old'),
                                ('chunk', 5703, 0, channels)])
    second = ('chunk', 5703, 0, [element_record(8600, '', [(3203, ('v_int32', 100))]), preview_record(),
                                 ('chunk', 5703, 0, channels)])
    return list_file([first, second], 8600)


def _material_7700():
    """Version 7700: 1009 was a percentage."""
    channels = []
    for i in range(13):
        channels += [('bool', 0), ('chunk', 5899, 0, [])]
    m = ('chunk', 5703, 0, [element_record(7700, 'Pct', [(1009, ('v_real', 20.0))]), preview_record(),
                            ('chunk', 5703, 0, channels)])
    return list_file([m], 7700)


def _material_7000():
    """Version 7000: the old material record of level 4 (13 flags, the
    values in order, a container and a last bool)."""
    flags = [('bool', 1 if i % 3 == 0 else 0) for i in range(13)]
    values = [('bool', 1), ('bool', 0), ('real', 0.5), ('real', 0.25), ('real', 0.75), ('real', 500.0),
              ('real', 30.0), ('bool', 0), ('vector', 0.5, 0.25, 0.125), ('bool', 0), ('bool', 1), ('bool', 0),
              ('real', 0.125), ('real', 0.3), ('int32', 7), ('real', 2.0), ('real', 3.0), ('real', 4.0),
              ('real', 0.5), ('real', 0.6), ('bool', 0), ('real', 1.5), ('real', 2.5),
              ('bool', 0), ('bool', 1), ('bool', 1), ('container', 0, [(4242, ('v_int32', 42))]), ('bool', 1)]
    old_record = ('chunk', 110050, 0, [('int32', 0), ('int32', 0), ('string', 'ignored')])
    m = ('chunk', 5703, 0, [old_record, ('chunk', 110012, 1, [('string', 'Legacy'), ('image', b''),
                                                             ('image', b''), ('image', b''),
                                                             ('container', 0, [])]),
                            ('chunk', 5703, 4, flags + values)])
    return list_file([m], 7000)


def _tags_11000():
    """Version 11000: the legacy texture record of level 6 (its two
    matrices and two int32 of older files, h = 0), the legacy display
    record of level 1 and the compositing record of level 5."""
    ident = [1.0, 2.0, 3.0, 1, 0, 0, 0, 1, 0, 0, 0, 1]
    texture = [('vector', 1, 2, 3), ('vector', 50, 60, 70), ('vector', 0.5, 0, 0), ('matrix', ident),
               ('matrix', ident), ('real', 0.25), ('real', 0.5), ('real', 2.0), ('real', 4.0), ('bool', 0),
               ('bool', 1), ('bool', 1), ('int32', 3), ('int32', 2), ('int32', 9), ('int32', 9),
               ('string', 'Sel'), ('bool', 1), ('memory', b'alias2' + bytes(8)), ('memory', b'alias2' + bytes(8)),
               ('int32', 640), ('int32', 0), ('real', 3.0), ('real', 2.0), ('bool', 0)]
    display = [('int32', 5), ('bool', 1), ('bool', 1), ('bool', 0), ('bool', 1), ('bool', 1), ('real', 0.5)]
    comp = [('bool', b) for b in (0, 1, 0, 1, 1)] + [('bool', 1), ('int32', 4), ('int32', 5),
                                                     ('bool', 1), ('real', 9.0), ('real', 0.75)]
    for k in range(6):
        comp += [('bool', k % 2), ('int32', 20 + k)]
    comp += [('bool', 0)]
    for k in range(6):
        comp += [('bool', 1 - k % 2), ('int32', 30 + k)]

    def tag(ttype, own):
        return ('chunk', ttype, 0, [element_record(11000), own])
    return list_file([tag(5616, ('chunk', 110010, 6, texture)), tag(5613, ('chunk', 110009, 1, display)),
                      tag(5637, ('chunk', 5637, 5, comp))], 11000)


def shader(version, stype, name, children=(), entries=()):
    body = [element_record(version, name, entries),
            ('chunk', 110064, {1012161: 5, 1012166: 6}.get(stype, 0), [('int32', stype), ('int32', 0),
                                                                       ('string', name)])]
    if children:
        body.append(('chunk', 110100, 0, list(children)))
    return ('chunk', 5707, 0, body)


def document(version, materials=(), objects=()):
    """A document of the given version holding material and object
    members."""
    body = [('chunk', 110024, 0, [('int32', version)])]
    if materials:
        body.append(('chunk', 110308, 0, [('chunk', 110100, 0, list(materials))]))
    if objects:
        body.append(('chunk', 110107, 0, [('chunk', 110100, 0, list(objects))]))
    return hf.write([('chunk', 110059, 0, body)], version=version)


def holder(version, tags):
    """A null object carrying the tag members."""
    return ('chunk', 5140, 0, [element_record(version, 'Holder'),
                               ('chunk', 110108, 0, [('chunk', 110100, 0, list(tags))])])


def _corpus():
    """Documents for the document reader's fuzzing: shader trees, a preview
    that does not decode, the older forms, and a display tag whose own
    chunk is empty before a texture tag."""
    v = 13000
    channels = []
    for i in range(14):
        channels += [('bool', 1), ('chunk', 5899, 0, [])]
    tree = [shader(v, 5833, 'Wood', entries=[(1000, ('v_filename', 'C:\\tex\\wood.jpg'))]),
            shader(v, 1012166, 'Layers', [shader(v, 5833, 'Inner'),
                                          shader(v, 1011100, 'Gradient', [shader(v, 5833, 'Leaf')])])]
    with_shaders = ('chunk', 5703, 0, [('chunk', 110131, 0, [('chunk', 110100, 0, tree)]),
                                       element_record(v, 'Tree'), preview_record('Tree'),
                                       ('chunk', 5703, 0, channels)])
    bad = ('chunk', 5703, 0, [element_record(v, 'Bad'),
                              ('chunk', 110012, 2, [('string', 'Bad'), ('image', b'\xff\xd8' + bytes(40) + b'\xff\xd9'),
                                                    ('image', b''), ('image', b''), ('bool', 0)]),
                              ('chunk', 5703, 0, channels)])
    plugin = ('chunk', 5705, 0, [element_record(v, 'Plug'), ('chunk', 110064, 5, [('int32', 1011117), ('int32', 0),
                                                                                  ('string', 'Danel')]),
                                 preview_record('Plug')])
    display = ('chunk', 5613, 0, [element_record(v), ('chunk', 5613, 0, [])])
    texture = ('chunk', 5616, 0, [element_record(v, 'After')])
    comp = ('chunk', 5637, 0, [element_record(v), ('chunk', 5637, 3, [('bool', 1)] * 5 + [
        ('bool', 1), ('int32', 1), ('int32', 2), ('bool', 0), ('real', 1.0), ('real', 0.5)]
        + [('bool', 1), ('int32', 3)] * 6)])
    _, old_materials = hf.read(_material_8600())
    _, old_tags = hf.read(_tags_11000())
    _, legacy = hf.read(_material_7000())

    def members(items):
        return doc.chunks(items[0][3][0][3])
    return {
        'materials-shaders': document(v, [with_shaders, bad, plugin], [holder(v, [display, texture, comp])]),
        'materials-v8600': document(8600, members(old_materials)),
        'materials-v7000': document(7000, members(legacy)),
        'tags-v11000': document(11000, objects=[holder(11000, members(old_tags))]),
    }


# The payload of a layer shader's blend stack: a list of level 2 holding one
# B/C/G layer named "AB" (brightness 0.5, contrast 0, gamma 1), then the
# stack's version 2.
BLEND_STACK = (bytes([15, 0, 0, 0, 1, 15, 0, 0, 0, 2, 15, 0, 0, 0, 3, 21, 0, 130, 0, 0, 0, 4, 0, 0x41, 0, 0x42,
                      15, 0, 0, 0, 0, 15, 0, 0, 0, 0]) +
               b''.join(bytes([19]) + struct.pack('>d', v) for v in (0.5, 0.0, 1.0)) +
               bytes([21, 1, 15, 0, 0, 0, 2, 2]))


def _blend_stack():
    """A material whose layer shader holds a blend stack (custom data
    1011131), beside a bitmap shader."""
    v = 13000
    channels = []
    for i in range(14):
        channels += [('bool', 0), ('chunk', 5899, 0, [])]
    layer = shader(v, 1011123, 'Layer', [shader(v, 5833, 'Below')],
                   entries=[(1001068, ('v_real', 0.0)), (1001069, ('v_real', 0.0)),
                            (2000, ('v_custom', 1011131, 1, BLEND_STACK))])
    m = ('chunk', 5703, 0, [('chunk', 110131, 0, [('chunk', 110100, 0, [layer])]), element_record(v, 'Layered'),
                            preview_record('Layered'), ('chunk', 5703, 0, channels)])
    return list_file([m], v)


FIXTURES = {
    'blend': _blend_stack,
    'material8600': _material_8600,
    'material7700': _material_7700,
    'material7000': _material_7000,
    'tags11000': _tags_11000,
}


def main(argv):
    if len(argv) != 3 or argv[1] not in ('summary', 'scene', 'fixtures', 'corpus'):
        print(__doc__.strip())
        return 2
    try:
        if argv[1] in ('summary', 'scene'):
            print('\n'.join((summary if argv[1] == 'summary' else scene)(open(argv[2], 'rb').read())))
        elif argv[1] == 'corpus':
            for name, data in _corpus().items():
                open(os.path.join(argv[2], name + '.bin'), 'wb').write(b'\x00' + data)
        else:
            for name, make in FIXTURES.items():
                open(os.path.join(argv[2], name + '.c4d'), 'wb').write(make())
    except Exception as e:  # noqa: BLE001 (the other modules raise their own errors)
        print('error: %s' % e, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
