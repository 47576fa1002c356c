#!/usr/bin/env python3
"""Writes 3D Studio (.3ds) files chunk by chunk, for the 3DS reader's and writer's tests.

A chunk is a little-endian u16 tag, a u32 length counting the 6-byte header, the chunk's own data and its
sub-chunks, then the data and the sub-chunks back to back. `Chunk` builds that tree; the helpers below build the
chunks of meshes (points, texture vertices, faces with material groups and smoothing groups, matrices), materials
(colours, percentages, texture maps, SXP blocks), lights, cameras, extension data (XDATA) and the keyframer section
(node headers and tracks with their key headers). A chunk may carry a forced length, so that broken files (lengths
below 6, past their parent, counts larger than the data) are written the same way.

Run as a program it writes the fixtures of tests/data/3ds/ (the folder given as the only argument).
"""
import math
import os
import struct
import sys

# ---- chunk tags ----
M3DMAGIC, CMAGIC, MLIBMAGIC = 0x4D4D, 0xC23D, 0x3DAA
M3D_VERSION, MDATA, MESH_VERSION, MASTER_SCALE = 0x0002, 0x3D3D, 0x3D3E, 0x0100
COLOR_F, COLOR_24, LIN_COLOR_24, LIN_COLOR_F = 0x0010, 0x0011, 0x0012, 0x0013
INT_PERCENTAGE, FLOAT_PERCENTAGE = 0x0030, 0x0031
AMBIENT_LIGHT, SOLID_BGND, USE_SOLID_BGND = 0x2100, 0x1200, 0x1201
NAMED_OBJECT, OBJ_HIDDEN = 0x4000, 0x4010
N_TRI_OBJECT, POINT_ARRAY, POINT_FLAG_ARRAY, FACE_ARRAY = 0x4100, 0x4110, 0x4111, 0x4120
MSH_MAT_GROUP, TEX_VERTS, SMOOTH_GROUP, MESH_MATRIX, MESH_COLOR = 0x4130, 0x4140, 0x4150, 0x4160, 0x4165
N_DIRECT_LIGHT, DL_SPOTLIGHT, DL_OFF, DL_MULTIPLIER, DL_SPOT_ROLL = 0x4600, 0x4610, 0x4620, 0x465B, 0x4656
DL_SPOT_PROJECTOR = 0x4653
N_CAMERA, CAM_RANGES = 0x4700, 0x4720
MAT_ENTRY, MAT_NAME, MAT_AMBIENT, MAT_DIFFUSE, MAT_SPECULAR = 0xAFFF, 0xA000, 0xA010, 0xA020, 0xA030
MAT_SHININESS, MAT_SHIN2PCT, MAT_TRANSPARENCY, MAT_SELF_ILPCT, MAT_SHADING = 0xA040, 0xA041, 0xA050, 0xA084, 0xA100
MAT_TWO_SIDE = 0xA081
MAT_TEXMAP, MAT_TEX2MAP, MAT_BUMPMAP, MAT_MAPNAME, MAT_MAP_TILING = 0xA200, 0xA33A, 0xA230, 0xA300, 0xA351
MAT_MAP_USCALE, MAT_MAP_VSCALE, MAT_MAP_UOFFSET, MAT_MAP_VOFFSET, MAT_MAP_ANG = 0xA354, 0xA356, 0xA358, 0xA35A, 0xA35C
MAT_SXP_TEXT_DATA, MAT_SXP_BUMP_DATA = 0xA320, 0xA324
XDATA_SECTION, XDATA_ENTRY, XDATA_APPNAME, XDATA_STRING, XDATA_LONG = 0x8000, 0x8001, 0x8002, 0x8003, 0x8007
KFDATA, KFHDR, KFSEG, KFCURTIME = 0xB000, 0xB00A, 0xB008, 0xB009
AMBIENT_NODE_TAG, OBJECT_NODE_TAG, CAMERA_NODE_TAG, TARGET_NODE_TAG = 0xB001, 0xB002, 0xB003, 0xB004
LIGHT_NODE_TAG, L_TARGET_NODE_TAG, SPOTLIGHT_NODE_TAG = 0xB005, 0xB006, 0xB007
NODE_HDR, INSTANCE_NAME, PIVOT, BOUNDBOX, NODE_ID = 0xB010, 0xB011, 0xB013, 0xB014, 0xB030
POS_TRACK_TAG, ROT_TRACK_TAG, SCL_TRACK_TAG, FOV_TRACK_TAG, ROLL_TRACK_TAG = 0xB020, 0xB021, 0xB022, 0xB023, 0xB024
COL_TRACK_TAG, MORPH_TRACK_TAG, HOT_TRACK_TAG, FALL_TRACK_TAG, HIDE_TRACK_TAG = 0xB025, 0xB026, 0xB027, 0xB028, 0xB029


