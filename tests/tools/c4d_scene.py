#!/usr/bin/env python3
"""Whole Cinema 4D scenes for the engine's import tests: materials, nulls,
polygon objects with texture tags, lights and animation tracks, written as
a document from the record layouts alone.

Built on c4d_hyperfile's writer and the record builders of c4d_objects,
c4d_lights and c4d_tracks. A document chunk 110059 holds its version chunk
110024, the material list 110308 and the object list 110107 (each a list
chunk 110100 of members). A material member holds its element records
(110050 with the material's settings in its container and a goal record
that links find it by, 110069), its preview record 110012 and the channel
chunk 5703. An object member (chunk 5154) holds its track list 110417 (a
list chunk of tracks), its element records, its class data 110064 (type,
0, name, the class's values), its child list 110100, its tag list 110108
and its object record 110052 (level 9: position, scale, rotation ...).
Point tags (5600) hold the count and three float64 arrays, polygon tags
(5604) the count and four int32 arrays; a texture tag (5616) keeps its
settings (projection 1004, material link 1010) in its container.

Command line:
  c4d_scene.py cubes FILE      two cubes (red, green) under a null, an omni
                               light, position and rotation keys
  c4d_scene.py fracture FILE   the cubes as pieces of a fracture object that
                               names a plain effector (+100 along x)
  c4d_scene.py fracture-unlinked FILE   the same fracture naming nothing
  c4d_scene.py cloner FILE     a 3 x 1 x 1 grid cloner of a red cube (grid
                               size 600 along x) naming a plain effector
                               (+150 along y), and a linear cloner of no
                               clones
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import c4d_hyperfile as hf  # noqa: E402
import c4d_lights as lights  # noqa: E402
import c4d_objects as objects  # noqa: E402
import c4d_tracks as tracks  # noqa: E402

VERSION = 13000
_guids = [0]


def next_guid():
    """A distinct 16-byte unique id per element, the same on every run."""
    _guids[0] += 1
    return bytes([0x5c, 0xe7]) + struct.pack('>I', _guids[0]) + bytes(10)


def element(name, entries=(), goal_id=None):
    """The element record (level 7) with the container entries and, with a
    goal id, the goal record links name the element by; then the node
    record."""
    rec = [('int32', 0), ('int32', 0), ('container', -1, list(entries)), ('uint8', 1 if goal_id else 0)]
    if goal_id:
        rec.append(('memory', b'agoal1' + struct.pack('<Q', goal_id)))
    rec += [('string', name), ('int32', 0), ('int32', 1), ('int32', 0), ('memory', b'alias2' + bytes(8)),
            ('uint8', 1), ('memory', next_guid()), ('bool', 0)]
    node = [('int32', 4), ('int32', 0), ('int32', 0), ('int32', 0), ('int32', 0), ('uint8', 0)]
    return [('chunk', 110050, 7, rec), ('chunk', 110069, 2, node)]


def material(name, colour, goal_id):
    """A standard material with its colour channel on and the colour."""
    entries = [(2100, ('v_vector',) + tuple(colour)), (2101, ('v_real', 1.0))]
    channels = []
    for i in range(14):
        channels += [('bool', 1 if i == 0 else 0), ('chunk', 5899, 0, [])]
    return ('chunk', 5703, 0, element(name, entries, goal_id) + [
        ('chunk', 110012, 2, [('string', name), ('image', b''), ('image', b''), ('image', b''), ('bool', 0)]),
        ('chunk', 5703, 0, channels)])


def tag(tag_type, own=None, entries=()):
    body = element('', entries)
    if own is not None:
        body.append(('chunk', tag_type, 0, own))
    return ('chunk', tag_type, 0, body)


def cube_tags(half, material_goal):
    """Point, polygon and texture tags of a cube of the given half size
    whose texture tag links the material (projection 6: the UVW tag's
    coordinates, here none)."""
    points = [(half if i & 1 else -half, half if i & 2 else -half, half if i & 4 else -half) for i in range(8)]
    faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    point_tag = tag(5600, [('int32', 8)] + [('array', 6, [p[k] for p in points]) for k in range(3)])
    polygon_tag = tag(5604, [('int32', 6)] + [('array', 3, [f[k] for f in faces]) for k in range(4)])
    texture = tag(5616, entries=[(1004, ('v_int32', 6)),
                                 (1010, ('v_link', b'alias2' + struct.pack('<Q', material_goal)))])
    return [point_tag, polygon_tag, texture]


def object_record(position=(0, 0, 0), rotation=(0, 0, 0)):
    return ('chunk', 110052, 9, [
        ('vector',) + tuple(position), ('vector', 1, 1, 1), ('vector',) + tuple(rotation), ('int32', 2),
        ('int32', 2), ('int32', 0), ('bool', 0), ('vector', 1, 1, 1), ('int32', 0), ('vector', 0, 0, 0),
        ('int32', 0), objects.matrix(), ('bool', 0), ('bool', 0), ('uint32', 0), ('int32', 6)])


# The parameter ids of the transform tracks: position 903, rotation 904,
# then the vector component.
TRACK_IDS = {'Position . X': (903, 1000), 'Position . Y': (903, 1001), 'Position . Z': (903, 1002),
             'Rotation . H': (904, 1000), 'Rotation . P': (904, 1001), 'Rotation . B': (904, 1002)}


def value_track(name, keys, guid_byte):
    """A value track with linear keys: (seconds, value) pairs."""
    first, second = TRACK_IDS[name]
    main = [{'time': (int(round(t * 1000)), 1000), 'value': float(v), 'interp': 2} for t, v in keys]
    return tracks.track_member(name, [(first, 23, 0), (second, 19, 0)], 1, main, guid_byte=guid_byte)


def obj(type_id, name, values=(), level=0, children=(), tags=(), track_list=(), position=(0, 0, 0),
        rotation=(0, 0, 0), entries=(), goal_id=None):
    body = []
    if track_list:
        body.append(('chunk', 110417, 0, [('chunk', 110100, 0, list(track_list))]))
    body += element(name, entries, goal_id)
    body.append(objects.data_chunk(type_id, name, values, level=level))
    if children:
        body.append(('chunk', 110100, 0, [('chunk', 110100, 0, list(children))]))
    if tags:
        body.append(('chunk', 110108, 0, [('chunk', 110100, 0, list(tags))]))
    body.append(object_record(position, rotation))
    return ('chunk', 5154, 0, body)


def document(materials, top_objects, fps=30, max_seconds=2):
    body = [('chunk', 110024, 2, [('int32', 14034), ('bool', 0), ('bool', 0)])]
    body.append(('chunk', 110308, 0, [('chunk', 110100, 0, list(materials))]))
    body.append(('chunk', 110107, 0, [('chunk', 110100, 0, list(top_objects))]))
    return hf.write([('chunk', 110059, 0, body)], version=VERSION)


def cubes():
    """The engine's played scene: under the null "Group" a red cube moved
    200 units along x from 0 s to 1 s and a green cube turned by a half
    right angle (heading) over the same second; an omni light in front."""
    red, green = 1, 2
    red_cube = obj(5100, 'Red Cube', tags=cube_tags(50.0, red), position=(-150, 0, 0),
                   track_list=[value_track('Position . X', [(0.0, -150.0), (1.0, 50.0)], 0x31)])
    green_cube = obj(5100, 'Green Cube', tags=cube_tags(50.0, green), position=(150, 0, 0),
                     track_list=[value_track('Rotation . H', [(0.0, 0.0), (1.0, 0.7853982)], 0x32)])
    group = obj(5140, 'Group', children=[red_cube, green_cube])
    light_values = dict(lights.BASE)
    light_values.update({'90000': (1.0, 1.0, 1.0), '90001': 1.0, '90002': 0})
    light = obj(5102, 'Light', lights.record(VERSION, 6, light_values, []), level=6, position=(0, 200, -400))
    return document([material('Red', (1, 0, 0), red), material('Green', (0, 1, 0), green)], [group, light])


def link_list(goal_ids):
    """A link list (custom data 1009290, level 1: no per-entry settings):
    the count, then per entry its flags and the link record."""
    body = hf.Writer.__new__(hf.Writer)
    body.out, body.magic, body.version, body.float_mode = bytearray(), b'QC4D', VERSION, 0
    body.item(('int32', len(goal_ids)))
    for goal in goal_ids:
        body.item(('int32', 0))
        body.item(('memory', b'alias2' + struct.pack('<Q', goal)))
    body.tag(2)
    return ('v_custom', 1009290, 1, bytes(body.out))


def fracture(linked):
    """A red and a green cube as the pieces of a fracture object, and a
    plain effector moving by 100 units along x (position on); the fracture
    names the effector in its list when linked, else names nothing."""
    red, green, push = 1, 2, 3
    red_cube = obj(5100, 'Red Piece', tags=cube_tags(50.0, red), position=(-150, 0, 0))
    green_cube = obj(5100, 'Green Piece', tags=cube_tags(50.0, green), position=(150, 0, 0))
    pieces = obj(1018791, 'Fracture', children=[red_cube, green_cube],
                 entries=[(2009, link_list([push] if linked else []))])
    effector = obj(1021337, 'Push', entries=[(1010, ('v_vector', 100.0, 0.0, 0.0)), (1060, ('v_int32', 1))],
                   goal_id=push)
    light_values = dict(lights.BASE)
    light_values.update({'90000': (1.0, 1.0, 1.0), '90001': 1.0, '90002': 0})
    light = obj(5102, 'Light', lights.record(VERSION, 6, light_values, []), level=6, position=(0, 200, -400))
    return document([material('Red', (1, 0, 0), red), material('Green', (0, 1, 0), green)],
                    [pieces, effector, light])


def cloner():
    """A grid cloner (mode 3, grid count 1200, grid size 1201) of a red
    cube, naming a plain effector that moves its clones by 150 units along
    y; beside it a linear cloner (mode 1) whose count (1270) is 0."""
    red, push = 1, 3
    grid = obj(1018544, 'Grid Cloner', children=[obj(5100, 'Red Cube', tags=cube_tags(50.0, red))],
               entries=[(2010, ('v_int32', 3)), (1200, ('v_vector', 3.0, 1.0, 1.0)),
                        (1201, ('v_vector', 600.0, 100.0, 100.0)), (2009, link_list([push]))])
    empty = obj(1018544, 'Empty Cloner', children=[obj(5100, 'Hidden Cube', tags=cube_tags(50.0, red))],
                entries=[(2010, ('v_int32', 1)), (1270, ('v_int32', 0))], position=(0, -300, 0))
    effector = obj(1021337, 'Lift', entries=[(1010, ('v_vector', 0.0, 150.0, 0.0)), (1060, ('v_int32', 1))],
                   goal_id=push)
    light_values = dict(lights.BASE)
    light_values.update({'90000': (1.0, 1.0, 1.0), '90001': 1.0, '90002': 0})
    light = obj(5102, 'Light', lights.record(VERSION, 6, light_values, []), level=6, position=(0, 200, -400))
    return document([material('Red', (1, 0, 0), red)], [grid, empty, effector, light])


SCENES = {'cloner': cloner, 'cubes': cubes, 'fracture': lambda: fracture(True), 'fracture-unlinked': lambda: fracture(False)}


def main(argv):
    if len(argv) != 3 or argv[1] not in SCENES:
        print(__doc__.strip())
        return 2
    open(argv[2], 'wb').write(SCENES[argv[1]]())
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
