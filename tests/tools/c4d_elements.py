#!/usr/bin/env python3
"""Element records of Cinema 4D container files, for the library's peer tests.

Built on c4d_hyperfile's writer and reader and written from the record
layouts alone. A list file is a chunk 1000 holding a list chunk 110100 whose
member chunks hold each element's records: 110050 (the element record),
110068 (unique ids), 110069 (the node record).

Command line:
  c4d_elements.py dump FILE     one line per element of a list file
  c4d_elements.py write OUT     a list whose first element links to the
                                second (the link comes before its goal)
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import c4d_hyperfile as hf  # noqa: E402


class Error(Exception):
    pass


def link_record(block):
    """(id, name) of an "alias2" block; the name length must fit exactly."""
    if len(block) < 14 or block[:6] != b'alias2':
        raise Error('not a link record')
    (ident,) = struct.unpack('<Q', block[6:14])
    if len(block) == 14:
        return ident, None
    (n,) = struct.unpack('>I', block[14:18])
    if n != len(block) - 18:
        raise Error('link name length %d in a block of %d' % (n, len(block)))
    return ident, block[18:].decode('cp1252')


def goal_record(block):
    if len(block) != 14 or block[:6] != b'agoal1':
        raise Error('not a goal record')
    return struct.unpack('<Q', block[6:14])[0]


def element_lines(member):
    """Lines describing one member chunk, checking the order of its fields."""
    _, member_id, _, chunks = member
    lines = ['member %d' % member_id]
    for c in chunks:
        if c[0] != 'chunk':
            raise Error('a value between the records')
        cid, level, items = c[1], c[2], list(c[3])
        kinds = [it[0] for it in items]
        if cid == 110050:
            if level != 7:
                raise Error('element record level %d' % level)
            expect = ['int32', 'int32', 'container', 'uint8']
            if kinds[:4] != expect:
                raise Error('element record begins %r' % kinds[:4])
            bits = items[0][1]
            goal = None
            rest = items[4:]
            if items[3][1]:
                goal = goal_record(rest[0][1]); rest = rest[1:]
            names = [k[0] for k in rest]
            if names[:1] != ['string']:
                raise Error('no name')
            name = rest[0][1]
            aux = rest[1][1]
            rest = rest[2:] if not aux else rest[3:]
            if [k[0] for k in rest] != ['int32', 'int32', 'memory', 'uint8', 'memory', 'bool']:
                raise Error('element record tail %r' % [k[0] for k in rest])
            if (rest[0][1], rest[1][1]) != (1, 0):
                raise Error('legacy list')
            link_id, link_name = link_record(rest[2][1])
            guid = rest[4][1]
            if len(guid) != 16 or rest[5][1] != 0:
                raise Error('guid or trailing bool')
            lines.append('record bits=%d name=%s goal=%s link=%d linkname=%s aux=%d guid=%s' % (
                bits, name, goal, link_id, link_name, aux, guid.hex()))
        elif cid == 110068:
            n = items[0][1]
            pairs = ['%d:%s' % (items[1 + 2 * i][1], items[2 + 2 * i][1].hex()) for i in range(n)]
            lines.append('uniqueids ' + ' '.join(pairs))
        elif cid == 110069:
            if kinds[:5] != ['int32'] * 5 or items[0][1] != 4:
                raise Error('node record %r' % kinds)
            lines.append('nodebits %s goal=%d' % (' '.join('%08x' % (w & 0xFFFFFFFF) for w in
                                                            [it[1] for it in items[1:5]]), items[5][1]))
        else:
            lines.append('chunk %d' % cid)
    return lines


def list_members(data):
    """The members of a list file's one list chunk."""
    _, items = hf.read(data)
    if len(items) != 1 or items[0][1] != 1000:
        raise Error('not a list file')
    lists = [c for c in items[0][3] if c[0] == 'chunk' and c[1] == 110100]
    if len(lists) != 1:
        raise Error('no list chunk')
    return lists[0][3]


def dump(data):
    lines = []
    for member in list_members(data):
        lines += element_lines(member)
    return lines


def element(name, goal_id=None, link_id=0, link_name=None, bits=0):
    """The records of one element with a goal and a link of the given ids."""
    link = b'alias2' + struct.pack('<Q', link_id)
    if link_name:
        raw = link_name.encode('cp1252')
        link += struct.pack('>I', len(raw)) + raw
    rec = [('int32', bits), ('int32', 0), ('container', -1, []), ('uint8', 1 if goal_id else 0)]
    if goal_id:
        rec.append(('memory', b'agoal1' + struct.pack('<Q', goal_id)))
    rec += [('string', name), ('int32', 0), ('int32', 1), ('int32', 0), ('memory', link),
            ('uint8', 1), ('memory', bytes(range(16))), ('bool', 0)]
    node = [('int32', 4), ('int32', 1), ('int32', 0), ('int32', 0), ('int32', 0), ('uint8', 0)]
    return [('chunk', 110050, 7, rec), ('chunk', 110069, 2, node)]


def linked_list():
    """a links to b before b's goal arrives; c links to b after it; ids of
    the goal are arbitrary 64-bit numbers, not counters."""
    big = 0x1122334455667788
    members = [('chunk', 5154, 0, element('a', link_id=big, link_name='b')),
               ('chunk', 5154, 0, element('b', goal_id=big)),
               ('chunk', 5154, 0, element('c', link_id=big))]
    return hf.write([('chunk', 1000, 0, [('chunk', 110100, 0, members)])])


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip())
        return 2
    try:
        if argv[1] == 'dump':
            print('\n'.join(dump(open(argv[2], 'rb').read())))
        elif argv[1] == 'write':
            open(argv[2], 'wb').write(linked_list())
        else:
            print('unknown command ' + argv[1], file=sys.stderr)
            return 2
    except (Error, hf.Error, struct.error, OSError, IndexError, TypeError) as e:
        print('error: %s' % e, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