class Chunk:
    """One chunk: tag, own data (bytes) and sub-chunks; `length` forces the header's length field."""

    def __init__(self, tag, data=b"", children=(), length=None):
        self.tag = tag
        self.data = data
        self.children = list(children)
        self.length = length

    def add(self, *children):
        self.children.extend(c for c in children if c is not None)
        return self

    def encode(self):
        body = self.data + b"".join(c.encode() for c in self.children)
        length = 6 + len(body) if self.length is None else self.length
        return struct.pack("<HI", self.tag, length & 0xFFFFFFFF) + body


class Raw:
    """Bytes already encoded, placed among chunks as they are."""

    def __init__(self, data):
        self.data = data

    def encode(self):
        return self.data


# ---- field encoders ----
def text(s):
    return s.encode("latin-1") + b"\0"


def f32(*values):
    return struct.pack("<%df" % len(values), *values)


def u16(*values):
    return struct.pack("<%dH" % len(values), *values)


def i16(*values):
    return struct.pack("<%dh" % len(values), *values)


def u32(*values):
    return struct.pack("<%dI" % len(values), *values)


# ---- scene settings, colours, percentages ----
def color_f(r, g, b, tag=COLOR_F):
    return Chunk(tag, f32(r, g, b))


def color_24(r, g, b, tag=COLOR_24):
    return Chunk(tag, bytes((r, g, b)))


def int_percent(value):
    return Chunk(INT_PERCENTAGE, i16(value))


def version_chunks(master_scale=1.0, ambient=None, background=None):
    """M3D_VERSION beside MDATA's MESH_VERSION, MASTER_SCALE and the optional ambient and solid background."""
    mdata = Chunk(MDATA, children=[Chunk(MESH_VERSION, u32(3)), Chunk(MASTER_SCALE, f32(master_scale))])
    if ambient is not None:
        mdata.add(Chunk(AMBIENT_LIGHT, children=[color_f(*ambient)]))
    if background is not None:
        mdata.add(Chunk(SOLID_BGND, children=[color_f(*background)]), Chunk(USE_SOLID_BGND))
    return Chunk(M3D_VERSION, u32(3)), mdata


# ---- materials ----
def texture_map(tag, name, percent=100, tiling=0, uscale=None, vscale=None, uoffset=None, voffset=None, angle=None):
    """A map chunk: percentage, bitmap name, tiling bits and the placement floats that are given."""
    chunk = Chunk(tag, children=[int_percent(percent), Chunk(MAT_MAPNAME, text(name)),
                                 Chunk(MAT_MAP_TILING, u16(tiling))])
    for sub, value in ((MAT_MAP_USCALE, uscale), (MAT_MAP_VSCALE, vscale), (MAT_MAP_UOFFSET, uoffset),
                       (MAT_MAP_VOFFSET, voffset), (MAT_MAP_ANG, angle)):
        if value is not None:
            chunk.add(Chunk(sub, f32(value)))
    return chunk


