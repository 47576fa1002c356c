#!/usr/bin/env python3
"""Scene edits for the Cinema 4D bridge's tests, on files the library wrote.

The library's writer never stores generator caches, so a scene whose
primitive carries its polygon cache is made here: the first member of the
document's object list gets the list's polygon object (stored type 1001091)
as its primary cache, and the polygon object leaves the list. The object
record's two cache flags are the last two booleans before the frozen flags
(uint32) of the record chunk 110052 (c4d_objects's layout); a cache is a
chunk holding an object list chunk 110100 with the member.

Animated scenes: the library writes each object with one placeholder
track; `tracks` puts tracks of c4d_tracks's writer in their place, in file
order: for the first placeholder a "Position . X" and a "Rotation . H"
track (both with c4d_tracks.TRACK_KEYS), for the second the point-level
track "PLA" with the keys of c4d_tracks.PLA_POINTS.

Command line:
  c4d_bridge.py cache IN OUT     move the polygon object into the first
                                 object's primary cache
  c4d_bridge.py tracks IN OUT    replace the two placeholder tracks
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import c4d_hyperfile as hf  # noqa: E402
import c4d_tracks as tr  # noqa: E402

POLYGON_STORED = 1001091


def find_object_list(items):
    for it in items:
        if it[0] != 'chunk':
            continue
        if it[1] == 110100 and any(m[0] == 'chunk' and m[1] == POLYGON_STORED for m in it[3]):
            return it
        found = find_object_list(it[3])
        if found is not None:
            return found
    return None


def set_primary_cache(member, cache_member):
    for i, it in enumerate(member[3]):
        if it[0] == 'chunk' and it[1] == 110052:
            body = it[3]
            flags = max(j for j, v in enumerate(body) if v[0] == 'uint32')
            first = flags - 2
            if body[first] != ('bool', 0) or body[first + 1] != ('bool', 0):
                raise hf.Error('unexpected object record')
            cache = ('chunk', 0, 0, [('chunk', 110100, 0, [cache_member])])
            member[3][i] = ('chunk', 110052, it[2], body[:first] + [('bool', 1), cache] + body[first + 1:])
            return
    raise hf.Error('no object record')


def add_cache(data):
    r, items = hf.read(data)
    objects = find_object_list(items)
    if objects is None:
        raise hf.Error('no object list with a polygon object')
    members = objects[3]
    index = next(i for i, m in enumerate(members) if m[0] == 'chunk' and m[1] == POLYGON_STORED)
    if index == 0:
        raise hf.Error('the polygon object is the first member')
    cache_member = members.pop(index)
    set_primary_cache(members[0], cache_member)
    return hf.write(items, r.magic, hf.SCENE, r.version, r.float_mode)


def replacement_tracks():
    position = [(903, 23, 0), (1000, 19, 0)]
    rotation = [(904, 23, 0), (1000, 19, 0)]
    return [
        [tr.track_member('Position . X', position, 1, tr.TRACK_KEYS, guid_byte=0x31),
         tr.track_member('Rotation . H', rotation, 1, tr.TRACK_KEYS, guid_byte=0x32)],
        [tr.track_member('PLA', [(tr.PLA, 0, 0)], 3, [tr.pla_key((0, 1), tr.PLA_POINTS[0]),
                                                     tr.pla_key((1, 2), tr.PLA_POINTS[1])],
                         plugin=tr.PLA, guid_byte=0x33)],
    ]


def replace_tracks(items, pending):
    out = []
    for it in items:
        if it[0] == 'chunk' and it[1] in (5350, 5353) and pending:
            out.extend(pending.pop(0))
        elif it[0] == 'chunk':
            out.append(('chunk', it[1], it[2], replace_tracks(it[3], pending)))
        else:
            out.append(it)
    return out


def add_tracks(data):
    r, items = hf.read(data)
    pending = replacement_tracks()
    items = replace_tracks(items, pending)
    if pending:
        raise hf.Error('fewer than two placeholder tracks')
    return hf.write(items, r.magic, hf.SCENE, r.version, r.float_mode)


def main(argv):
    commands = {'cache': add_cache, 'tracks': add_tracks}
    if len(argv) < 4 or argv[1] not in commands:
        print(__doc__.strip())
        return 2
    try:
        open(argv[3], 'wb').write(commands[argv[1]](open(argv[2], 'rb').read()))
    except (hf.Error, OSError, StopIteration) as e:
        print('error: %s' % e, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
