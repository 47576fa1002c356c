#!/usr/bin/env python3
"""Whole Cinema 4D scene files (a document chunk 110059), for the library's
peer tests.

Built on c4d_hyperfile's reader and written from the record layouts alone:
the header chunk, the document's root lists, the preferences record and the
level-12 document record, whose value kinds are checked one by one.

Command line:
  c4d_document.py summary FILE    one line per fact of the document
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import c4d_hyperfile as hf  # noqa: E402

g = hf.g


class Error(Exception):
    pass


# The level-12 document record: the value kinds in their order.
RECORD_12 = (['time', 'int32', 'int32'] + ['bool'] * 32 + ['filename', 'bool', 'int32', 'filename', 'int32']
             + ['container'] * 7 + ['vector'] * 3 + ['chunk']
             + ['bool', 'int32', 'int32', 'real', 'real', 'bool', 'bool', 'int32', 'bool', 'container', 'int32',
                'int32'] + ['bool'] * 11 + ['bool'])
PREFS_4 = ['int32', 'int32'] + ['time'] * 4 + ['bool'] * 4 + ['real', 'bool', 'bool', 'bool']
LAYER_2 = ['bool'] * 8 + ['vector', 'bool', 'bool']


def chunks(items):
    return [it for it in items if it[0] == 'chunk']


def child(items, cid):
    found = [c for c in chunks(items) if c[1] == cid]
    if len(found) != 1:
        raise Error('%d chunks %d' % (len(found), cid))
    return found[0]


def members(list_chunk):
    """The members of a list chunk (the chunk holding a 110100)."""
    return chunks(child(list_chunk[3], 110100)[3])


def record(member):
    """(bits, container entries, name) of a member's element record."""
    rec = child(member[3], 110050)[3]
    if [it[0] for it in rec[:4]] != ['int32', 'int32', 'container', 'uint8']:
        raise Error('element record')
    rest = rec[5:] if rec[3][1] else rec[4:]
    if rest[0][0] != 'string':
        raise Error('element name')
    return rec[0][1], dict(rec[2][2]), rest[0][1]


def time_text(t):
    return '%s/%s' % (g(t[1]), g(t[2]))


def profile_text(value):
    """A colour profile value: extra value and the ICC bytes' own size."""
    if value[0] != 'v_custom' or value[1] != 200000266:
        raise Error('no colour profile')
    raw = value[3]
    if raw[0] != 15 or raw[5] != 128:
        raise Error('colour profile record')
    extra, = struct.unpack('>i', raw[1:5])
    length, = struct.unpack('>i', raw[6:10])
    icc = raw[10:10 + length]
    size, = struct.unpack('>I', icc[:4])
    return 'profile level %d extra %d bytes %d icc %d %s' % (value[2], extra, length, size, icc[36:40].decode())


def object_lines(member, depth, lines):
    _, _, name = record(member)
    tags = []
    tag_list = [c for c in chunks(member[3]) if c[1] == 110108]
    if tag_list:
        for tag in members(tag_list[0]):
            tags.append('%d:%s' % (tag[1], record(tag)[2]))
    lines.append('%sobject %d %s tags %s' % ('  ' * depth, member[1], name, ' '.join(tags)))
    for c in chunks(member[3]):
        if c[1] == 110100:
            for kid in chunks(c[3]):
                if kid[1] == 110100:
                    for grandchild in chunks(kid[3]):
                        object_lines(grandchild, depth + 1, lines)


def layer_lines(member, depth, lines):
    _, _, name = record(member)
    rec = child(member[3], 110313)
    if rec[2] != 2 or [it[0] for it in rec[3]] != LAYER_2:
        raise Error('layer record')
    v = rec[3]
    flags = ''.join(str(it[1]) for it in v[:8])
    lines.append('%slayer %s VRMLGDEA %s color %s S %d 1010 %d' % (
        '  ' * depth, name, flags, ' '.join(g(x) for x in v[8][1:4]), v[9][1], v[10][1]))
    for c in chunks(member[3]):
        if c[1] == 110100:
            for kid in members(c):
                layer_lines(kid, depth + 1, lines)