def material(name, ambient=(0, 0, 0), diffuse=(0, 0, 0), specular=(0, 0, 0), shininess=0, shin_strength=0,
             transparency=0, self_illum=0, maps=(), extra=()):
    """A MAT_ENTRY; colours are bytes, the percentages whole percent; maps and extra chunks follow."""
    entry = Chunk(MAT_ENTRY, children=[
        Chunk(MAT_NAME, text(name)),
        Chunk(MAT_AMBIENT, children=[color_24(*ambient)]),
        Chunk(MAT_DIFFUSE, children=[color_24(*diffuse)]),
        Chunk(MAT_SPECULAR, children=[color_24(*specular)]),
        Chunk(MAT_SHININESS, children=[int_percent(shininess)]),
        Chunk(MAT_SHIN2PCT, children=[int_percent(shin_strength)]),
        Chunk(MAT_TRANSPARENCY, children=[int_percent(transparency)]),
        Chunk(MAT_SELF_ILPCT, children=[int_percent(self_illum)]),
        Chunk(MAT_SHADING, u16(3)),
    ])
    entry.add(*maps)
    entry.add(*extra)
    return entry


def xdata(app, string, value):
    """An extension section with one entry: application name, a string and a long."""
    return Chunk(XDATA_SECTION, children=[Chunk(XDATA_ENTRY, children=[
        Chunk(XDATA_APPNAME, text(app)), Chunk(XDATA_STRING, text(string)), Chunk(XDATA_LONG, u32(value))])])


# ---- named objects ----
IDENTITY = (1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0)


def mesh(name, points, faces, uvs=None, smoothing=None, groups=(), matrix=IDENTITY, extra=(), point_count=None,
         face_count=None, uv_count=None):
    """A NAMED_OBJECT holding an N_TRI_OBJECT. `groups` are (material name, face indices); the counts may be forced
    to differ from the arrays written."""
    tri = Chunk(N_TRI_OBJECT)
    tri.add(Chunk(POINT_ARRAY, u16(len(points) if point_count is None else point_count)
                  + b"".join(f32(*p) for p in points)))
    if uvs is not None:
        tri.add(Chunk(TEX_VERTS, u16(len(uvs) if uv_count is None else uv_count) + b"".join(f32(*uv) for uv in uvs)))
    tri.add(Chunk(MESH_MATRIX, f32(*matrix)), Chunk(MESH_COLOR, bytes((0,))))
    face_array = Chunk(FACE_ARRAY, u16(len(faces) if face_count is None else face_count)
                       + b"".join(u16(a, b, c, 7) for a, b, c in faces))
    for group_name, indices in groups:
        face_array.add(Chunk(MSH_MAT_GROUP, text(group_name) + u16(len(indices)) + u16(*indices)))
    if smoothing is not None:
        face_array.add(Chunk(SMOOTH_GROUP, u32(*smoothing)))
    tri.add(face_array)
    obj = Chunk(NAMED_OBJECT, text(name), [tri])
    obj.add(*extra)
    return obj


def omni_light(name, position, colour=(1, 1, 1), multiplier=None):
    light = Chunk(N_DIRECT_LIGHT, f32(*position), [color_f(*colour)])
    if multiplier is not None:
        light.add(Chunk(DL_MULTIPLIER, f32(multiplier)))
    return Chunk(NAMED_OBJECT, text(name), [light])


def spot_light(name, position, target, hotspot, falloff, colour=(1, 1, 1), multiplier=None, projector=None):
    spot = Chunk(DL_SPOTLIGHT, f32(*target) + f32(hotspot, falloff), [Chunk(DL_SPOT_ROLL, f32(0))])
    if projector is not None:
        spot.add(Chunk(DL_SPOT_PROJECTOR, text(projector)))
    light = Chunk(N_DIRECT_LIGHT, f32(*position), [color_f(*colour)])
    if multiplier is not None:
        light.add(Chunk(DL_MULTIPLIER, f32(multiplier)))
    light.add(spot)
    return Chunk(NAMED_OBJECT, text(name), [light])


