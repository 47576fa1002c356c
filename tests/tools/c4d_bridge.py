#!/usr/bin/env python3
"""Scene edits for the Cinema 4D bridge's tests, on files the library wrote.

The library's writer never stores generator caches, so a scene whose
primitive carries its polygon cache is made here: the first member of the
document's object list gets the list's polygon object (stored type 1001091)
as its primary cache, and the polygon object leaves the list. The object
record's two cache flags are the last two booleans before the frozen flags
(uint32) of the record chunk 110052 (c4d_objects's layout); a cache is a
chunk holding an object list chunk 110100 with the member.

Command line:
  c4d_bridge.py cache IN OUT     move the polygon object into the first
                                 object's primary cache
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import c4d_hyperfile as hf  # noqa: E402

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


def main(argv):
    if len(argv) < 4 or argv[1] != 'cache':
        print(__doc__.strip())
        return 2
    try:
        open(argv[3], 'wb').write(add_cache(open(argv[2], 'rb').read()))
    except (hf.Error, OSError, StopIteration) as e:
        print('error: %s' % e, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