def render_lines(member, lines):
    _, data, name = record(member)
    posts = []
    for c in chunks(member[3]):
        if c[1] == 110130:
            for post in members(c):
                rec = child(post[3], 110064)[3]
                settings = child(post[3], 300001060)[3][0]
                posts.append('%d:%s:%d' % (rec[0][1], rec[2][1], len(settings[2])))
    passes = []
    for c in chunks(member[3]):
        if c[1] == 300001049:
            for p in members(c):
                passes.append('%d:%d' % (record(p)[1].get(1002, ('v_empty',))[1],
                                         len(child(p[3], 300001048)[3][0][2])))
    extra = child(member[3], 300001047)[3][0]
    lines.append('render %s width %s entries %d videoposts %s multipasses %s extra %d' % (
        name, g(data[5008][1]), len(data), ' '.join(posts), ' '.join(passes), len(extra[2])))
    lines.append(profile_text(data[28507]))


def summary(data):
    reader, items = hf.read(data)
    if len(items) != 1 or items[0][:3] != ('chunk', 110059, 0):
        raise Error('not a document')
    body = items[0][3]
    lines = ['container version %d' % reader.version]
    header = body[0]
    if header[:3] != ('chunk', 110024, 2):
        raise Error('the header chunk comes first')
    h = header[3]
    lines.append('header %d caches %d preview %d' % (h[0][1], h[1][1], h[2][1]))
    lines.append('chunks ' + ' '.join('%d:%d' % (c[1], c[2]) for c in chunks(body)))
    _, info, _ = record(('chunk', 110059, 0, body))

    def text(eid):
        return info[eid][1] if eid in info else '-'
    save = info.get(2022, ('v_int64', 0))[1]
    lines.append('info writer %s id %s author %s saved %s' % (
        text(2003), info.get(2004, ('v_int32', '-'))[1], text(2006),
        g(struct.unpack('>d', struct.pack('>q', save))[0])))
    prefs = child(body, 110015)
    if prefs[2] != 4 or [it[0] for it in prefs[3]] != PREFS_4:
        raise Error('preferences record %r' % [it[0] for it in prefs[3]])
    p = prefs[3]
    lines.append('prefs fps %d min %s max %s sub %s %s flags %s real %s' % (
        p[1][1], time_text(p[2]), time_text(p[3]), time_text(p[4]), time_text(p[5]),
        ''.join(str(it[1]) for it in p[6:10] + [p[11]]), g(p[10][1])))
    rec = [c for c in chunks(body) if c[1] == 110059]
    if len(rec) != 1 or rec[0][2] != 12:
        raise Error('no level-12 record')
    r = rec[0][3]
    kinds = [it[0] for it in r]
    if kinds != RECORD_12:
        raise Error('record kinds %r' % kinds)
    lines.append('record time %s mode %d tool %d axes %s active %d stored %d flags %s' % (
        time_text(r[0]), r[1][1], r[2][1], ''.join(str(it[1]) for it in r[3:19]), r[61][1], r[62][1],
        ''.join(str(it[1]) for it in r[63:75])))
    for c in chunks(body):
        if c[1] == 110308:
            for m in members(c):
                lines.append('material %d %s' % (m[1], record(m)[2]))
        elif c[1] == 110107:
            for m in members(c):
                object_lines(m, 0, lines)
        elif c[1] == 110134:
            for m in members(c):
                layer_lines(m, 0, lines)
        elif c[1] == 110106:
            for m in members(c):
                render_lines(m, lines)
        elif c[1] == 110123:
            for m in members(c):
                views = [v for v in chunks(m[3]) if v[1] == 110100]
                lines.append('viewpanel %d views %d' % (m[1], len(chunks(views[0][3])) if views else 0))
    return lines


def main(argv):
    if len(argv) != 3 or argv[1] != 'summary':
        print(__doc__.strip())
        return 2
    try:
        print('\n'.join(summary(open(argv[2], 'rb').read())))
    except (Error, hf.Error, struct.error, OSError, KeyError, IndexError) as e:
        print('error: %s' % e, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