def camera(name, position, target, roll, lens, near=10.0, far=1000.0):
    return Chunk(NAMED_OBJECT, text(name), [
        Chunk(N_CAMERA, f32(*position) + f32(*target) + f32(roll, lens), [Chunk(CAM_RANGES, f32(near, far))])])


# ---- keyframer ----
def key_header(frame, tension=None, continuity=None, bias=None, ease_to=None, ease_from=None):
    flags, floats = 0, []
    for bit, value in ((1, tension), (2, continuity), (4, bias), (8, ease_to), (16, ease_from)):
        if value is not None:
            flags |= bit
            floats.append(value)
    return u32(frame) + u16(flags) + f32(*floats)


def track(tag, keys, flags=0, key_count=None):
    """A track: u16 flags, two u32 words, u32 key count, then per key its header and value. Each key is
    (frame, value bytes) or (frame, value bytes, dict of tension/continuity/bias/ease_to/ease_from)."""
    body = u16(flags) + u32(0, 0) + u32(len(keys) if key_count is None else key_count)
    for key in keys:
        frame, value = key[0], key[1]
        spline = key[2] if len(key) > 2 else {}
        body += key_header(frame, **spline) + value
    return Chunk(tag, body)


def pos_track(keys, **kw):
    return track(POS_TRACK_TAG, [(k[0], f32(*k[1])) + tuple(k[2:]) for k in keys], **kw)


def rot_track(keys, **kw):
    """Keys (frame, (angle radians, axis x, y, z))."""
    return track(ROT_TRACK_TAG, [(k[0], f32(*k[1])) + tuple(k[2:]) for k in keys], **kw)


def scl_track(keys, **kw):
    return track(SCL_TRACK_TAG, [(k[0], f32(*k[1])) + tuple(k[2:]) for k in keys], **kw)


def col_track(keys, **kw):
    return track(COL_TRACK_TAG, [(k[0], f32(*k[1])) + tuple(k[2:]) for k in keys], **kw)


def float_track(tag, keys, **kw):
    return track(tag, [(k[0], f32(k[1])) + tuple(k[2:]) for k in keys], **kw)


def morph_track(keys, **kw):
    return track(MORPH_TRACK_TAG, [(k[0], text(k[1])) for k in keys], **kw)


def hide_track(frames):
    return track(HIDE_TRACK_TAG, [(f, b"") for f in frames])


def node(tag, node_id, name, parent_id=-1, children=(), flags1=0x4000, flags2=0):
    """A keyframer node: NODE_ID, NODE_HDR (name, flags, parent id) and its other chunks."""
    return Chunk(tag, children=[Chunk(NODE_ID, i16(node_id)),
                                Chunk(NODE_HDR, text(name) + u16(flags1, flags2) + i16(parent_id))] + list(children))


def kfdata(length, nodes, segment=None):
    section = Chunk(KFDATA, children=[Chunk(KFHDR, i16(5) + text("MAXSCENE") + u32(length))])
    section.add(Chunk(KFSEG, u32(*(segment or (0, length)))), Chunk(KFCURTIME, u32(0)))
    section.add(*nodes)
    return section


def mesh_file(*children):
    return Chunk(M3DMAGIC, children=list(children))


# ---- the fixtures ----
CUBE_POINTS = [(-1, -1, -1), (1, -1, -1), (1, 1, -1), (-1, 1, -1), (-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1)]
CUBE_FACES = [(0, 2, 1), (0, 3, 2), (4, 5, 6), (4, 6, 7), (0, 1, 5), (0, 5, 4), (1, 2, 6), (1, 6, 5), (2, 3, 7),
              (2, 7, 6), (3, 0, 4), (3, 4, 7)]
CUBE_UVS = [(0, 0), (1, 0), (1, 1), (0, 1), (0, 0), (1, 0), (1, 1), (0, 1)]


def cube_smoothing():
    """A cube of 8 points whose six sides carry six smoothing groups; one material with a texture; no keyframer."""
    version, mdata = version_chunks(ambient=(0.2, 0.3, 0.4), background=(0.1, 0.2, 0.3))
    mdata.add(material("Crate", ambient=(51, 51, 51), diffuse=(204, 102, 51), specular=(255, 255, 255), shininess=50,
                       shin_strength=75, transparency=25, maps=[texture_map(MAT_TEXMAP, "CRATE.PNG", percent=100)]))
    mdata.add(mesh("Cube", CUBE_POINTS, CUBE_FACES, uvs=CUBE_UVS,
                   smoothing=[1 << (i // 2) for i in range(12)], groups=[("Crate", list(range(12)))]))
    return mesh_file(version, mdata)


def scene_full():
    """Meshes, two materials sharing a bitmap (one with a second map and placement), an omni light, a spotlight and
    a camera, SXP and XDATA chunks, and a keyframer with a hierarchy and every imported track kind."""
    version, mdata = version_chunks(master_scale=1.0, ambient=(0.5, 0.5, 0.5), background=(0.25, 0.5, 0.75))
    mdata.add(material("Wood", diffuse=(255, 128, 0), specular=(255, 255, 255), shininess=30, shin_strength=60,
                       self_illum=40,
                       maps=[texture_map(MAT_TEXMAP, "WOOD.PNG", percent=80, tiling=0, uscale=2, vscale=4,
                                         uoffset=0.25, voffset=0.5),
                             Chunk(MAT_SXP_TEXT_DATA, bytes(range(16)))],
                       extra=[xdata("WOODAPP", "grain", 7)]))
    mdata.add(material("Wood2", diffuse=(0, 128, 255),
                       maps=[texture_map(MAT_TEXMAP, "WOOD.PNG", percent=50, tiling=0x10, angle=30),
                             texture_map(MAT_TEX2MAP, "DIRT.PNG", percent=100),
                             texture_map(MAT_BUMPMAP, "BUMP.PNG"),
                             Chunk(MAT_SXP_BUMP_DATA, b"\x01\x02\x03")]))
    # Box: the cube with both materials, offset by its matrix origin, pivot at the origin.
    box_matrix = (1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30)
    box_points = [(x + 10, y + 20, z + 30) for x, y, z in CUBE_POINTS]
    mdata.add(mesh("Box", box_points, CUBE_FACES, uvs=CUBE_UVS, smoothing=[1] * 12,
                   groups=[("Wood", list(range(6))), ("Wood2", list(range(6, 12)))], matrix=box_matrix,
                   extra=[xdata("BOXAPP", "box data", 42)]))
    mdata.add(mesh("Plane", [(0, 0, 0), (4, 0, 0), (4, 4, 0), (0, 4, 0)], [(0, 1, 2), (0, 2, 3)],
                   uvs=[(0, 0), (1, 0), (1, 1), (0, 1)], groups=[("Wood", [0, 1])]))
    mdata.add(omni_light("Omni01", (0, 0, 50), colour=(1, 0.5, 0.25), multiplier=1.5))
    mdata.add(spot_light("Spot01", (0, -50, 50), (0, 0, 0), 30, 40, colour=(0.5, 1, 0.5), multiplier=0.75,
                         projector="GOBO.PNG"))
    mdata.add(camera("Camera01", (100, -100, 50), (0, 0, 0), 0, 50.0, near=5, far=2000))
    nodes = [
        node(OBJECT_NODE_TAG, 0, "Box", -1, [
            Chunk(PIVOT, f32(1, 2, 3)),
            pos_track([(0, (10, 20, 30)), (15, (20, 20, 30), {"tension": 0.5}),
                       (30, (20, 40, 30), {"continuity": 0.25, "bias": -0.5})]),
            rot_track([(0, (0, 0, 0, 1)), (30, (math.pi / 2, 0, 0, 1))]),
            scl_track([(0, (1, 2, 3)), (30, (2, 2, 2))]),
            hide_track([10]),
        ]),
        node(OBJECT_NODE_TAG, 1, "Plane", 0, [
            Chunk(INSTANCE_NAME, text("Inst")), Chunk(PIVOT, f32(0, 0, 0)),
            pos_track([(0, (1, 2, 3))]), rot_track([(0, (0, 0, 0, 1))]), scl_track([(0, (1, 1, 1))]),
            morph_track([(0, "Box")]),
        ]),
        node(OBJECT_NODE_TAG, 2, "$$$DUMMY", -1, [
            Chunk(INSTANCE_NAME, text("Helper")), Chunk(PIVOT, f32(0, 0, 0)),
            Chunk(BOUNDBOX, f32(-1, -1, -1, 1, 1, 1)), pos_track([(0, (0, 0, 5))]),
        ]),
        node(LIGHT_NODE_TAG, 3, "Omni01", -1, [pos_track([(0, (0, 0, 50)), (30, (0, 10, 50))]),
                                               col_track([(0, (1, 0.5, 0.25))])]),
        node(SPOTLIGHT_NODE_TAG, 4, "Spot01", -1, [
            pos_track([(0, (0, -50, 50))]), col_track([(0, (0.5, 1, 0.5))]),
            float_track(HOT_TRACK_TAG, [(0, 30.0), (30, 20.0)]), float_track(FALL_TRACK_TAG, [(0, 40.0)]),
            float_track(ROLL_TRACK_TAG, [(0, 0.0)])]),
        node(L_TARGET_NODE_TAG, 5, "Spot01", -1, [pos_track([(0, (0, 0, 0)), (30, (5, 0, 0))])]),
        node(CAMERA_NODE_TAG, 6, "Camera01", -1, [
            pos_track([(0, (100, -100, 50))]), float_track(FOV_TRACK_TAG, [(0, 48.0), (30, 60.0)]),
            float_track(ROLL_TRACK_TAG, [(0, 5.0)])]),
        node(TARGET_NODE_TAG, 7, "Camera01", 2, [pos_track([(0, (0, 0, 0))])]),
    ]
    return mesh_file(version, mdata, kfdata(30, nodes))


def short_arrays():
    """Arrays shorter than their mesh: fewer texture vertices than points, fewer smoothing masks than faces, a
    material group naming faces past the last, a zero-area face; a camera with lens 0; a track with two keys at one
    frame; lights whose keyframer records come in another order than the lights; a morph key with a long name."""
    version, mdata = version_chunks()
    mdata.add(material("Mat", diffuse=(255, 0, 0), maps=[texture_map(MAT_TEXMAP, "M.PNG")]))
    points = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (2, 0, 0)]
    faces = [(0, 1, 2), (0, 2, 3), (1, 4, 4)]
    mdata.add(mesh("Short", points, faces, uvs=[(0.5, 0.5), (1, 0)], smoothing=[1],
                   groups=[("Mat", [0, 7, 2])]))
    mdata.add(omni_light("LampA", (0, 0, 0), multiplier=2.0))
    mdata.add(omni_light("LampB", (0, 0, 0), multiplier=0.5))
    mdata.add(camera("Lens0", (0, 0, 0), (0, 10, 0), 0, 0.0))
    nodes = [
        node(OBJECT_NODE_TAG, 0, "Short", -1, [
            Chunk(PIVOT, f32(0, 0, 0)),
            pos_track([(0, (1, 0, 0)), (10, (2, 0, 0)), (10, (3, 0, 0)), (20, (4, 0, 0))]),
            morph_track([(0, "AVeryLongMorphTargetNameThatGoesOnAndOn")]),
        ]),
        node(LIGHT_NODE_TAG, 1, "LampB", -1, [pos_track([(0, (0, 0, 1))])]),
        node(LIGHT_NODE_TAG, 2, "LampA", -1, [pos_track([(0, (0, 0, 2))])]),
        node(CAMERA_NODE_TAG, 3, "Lens0", -1, [pos_track([(0, (0, 0, 0))])]),
        node(TARGET_NODE_TAG, 4, "Lens0", -1, [pos_track([(0, (0, 10, 0))])]),
    ]
    return mesh_file(version, mdata, kfdata(20, nodes))


def broken_files():
    """Files whose lengths or counts lie; each must be refused or read only as far as its bytes go."""
    version, mdata = version_chunks()
    good = mesh("Tri", [(0, 0, 0), (1, 0, 0), (0, 1, 0)], [(0, 1, 2)])
    out = {}
    # A child whose length is below the header's 6 bytes.
    out["broken_short_length.3ds"] = mesh_file(version, Chunk(MDATA, children=[Chunk(MASTER_SCALE, f32(1), length=3)]))
    # A child whose length runs past its parent into the sibling after it.
    inner = mesh("Tri", [(0, 0, 0), (1, 0, 0), (0, 1, 0)], [(0, 1, 2)])
    inner.children[0].children[0].length = 4000
    out["broken_past_parent.3ds"] = mesh_file(version, Chunk(MDATA, children=[inner]), Chunk(KFDATA))
    # A root whose length claims far more than the file holds.
    out["broken_root_length.3ds"] = Chunk(M3DMAGIC, children=[version, Chunk(MDATA, children=[good])],
                                          length=0x7FFFFFF0)
    # Counts larger than the data: 65535 points, faces and texture vertices in a few bytes.
    out["broken_huge_counts.3ds"] = mesh_file(version, Chunk(MDATA, children=[
        mesh("Huge", [(0, 0, 0), (1, 0, 0), (0, 1, 0)], [(0, 1, 2)], uvs=[(0, 0)], point_count=65535,
             face_count=65535, uv_count=65535)]))
    # A track claiming a billion keys.
    out["broken_track_keys.3ds"] = mesh_file(version, Chunk(MDATA, children=[good]), kfdata(10, [
        node(OBJECT_NODE_TAG, 0, "Tri", -1, [pos_track([(0, (0, 0, 0))], key_count=1000000000)])]))
    # Deep nesting: containers inside containers far deeper than any real file.
    # (built as bytes from the inside out: the chunk tree would recurse as deep as the file)
    deep = Chunk(MAT_TEXMAP).encode()
    for _ in range(3000):
        deep = struct.pack("<HI", MAT_TEXMAP, 6 + len(deep)) + deep
    out["broken_deep_nesting.3ds"] = mesh_file(version, Chunk(MDATA, children=[
        Chunk(MAT_ENTRY, children=[Chunk(MAT_NAME, text("Deep")), Raw(deep)])]))
    # A file cut in the middle of a point array.
    whole = mesh_file(version, Chunk(MDATA, children=[good])).encode()
    out["broken_truncated.3ds"] = whole[: len(whole) - 20]
    # A face naming a point past the point array.
    out["broken_face_index.3ds"] = mesh_file(version, Chunk(MDATA, children=[
        mesh("Bad", [(0, 0, 0), (1, 0, 0), (0, 1, 0)], [(0, 1, 9)])]))
    return out


def fixtures():
    files = {
        "cube_smoothing.3ds": cube_smoothing(),
        "scene_full.3ds": scene_full(),
        "short_arrays.3ds": short_arrays(),
    }
    files.update(broken_files())
    return files


def main(argv):
    folder = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "3ds")
    os.makedirs(folder, exist_ok=True)
    for name, chunk in sorted(fixtures().items()):
        data = chunk if isinstance(chunk, bytes) else chunk.encode()
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main(sys.argv)
