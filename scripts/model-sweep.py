#!/usr/bin/env python3
"""Plays damaged and enlarged model files and reports the ones the player mishandles.

    scripts/model-sweep.py [--player build/bin/tessarine-player]
                           [--count 2000] [--seed 1] [--jobs 4]
                           [--out build/model-sweep] [--timeout 60]
                           [--peak-mb 1536] [--only KIND] [--no-large]

The sources are the model fixtures of tests/data (FBX binary and ASCII,
COLLADA, OBJ, DXF, 3DS: Blender's, assimp's and our own) and the small
files of assimp-testmodels of those formats. Each source is first played
as it is, at scene scales 1, 0.01 and 100 on each road it can take, to
learn the scale at which it shows in the frame and whether it draws at all
("intact" cases). Each further case damages or enlarges one source one way:

  truncate   the file cut at a random byte
  header     bits flipped in the file's first 64 bytes
  bitflip    bits flipped anywhere; in a binary FBX inside one
             zlib-compressed array
  count      a count or length (FBX array count, encoding or stored size,
             ASCII "*N", COLLADA count=, OBJ face index, DXF count group,
             3DS chunk length or count) set to 0, 1, the maximum or one
             past the end
  nan        coordinates set to NaN or infinity
  span       a span reversed (a take's stop before its start, an
             animation clip's end before its start, a 3DS key range)
  instances  the scene's shared geometry shown 200 or 2,000 times
             (COLLADA <instance_geometry> and <instance_node>, FBX models
             of one geometry, DXF INSERTs)
  subdivide  a mesh split into 1 to 3 million triangles ("large"; left out
             with --no-large)

Each case is packed into a small project whose document shows the file
through an "FBX Scene" (FBX and OBJ files also, every other case, through
a "3D Object") before a camera and a light on magenta, and played headless
at 64x64 to frame 2 under a time limit, with the peak memory of the
process (GNU time's maximum resident size).

A case is a finding when the player
  - crashes (ends on a signal);
  - hangs (does not end within the time limit; SIGTERM first, then SIGKILL);
  - peaks above the memory limit while the case's geometry fits in it
    (every case but "large" ones past 1,000,000 triangles);
  - loses the model silently: it ends 0, the source drew when intact, the
    frame shows nothing, and the log names the file in no record that the
    intact source's plays did not have (its load line aside).
Findings are kept under OUT/findings/<case>/ with the project, the
model and the output; OUT/report.txt lists every case and the counts.
The exit code is 1 when there is a finding. The same seed gives the same
cases.
"""

import argparse
import concurrent.futures
import json
import math
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import threading
import time
import zipfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "tools"))
import fbx_container  # noqa: E402  (the tests' own FBX field-file reader and writer)

ASSIMP_MODELS = "/usr/share/assimp/models"
EXTENSIONS = (".fbx", ".dae", ".obj", ".dxf", ".3ds")
KINDS = ["truncate", "header", "bitflip", "count", "nan", "span", "instances", "subdivide"]
SCALES = [1.0, 0.01, 100.0]
LARGE_TRIANGLES = 1000000  # above this a case's peak is reported, not judged

SCENE_RESOURCE = "7AA023C0-21D1-4F0A-A756-FEFE7698E4FB"
OBJECT_RESOURCE = "00AE5BFB-9B31-4550-97E5-8A257EAB9B74"

DOCUMENT = """<Tessarine version="1" isCompiledProject="1" >
	<Settings>
		<EndBehavior value="0"/>
	</Settings>
	<ResourceManager numResources="1">
		<Resource id="1" classId="{resource}">
			<PropertyManager>
				<GRP name="" expand="1">
					<PRP name="Filename" propertyType="0" numChannels="1" value="models\\{name}"/>
					<PRP name="Tangent Uv Channel" propertyType="1" numChannels="1" value="0"/>
					<PRP name="Compress Textures" propertyType="1" numChannels="1" value="0"/>
					<PRP name="Retain Vertex Data" propertyType="1" numChannels="1" value="1"/>
					<PRP name="Flip UVs" propertyType="1" numChannels="1" value="1"/>
					<PRP name="Triangulate" propertyType="1" numChannels="1" value="1"/>
					<PRP name="Scene Scale" propertyType="1" numChannels="1" value="{scale}"/>
				</GRP>
			</PropertyManager>
		</Resource>
	</ResourceManager>
	<Scene name="Scene" progress="0" id="1">
		<Layer name="Model" expanded="1" visible="1" solo="0" guid="5d1c0e20-3a4b-4c5d-8e6f-70a1b2c3d400" colour="255">
			<Time>
				<Segment start="0" end="1000" localOffset="0" anchors="0"/>
			</Time>
			<Effect classId="D8716FA9-188C-4B31-BF77-BD48D6BF39B0" name="Root Node" guid="5d1c0e20-3a4b-4c5d-8e6f-70a1b2c3d401" rect="0 0 130 22">
				<Time>
					<Segment start="0" end="1000"/>
				</Time>
				<PropertyManager>
					<GRP name="Attributes">
						<PRP name="Background Colour" propertyType="1" numChannels="4" value="1,0,1,1"/>
						<PRP name="Clear Screen Enabled" propertyType="1" numChannels="1" value="1"/>
						<PRP name="Deferred Rendering" propertyType="1" numChannels="1" value="0"/>
					</GRP>
				</PropertyManager>
				<ChildLink guid="5d1c0e20-3a4b-4c5d-8e6f-70a1b2c3d402"/>
				<ChildLink guid="5d1c0e20-3a4b-4c5d-8e6f-70a1b2c3d403"/>
				<ChildLink guid="5d1c0e20-3a4b-4c5d-8e6f-70a1b2c3d404"/>
			</Effect>
			<Effect classId="A1F00298-AE71-43C2-B044-72FFE4D19DB0" name="Lens" guid="5d1c0e20-3a4b-4c5d-8e6f-70a1b2c3d402" rect="0 40 130 22">
				<Time>
					<Segment start="0" end="1000"/>
				</Time>
				<PropertyManager>
					<GRP name="Transform">
						<PRP name="Position Z" propertyType="1" numChannels="1" value="-12"/>
					</GRP>
				</PropertyManager>
			</Effect>
			<Effect classId="D2719472-1EDD-40E0-A0EE-4AA2B46DD8F6" name="Lamp" guid="5d1c0e20-3a4b-4c5d-8e6f-70a1b2c3d403" rect="0 80 130 22">
				<Time>
					<Segment start="0" end="1000"/>
				</Time>
				<PropertyManager>
					<GRP name="Transform">
						<PRP name="Position X" propertyType="1" numChannels="1" value="-3"/>
						<PRP name="Position Y" propertyType="1" numChannels="1" value="3"/>
						<PRP name="Position Z" propertyType="1" numChannels="1" value="-8"/>
					</GRP>
					<GRP name="Attributes">
						<PRP name="Light Type" propertyType="1" numChannels="1" value="1"/>
						<PRP name="Colour" propertyType="1" numChannels="4" value="1,1,1,1"/>
						<PRP name="Brightness" propertyType="1" numChannels="1" value="1"/>
						<PRP name="Inner Attenuation Distance" propertyType="1" numChannels="1" value="50"/>
						<PRP name="Attenuation Distance" propertyType="1" numChannels="1" value="80"/>
					</GRP>
				</PropertyManager>
			</Effect>
{node}
		</Layer>
	</Scene>
</Tessarine>
"""

SCENE_NODE = """			<Effect classId="323A7C44-458B-45A9-B568-61458E37AA3D" name="Model" guid="5d1c0e20-3a4b-4c5d-8e6f-70a1b2c3d404" rect="0 120 130 22">
				<Time>
					<Segment start="0" end="1000"/>
				</Time>
				<PropertyManager>
					<GRP name="Attributes">
						<PRP name="Lightwave Scene" propertyType="2" numChannels="1" value="1"/>
					</GRP>
				</PropertyManager>
			</Effect>"""

OBJECT_NODE = """			<Effect classId="CEE5226F-0FCB-4DB0-B20F-5C8D4759B7C1" name="Model" guid="5d1c0e20-3a4b-4c5d-8e6f-70a1b2c3d404" rect="0 120 130 22">
				<Time>
					<Segment start="0" end="1000"/>
				</Time>
				<PropertyManager>
					<GRP name="Attributes">
						<PRP name="Object" propertyType="2" numChannels="1" value="1"/>
						<PRP name="Layer Index" propertyType="1" numChannels="1" value="1"/>
					</GRP>
				</PropertyManager>
			</Effect>"""


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


# ------------------------------------------------------------------ sources

def fixture_format(path, data):
    ext = os.path.splitext(path)[1].lower()
    if ext == ".fbx":
        return "fbxb" if data.startswith(b"Kaydara FBX Binary") else "fbxa"
    return ext[1:]


def sources(max_bytes):
    found = []
    for folder in ("fbx", "collada", "obj", "dxf", "3ds"):
        base = os.path.join(ROOT, "tests", "data", folder)
        for name in sorted(os.listdir(base)) if os.path.isdir(base) else []:
            if name.lower().endswith(EXTENSIONS):
                found.append(os.path.join(base, name))
    for folder in ("FBX", "Collada", "OBJ", "DXF", "3DS"):
        base = os.path.join(ASSIMP_MODELS, folder)
        if not os.path.isdir(base):
            continue
        for name in sorted(os.listdir(base)):
            path = os.path.join(base, name)
            if name.lower().endswith(EXTENSIONS) and os.path.isfile(path) and os.path.getsize(path) <= max_bytes:
                found.append(path)
    return found


# ------------------------------------------------------------------ damage helpers

def flip_bits(data, start, end, rng, bits):
    data = bytearray(data)
    end = min(end, len(data))
    if end <= start:
        return bytes(data)
    for _ in range(bits):
        at = rng.randrange(start, end)
        data[at] ^= 1 << rng.randrange(8)
    return bytes(data)


def edge_values(current, limit):
    """0, 1, the maximum and one past the end for a count whose value is `current`."""
    return [0, 1, limit, current + 1, current * 2 + 7]


def fbx_arrays(data):
    """(offset of the count field, type, count, encoding, stored size) of every array value of a binary FBX."""
    found = []
    for m in re.finditer(rb"[dfil](?=[\x00-\xff]{12})", data):
        at = m.start()
        count, encoding, stored = struct.unpack_from("<III", data, at + 1)
        if encoding not in (0, 1) or stored == 0 or at + 13 + stored > len(data):
            continue
        width = {ord("d"): 8, ord("l"): 8, ord("f"): 4, ord("i"): 4}[data[at]]
        if encoding == 0 and stored != count * width:
            continue
        if encoding == 1 and data[at + 13] != 0x78:
            continue
        found.append((at + 1, chr(data[at]), count, encoding, stored))
    return found


def replace_number_tokens(text, pattern, rng, values, limit=8):
    spots = list(re.finditer(pattern, text))
    if not spots:
        return None
    picks = sorted(rng.sample(spots, min(limit, len(spots))), key=lambda m: m.start(), reverse=True)
    for m in picks:
        text = text[:m.start(1)] + rng.choice(values) + text[m.end(1):]
    return text


NAN_TEXT = ["nan", "NaN", "inf", "-inf", "1e39", "-1.#IND", "1e308"]
NAN_BITS = {"d": [float("nan"), float("inf"), float("-inf"), 1e308], "f": [float("nan"), float("inf"), float("-inf"), 3e38]}


# ------------------------------------------------------------------ meshes for instances and subdivision

def grid_triangles(target):
    """(points, triangles) of a wavy sheet of about `target` triangles within [-1, 1]."""
    side = max(2, int(math.sqrt(target / 2.0)) + 1)
    points = []
    for j in range(side + 1):
        for i in range(side + 1):
            x = 2.0 * i / side - 1.0
            y = 2.0 * j / side - 1.0
            points.append((x, y, 0.1 * math.sin(6.0 * x) * math.cos(6.0 * y)))
    tris = []
    row = side + 1
    for j in range(side):
        for i in range(side):
            a = j * row + i
            tris.append((a, a + 1, a + row + 1))
            tris.append((a, a + row + 1, a + row))
    return points, tris


def dae_of_mesh(points, tris):
    pos = " ".join("%.5g %.5g %.5g" % p for p in points)
    idx = " ".join("%d %d %d" % t for t in tris)
    return ("""<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit name="meter" meter="1"/><up_axis>Y_UP</up_axis></asset>
  <library_geometries><geometry id="sheet" name="sheet"><mesh>
    <source id="sheet-pos"><float_array id="sheet-pos-array" count="%d">%s</float_array>
      <technique_common><accessor source="#sheet-pos-array" count="%d" stride="3">
        <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
      </accessor></technique_common></source>
    <vertices id="sheet-vtx"><input semantic="POSITION" source="#sheet-pos"/></vertices>
    <triangles count="%d"><input semantic="VERTEX" source="#sheet-vtx" offset="0"/><p>%s</p></triangles>
  </mesh></geometry></library_geometries>
  <library_visual_scenes><visual_scene id="Scene" name="Scene">
    <node id="Sheet" name="Sheet" type="NODE"><instance_geometry url="#sheet"/></node>
  </visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#Scene"/></scene>
</COLLADA>
""" % (len(points) * 3, pos, len(points), len(tris), idx)).encode()


def obj_of_mesh(points, tris):
    lines = ["v %.5g %.5g %.5g" % p for p in points]
    lines += ["f %d %d %d" % (a + 1, b + 1, c + 1) for a, b, c in tris]
    return ("\n".join(lines) + "\n").encode()


def fbx_geometries(doc):
    objects = fbx_container.find_record(doc.records, b"Objects")
    if objects is None:
        return []
    return [r for r in objects.children if r.name == b"Geometry" and any(
        c.name == b"PolygonVertexIndex" for c in r.children)]


def fbx_with_mesh(data, points, tris):
    """The FBX file with its first mesh's points and polygons replaced (its layer elements dropped)."""
    doc = fbx_container.read_bytes(data)
    geometries = fbx_geometries(doc)
    if not geometries:
        return None
    geometry = geometries[0]
    kept = [c for c in geometry.children if not c.name.startswith(b"LayerElement") and c.name != b"Layer"
            and c.name not in (b"Edges",)]
    flat = [c for p in points for c in p]
    indices = []
    for a, b, c in tris:
        indices += [a, b, -c - 1]
    for child in kept:
        if child.name == b"Vertices":
            child.values = [fbx_container.Value("d", flat, 1 if doc.binary else 0)]
        elif child.name == b"PolygonVertexIndex":
            child.values = [fbx_container.Value("i", indices, 1 if doc.binary else 0)]
    geometry.children = kept
    for child in geometry.children:
        for value in child.values:
            value.payload = None
    return fbx_container.write_doc(doc, doc.binary, 64 if doc.binary else None, 1)


def subdivided_triangles(points, tris, target):
    """Midpoint subdivision (each triangle into four) while that stays within 1.6 times `target` triangles."""
    points = list(points)
    while tris and len(tris) * 4 <= target * 1.6:
        cache = {}
        out = []

        def middle(a, b):
            key = (a, b) if a < b else (b, a)
            at = cache.get(key)
            if at is None:
                pa, pb = points[a], points[b]
                points.append(((pa[0] + pb[0]) * 0.5, (pa[1] + pb[1]) * 0.5, (pa[2] + pb[2]) * 0.5))
                at = cache[key] = len(points) - 1
            return at

        for a, b, c in tris:
            ab, bc, ca = middle(a, b), middle(b, c), middle(c, a)
            out += [(a, ab, ca), (ab, b, bc), (ca, bc, c), (ab, bc, ca)]
        tris = out
    return points, tris


def obj_mesh(data):
    points, tris = [], []
    for line in data.decode("utf-8", "replace").splitlines():
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "v" and len(parts) >= 4:
            try:
                points.append(tuple(float(v) for v in parts[1:4]))
            except ValueError:
                pass
        elif parts[0] == "f" and len(parts) >= 4:
            try:
                idx = [int(p.split("/")[0]) for p in parts[1:]]
            except ValueError:
                continue
            idx = [i - 1 if i > 0 else len(points) + i for i in idx]
            for k in range(1, len(idx) - 1):
                tris.append((idx[0], idx[k], idx[k + 1]))
    tris = [t for t in tris if all(0 <= i < len(points) for i in t)]
    return points, tris


def fbx_mesh(data):
    doc = fbx_container.read_bytes(data)
    for geometry in fbx_geometries(doc):
        vertices = next((c.values[0].data for c in geometry.children if c.name == b"Vertices" and c.values), None)
        polygons = next((c.values[0].data for c in geometry.children if c.name == b"PolygonVertexIndex" and c.values),
                        None)
        if not vertices or not polygons:
            continue
        points = [tuple(vertices[i:i + 3]) for i in range(0, len(vertices) - 2, 3)]
        tris, face = [], []
        for i in polygons:
            face.append(i if i >= 0 else -i - 1)
            if i < 0:
                for k in range(1, len(face) - 1):
                    tris.append((face[0], face[k], face[k + 1]))
                face = []
        tris = [t for t in tris if all(0 <= i < len(points) for i in t)]
        if tris:
            return points, tris
    return [], []


# ------------------------------------------------------------------ damage by kind

def damage(kind, fmt, data, rng):
    """(bytes, what was done, triangles when enlarged or 0) or None when the kind does not apply."""
    n = len(data)
    if kind == "truncate":
        cut = rng.randrange(1, max(2, n))
        return data[:cut], "cut at %d of %d" % (cut, n), 0
    if kind == "header":
        bits = rng.randint(1, 4)
        return flip_bits(data, 0, 64, rng, bits), "%d bits of the first 64 bytes" % bits, 0
    if kind == "bitflip":
        if fmt == "fbxb":
            packed = [a for a in fbx_arrays(data) if a[3] == 1]
            if packed and rng.random() < 0.8:
                at, code, count, _, stored = rng.choice(packed)
                bits = rng.randint(1, 3)
                return (flip_bits(data, at + 12, at + 12 + stored, rng, bits),
                        "%d bits inside the compressed %s array at %d" % (bits, code, at), 0)
        bits = rng.randint(1, 16)
        return flip_bits(data, 0, n, rng, bits), "%d bits anywhere" % bits, 0
    if kind == "count":
        return damage_count(fmt, data, rng)
    if kind == "nan":
        return damage_nan(fmt, data, rng)
    if kind == "span":
        return damage_span(fmt, data, rng)
    if kind == "instances":
        return multiply_instances(fmt, data, rng)
    if kind == "subdivide":
        return subdivide(fmt, data, rng)
    return None


def damage_count(fmt, data, rng):
    if fmt == "fbxb":
        arrays = fbx_arrays(data)
        if not arrays:
            return None
        at, code, count, encoding, stored = rng.choice(arrays)
        field = rng.choice(["count", "encoding", "stored"])
        out = bytearray(data)
        if field == "count":
            value = rng.choice(edge_values(count, 0xFFFFFFFF) + [0x40000000])
            struct.pack_into("<I", out, at, value)
        elif field == "encoding":
            value = rng.choice([1 - encoding, 2, 0xFFFFFFFF])
            struct.pack_into("<I", out, at + 4, value)
        else:
            value = rng.choice(edge_values(stored, 0xFFFFFFFF))
            struct.pack_into("<I", out, at + 8, value)
        return bytes(out), "%s array at %d: %s %d" % (code, at, field, value), 0
    text = data.decode("latin-1")
    if fmt == "fbxa":
        spots = list(re.finditer(r"\*([0-9]+)", text))
    elif fmt == "dae":
        spots = list(re.finditer(r'\b(?:count|stride|offset)="([0-9]+)"', text))
    elif fmt == "obj":
        spots = list(re.finditer(r"(?m)^f\s+(-?[0-9]+)", text))
    elif fmt == "dxf":
        # Counts and flags of polyfaces and vertices: groups 70 to 74 and 90.
        spots = list(re.finditer(r"(?m)^\s*(?:7[0-4]|90)\s*\r?\n\s*(-?[0-9]+)", text))
    elif fmt == "3ds":
        out = bytearray(data)
        chunks = [m.start() for m in re.finditer(rb"(?s)(?:\x10\x41|\x20\x41|\x40\x41|\x00\x40|\x00\x3d|\x4d\x4d)", data)
                  if m.start() + 6 <= len(data)]
        if not chunks:
            return None
        at = rng.choice(chunks)
        length = struct.unpack_from("<I", data, at + 2)[0]
        if rng.random() < 0.5 or at + 8 > len(data):
            value = rng.choice(edge_values(length, 0xFFFFFFFF))
            struct.pack_into("<I", out, at + 2, value)
            return bytes(out), "chunk %04x at %d: length %d" % (data[at] | data[at + 1] << 8, at, value), 0
        count = struct.unpack_from("<H", data, at + 6)[0]
        value = rng.choice(edge_values(count, 0xFFFF)[:4])
        struct.pack_into("<H", out, at + 6, value & 0xFFFF)
        return bytes(out), "chunk %04x at %d: count %d" % (data[at] | data[at + 1] << 8, at, value), 0
    else:
        return None
    if not spots:
        return None
    m = rng.choice(spots)
    current = int(m.group(1))
    value = rng.choice(edge_values(abs(current), 2147483647) + [4294967295, -1])
    return (text[:m.start(1)] + str(value) + text[m.end(1):]).encode("latin-1"), "%r -> %d at %d" % (
        m.group(0).strip()[:24], value, m.start(1)), 0


def damage_nan(fmt, data, rng):
    if fmt == "fbxb":
        plain = [a for a in fbx_arrays(data) if a[3] == 0 and a[1] in "df" and a[2] > 0]
        out = bytearray(data)
        if plain:
            at, code, count, _, _ = rng.choice(plain)
            width = 8 if code == "d" else 4
            for _ in range(rng.randint(1, 4)):
                k = rng.randrange(count)
                struct.pack_into("<" + code, out, at + 12 + k * width, rng.choice(NAN_BITS[code]))
            return bytes(out), "values of the plain %s array at %d" % (code, at), 0
        packed = [a for a in fbx_arrays(data) if a[3] == 1 and a[1] in "df" and a[2] > 0]
        if not packed:
            return None
        at, code, count, _, stored = rng.choice(packed)
        width = 8 if code == "d" else 4
        try:
            raw = bytearray(zlib.decompress(data[at + 12:at + 12 + stored]))
        except zlib.error:
            return None
        for _ in range(rng.randint(1, 4)):
            k = rng.randrange(count)
            if (k + 1) * width <= len(raw):
                struct.pack_into("<" + code, raw, k * width, rng.choice(NAN_BITS[code]))
        packed_again = zlib.compress(bytes(raw))
        # A new stored size moves everything behind it: rewrite through the container instead.
        doc = fbx_container.read_bytes(data)
        changed = [False]

        def visit(records):
            for record in records:
                for value in record.values:
                    if not changed[0] and value.code == code and value.encoding == 1 and value.payload == data[
                            at + 12:at + 12 + stored]:
                        value.data = list(struct.unpack("<%d%s" % (count, code), bytes(raw[:count * width])))
                        value.payload = packed_again
                        changed[0] = True
                visit(record.children)

        visit(doc.records)
        if not changed[0]:
            return None
        return fbx_container.write_doc(doc, True), "values of the compressed %s array at %d" % (code, at), 0
    text = data.decode("latin-1")
    if fmt == "fbxa":
        m = re.search(r"Vertices:\s*\*[0-9]+\s*\{\s*a:\s*([^}]*)\}", text)
        if not m:
            return None
        numbers = list(re.finditer(r"(-?[0-9.eE+-]+)", m.group(1)))
        if not numbers:
            return None
        body = m.group(1)
        for num in sorted(rng.sample(numbers, min(4, len(numbers))), key=lambda x: x.start(), reverse=True):
            body = body[:num.start(1)] + rng.choice(NAN_TEXT) + body[num.end(1):]
        return (text[:m.start(1)] + body + text[m.end(1):]).encode("latin-1"), "Vertices values", 0
    if fmt == "dae":
        m = re.search(r"(<float_array[^>]*>)([^<]*)</float_array>", text)
        if not m:
            return None
        body = m.group(2)
        numbers = list(re.finditer(r"(\S+)", body))
        if not numbers:
            return None
        every = rng.random() < 0.3
        picks = numbers if every else rng.sample(numbers, min(4, len(numbers)))
        for num in sorted(picks, key=lambda x: x.start(), reverse=True):
            body = body[:num.start(1)] + rng.choice(NAN_TEXT) + body[num.end(1):]
        return (text[:m.start(2)] + body + text[m.end(2):]).encode("latin-1"), "float_array values (%s)" % (
            "all" if every else "some"), 0
    if fmt == "obj":
        out = replace_number_tokens(text, r"(?m)^v\s+(\S+)", rng, NAN_TEXT)
        return None if out is None else (out.encode("latin-1"), "v values", 0)
    if fmt == "dxf":
        out = replace_number_tokens(text, r"(?m)^\s*[123]0\s*\r?\n\s*(\S+)", rng, NAN_TEXT)
        return None if out is None else (out.encode("latin-1"), "coordinate groups", 0)
    if fmt == "3ds":
        at = data.find(b"\x10\x41")
        if at < 0 or at + 8 > len(data):
            return None
        count = struct.unpack_from("<H", data, at + 6)[0]
        out = bytearray(data)
        for _ in range(rng.randint(1, 4)):
            k = rng.randrange(max(1, count * 3))
            if at + 8 + k * 4 + 4 <= len(out):
                struct.pack_into("<f", out, at + 8 + k * 4, rng.choice(NAN_BITS["f"]))
        return bytes(out), "vertex list values", 0
    return None


def damage_span(fmt, data, rng):
    if fmt in ("fbxb", "fbxa"):
        try:
            doc = fbx_container.read_bytes(data)
        except fbx_container.FbxError:
            return None
        swapped = [0]

        def visit(records):
            for record in records:
                for child in record.children:
                    # A take's times: start, stop.
                    if child.name in (b"LocalTime", b"ReferenceTime") and len(child.values) == 2:
                        child.values = [child.values[1], child.values[0]]
                        swapped[0] += 1
                # An animation stack's "LocalStart" and "LocalStop" (or "ReferenceStart"/"ReferenceStop").
                props = {c.values[0].data: c for c in record.children if c.name == b"P" and c.values}
                for start, stop in ((b"LocalStart", b"LocalStop"), (b"ReferenceStart", b"ReferenceStop")):
                    if start in props and stop in props:
                        a, b = props[start].values, props[stop].values
                        a[-1], b[-1] = b[-1], a[-1]
                        swapped[0] += 1
                visit(record.children)

        visit(doc.records)
        if not swapped[0]:
            return None
        return fbx_container.write_doc(doc, doc.binary), "%d take spans reversed" % swapped[0], 0
    if fmt == "dae":
        text = data.decode("latin-1")
        clips = list(re.finditer(r'<animation_clip([^>]*?)start="([^"]*)"([^>]*?)end="([^"]*)"', text))
        if clips:
            m = rng.choice(clips)
            out = (text[:m.start(2)] + m.group(4) + text[m.end(2):m.start(4)] + m.group(2) + text[m.end(4):])
            return out.encode("latin-1"), "animation clip's start and end swapped", 0
        inputs = list(re.finditer(r'(<float_array id="[^"]*-input-array"[^>]*>)([^<]*)<', text))
        if not inputs:
            return None
        m = rng.choice(inputs)
        times = m.group(2).split()
        return (text[:m.start(2)] + " ".join(reversed(times)) + text[m.end(2):]).encode("latin-1"), \
            "key times reversed", 0
    if fmt == "3ds":
        # The keyframer's segment (0xB008: start, end frames).
        at = data.find(b"\x08\xb0")
        if at < 0 or at + 14 > len(data):
            return None
        out = bytearray(data)
        start, end = struct.unpack_from("<II", data, at + 6)
        struct.pack_into("<II", out, at + 6, end, start)
        return bytes(out), "keyframer segment %d-%d reversed" % (start, end), 0
    return None


def multiply_instances(fmt, data, rng):
    times = rng.choice([200, 2000])
    if fmt == "dae":
        text = data.decode("utf-8", "replace")
        # A whole <instance_geometry> or <instance_controller> (with its bound materials and skeletons).
        shown = list(re.finditer(r"(?s)<instance_(geometry|controller)\b[^>]*?(?:/>|>.*?</instance_\1>)", text))
        scene = re.search(r"(<visual_scene[^>]*>)", text)
        if not shown or not scene:
            return None
        element = rng.choice(shown)
        mode = rng.choice(["direct", "node"])
        side = int(math.ceil(math.sqrt(times)))
        nodes = []
        for i in range(times):
            place = "<translate>%g %g 0</translate>" % ((i % side - side / 2) * 0.05, (i // side - side / 2) * 0.05)
            body = element.group(0) if mode == "direct" else '<instance_node url="#sweeplib"/>'
            nodes.append('<node id="sweep%d" name="sweep%d">%s%s</node>' % (i, i, place, body))
        out = text[:scene.end()] + "\n".join(nodes) + text[scene.end():]
        if mode == "node":
            library = ('<library_nodes><node id="sweeplib" name="sweeplib">%s</node></library_nodes>'
                       % element.group(0))
            out = out.replace("<library_visual_scenes>", library + "<library_visual_scenes>", 1)
        return out.encode("utf-8"), "%d nodes of <instance_%s>%s" % (
            times, element.group(1), " through <instance_node>" if mode == "node" else ""), 0
    if fmt in ("fbxb", "fbxa"):
        try:
            doc = fbx_container.read_bytes(data)
        except fbx_container.FbxError:
            return None
        objects = fbx_container.find_record(doc.records, b"Objects")
        connections = fbx_container.find_record(doc.records, b"Connections")
        geometries = fbx_geometries(doc)
        if objects is None or connections is None or not geometries or not geometries[0].values:
            return None
        geometry_id = geometries[0].values[0].data
        models = {r.values[0].data: r for r in objects.children if r.name == b"Model" and r.values}
        model = None
        for c in connections.children:
            if len(c.values) >= 3 and c.values[1].data == geometry_id and c.values[2].data in models:
                model = models[c.values[2].data]
                break
        if model is None or not isinstance(geometry_id, int):
            return None
        base = max(models) + 1000000
        for i in range(times):
            copy = fbx_container.Record(model.name, [fbx_container.Value(v.code, v.data) for v in model.values],
                                        model.children, model.block, model.closed)
            copy.values[0] = fbx_container.Value("L", base + i)
            objects.children.append(copy)
            for a, b in ((geometry_id, base + i), (base + i, 0)):
                connections.children.append(fbx_container.Record(b"C", [fbx_container.Value("S", b"OO"),
                                                                        fbx_container.Value("L", a),
                                                                        fbx_container.Value("L", b)]))
        return fbx_container.write_doc(doc, doc.binary), "%d models of one geometry" % times, 0
    if fmt == "dxf":
        text = data.decode("latin-1")
        inserts = list(re.finditer(r"(?s)\n\s*0\r?\nINSERT\r?\n.*?(?=\n\s*0\r?\n)", text))
        if not inserts:
            return None
        m = rng.choice(inserts)
        return (text[:m.end()] + m.group(0) * times + text[m.end():]).encode("latin-1"), "%d INSERTs" % times, 0
    return None


def subdivide(fmt, data, rng):
    target = rng.choice([1000000, 2000000, 3000000])
    if fmt == "obj":
        points, tris = obj_mesh(data)
    elif fmt in ("fbxb", "fbxa"):
        try:
            points, tris = fbx_mesh(data)
        except fbx_container.FbxError:
            return None
    else:
        points, tris = [], []
    if not tris:
        if fmt != "dae":
            return None
        points, tris = grid_triangles(target)
        return dae_of_mesh(points, tris), "a sheet of %d triangles" % len(tris), len(tris)
    if len(tris) > 200000:
        return None
    points, tris = subdivided_triangles(points, tris, target)
    if fmt == "obj":
        return obj_of_mesh(points, tris), "subdivided to %d triangles" % len(tris), len(tris)
    out = fbx_with_mesh(data, points, tris)
    return None if out is None else (out, "first mesh subdivided to %d triangles" % len(tris), len(tris))


# ------------------------------------------------------------------ play

def png_pixels(path):
    """RGB triples of an 8-bit RGB or RGBA PNG (the player's frames), row by row; [] when unreadable."""
    try:
        data = read_bytes(path)
    except OSError:
        return []
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return []
    at, idat, width, height, channels = 8, b"", 0, 0, 0
    while at + 8 <= len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack_from(">IIBB", body)
            channels = {2: 3, 6: 4}.get(colour, 0)
            if depth != 8 or not channels:
                return []
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    try:
        raw = zlib.decompress(idat)
    except zlib.error:
        return []
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return [tuple(row[x * channels:x * channels + 3]) for row in rows for x in range(width)]


def covered(frame_folder):
    frames = sorted(f for f in os.listdir(frame_folder) if f.endswith(".png")) if os.path.isdir(frame_folder) else []
    if not frames:
        return -1
    pixels = png_pixels(os.path.join(frame_folder, frames[-1]))
    return sum(1 for p in pixels if abs(p[0] - 255) > 8 or p[1] > 8 or abs(p[2] - 255) > 8) if pixels else -1


def pack(folder, name, model, scale, as_object):
    document = DOCUMENT.format(resource=OBJECT_RESOURCE if as_object else SCENE_RESOURCE, name=name,
                               scale=repr(scale), node=OBJECT_NODE if as_object else SCENE_NODE)
    archive = os.path.join(folder, "project.zip")
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("Tessarine.script", document)
        z.writestr("models/" + name, model)
    return archive


def play(player, archive, folder, timeout):
    """(exit code, -signal, or None for a hang; seconds; peak MB as GNU time measures it; output and log)."""
    out_path = os.path.join(folder, "output.txt")
    peak_path = os.path.join(folder, "peak.txt")
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env.setdefault("LP_NUM_THREADS", "0")
    # GNU time starts the player from its own small process: a peak read by this (large) Python process through
    # wait4 would include the sweep's own memory, which a fork hands its child's high-water mark.
    command = ["/usr/bin/time", "-f", "%x %M", "-o", peak_path, player, "+nosetup", "1", "+nopassword", "+document",
               archive, "+automatedtesting", "2", os.path.join(folder, "frames"), "+width", "64", "+height", "64",
               "+logfile", os.path.join(folder, "player.log")]
    with open(out_path, "wb") as out:
        start = time.monotonic()
        proc = subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT, env=env, start_new_session=True)
        hung = False
        try:
            proc.wait(timeout)
        except subprocess.TimeoutExpired:
            hung = True
            os.killpg(proc.pid, signal.SIGTERM)
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
        seconds = time.monotonic() - start
    code, peak_kb = None, 0
    try:
        words = read_bytes(peak_path).decode("utf-8", "replace").split()
        # "Command terminated by signal N" comes first when the player died of a signal.
        if "signal" in words:
            code = -int(words[words.index("signal") + 1])
        elif len(words) >= 2:
            code = int(words[-2])
        peak_kb = int(words[-1])
    except (OSError, ValueError, IndexError):
        code = proc.returncode
    if hung:
        code = None
    output = read_bytes(out_path).decode("utf-8", "replace")
    log_path = os.path.join(folder, "player.log")
    if os.path.exists(log_path):
        output += "\n--- log ---\n" + read_bytes(log_path).decode("utf-8", "replace")
    return code, seconds, peak_kb / 1024.0, output


LOAD_LINE = re.compile(r"Resource .* load")


def records_of(output, name):
    """The log's records that name the model (its resource's load line aside), without their times."""
    return {re.sub(r"[0-9.]+ seconds", "", line.strip()) for line in output.splitlines()
            if name in line and not LOAD_LINE.search(line)}


# What the intact sources say about themselves, by (source, road): a damaged copy must say something more.
BASELINE_RECORDS = {}


def make_case(kind, fmt, data, seed):
    try:
        return damage(kind, fmt, data, random.Random(seed))
    except (fbx_container.FbxError, struct.error, ValueError, IndexError, RecursionError, OverflowError):
        return None


def make_case_apart(case, folder):
    """make_case in a process of its own: an enlarged mesh takes this process's memory past a GB while it is made,
    and what a process has held stays in its size."""
    path = os.path.join(folder, "made.bin")
    done = subprocess.run([sys.executable, os.path.abspath(__file__), "--make", case["kind"], case["format"],
                           case["source"], str(case["seed"]), path], capture_output=True, text=True)
    if done.returncode != 0 or not os.path.exists(path):
        return None
    what, triangles = done.stdout.strip().rsplit("\t", 1)
    model = read_bytes(path)
    os.unlink(path)
    return model, what, int(triangles)


# Enlarged cases take gigabytes each: two at a time.
LARGE_AT_ONCE = threading.Semaphore(2)


def run_case(args, case):
    if case["kind"] == "subdivide":
        with LARGE_AT_ONCE:
            return run_one(args, case)
    return run_one(args, case)


def run_one(args, case):
    folder = os.path.join(args.out, "cases", case["id"])
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    model = case.pop("model", None)
    if model is None:
        made = make_case_apart(case, folder)
        if made is None:
            shutil.rmtree(folder, ignore_errors=True)
            case.update(code="-", seconds=0.0, peak=0, drawn=0, what="not applicable")
            return case, []
        model, case["what"], case["triangles"] = made
    name = "model" + case["ext"]
    archive = pack(folder, name, model, case["scale"], case["object"])
    with open(os.path.join(folder, name), "wb") as f:
        f.write(model)
    code, seconds, peak, output = play(args.player, archive, folder, args.timeout)
    drawn = covered(os.path.join(folder, "frames"))
    problems = []
    if code is None:
        problems.append("hang: no end within %d s" % args.timeout)
    elif code < 0:
        problems.append("crash: signal %d" % -code)
    if peak > args.peak_mb and case["triangles"] <= LARGE_TRIANGLES:
        problems.append("peak %.0f MB" % peak)
    said = records_of(output, name)
    key = (case["source"], case["object"])
    if case["kind"] == "intact":
        BASELINE_RECORDS.setdefault(key, set()).update(said)
    elif code == 0 and drawn <= 0 and case.get("draws") and not said - BASELINE_RECORDS.get(key, set()):
        problems.append("silent loss: nothing drawn, and no record of %s beyond what the intact file gets" % name)
    case.update(code=code, seconds=round(seconds, 1), peak=round(peak), drawn=drawn)
    if problems:
        finding = os.path.join(args.out, "findings", case["id"])
        shutil.rmtree(finding, ignore_errors=True)
        # An enlarged model is made again from its seed; only smaller ones are kept.
        big = ["project.zip", name] if len(model) > 32 << 20 else []
        shutil.copytree(folder, finding, ignore=shutil.ignore_patterns("frames", *big))
        with open(os.path.join(finding, "case.json"), "w") as f:
            json.dump(dict(case, problems=problems), f, indent=1)
    shutil.rmtree(folder, ignore_errors=True)
    return case, problems


def line_of(case, problems):
    text = "%s %-9s %-44s %-3s exit=%s %.1fs %dMB drawn=%d  %s" % (
        case["id"], case["kind"], case["source"][-44:], "obj" if case["object"] else "scn", case["code"],
        case["seconds"], case["peak"], case["drawn"], case["what"])
    return text + ("  FINDING: " + "; ".join(problems) if problems else "")


def run_all(args, cases, pool):
    futures = [pool.submit(run_case, args, case) for case in cases]
    results = []
    for future in futures:
        case, problems = future.result()
        print(line_of(case, problems), flush=True)
        results.append((case, problems))
    return results


def main():
    if len(sys.argv) == 7 and sys.argv[1] == "--make":
        kind, fmt, source, seed, out = sys.argv[2:]
        made = make_case(kind, fmt, read_bytes(source), int(seed))
        if made is None:
            return 1
        with open(out, "wb") as f:
            f.write(made[0])
        print("%s\t%d" % (made[1], made[2]))
        return 0
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--player", default=os.path.join(ROOT, "build", "bin", "tessarine-player"))
    parser.add_argument("--count", type=int, default=2000, help="damaged and enlarged cases (intact ones besides)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "model-sweep"))
    parser.add_argument("--timeout", type=int, default=60)
    parser.add_argument("--peak-mb", type=float, default=1536)
    parser.add_argument("--only", choices=KINDS)
    parser.add_argument("--no-large", action="store_true", help="leave out the subdivided meshes")
    parser.add_argument("--max-source-kb", type=int, default=512, help="assimp-testmodels files up to this size")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    shutil.rmtree(os.path.join(args.out, "findings"), ignore_errors=True)

    files = sources(args.max_source_kb * 1024)
    rng = random.Random(args.seed)
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        # The sources as they are, at each scale: which draw, and at which scale.
        intact = []
        for i, path in enumerate(files):
            data = read_bytes(path)
            roads = [False, True] if fixture_format(path, data) in ("fbxb", "fbxa", "obj") else [False]
            for as_object in roads:
                for scale in SCALES:
                    intact.append({"id": "i%03d-%s%g" % (i, "obj" if as_object else "", scale), "kind": "intact",
                                   "source": path, "ext": os.path.splitext(path)[1].lower(), "scale": scale,
                                   "object": as_object, "model": data, "triangles": 0, "what": "as it is",
                                   "draws": False})
        # The scale at which each source shows best on each road (its frame about a fifth covered).
        best = {}
        for case, problems in run_all(args, intact, pool):
            results.append((case, problems))
            drawn, key = case["drawn"], (case["source"], case["object"])
            if drawn > 0 and (key not in best or abs(drawn - 500) < abs(best[key][1] - 500)):
                best[key] = (case["scale"], drawn)

        kinds = [args.only] if args.only else [k for k in KINDS if not (args.no_large and k == "subdivide")]
        cases = []
        index = 0
        while len(cases) < args.count and index < args.count * 20:
            kind = kinds[index % len(kinds)]
            index += 1
            # Enlarged meshes cost a minute each: about one case in 60.
            if kind == "subdivide" and not args.only and rng.random() > 0.12:
                kind = rng.choice([k for k in kinds if k != "subdivide"])
            path = rng.choice(files)
            data = read_bytes(path)
            fmt = fixture_format(path, data)
            seed = rng.randrange(1 << 30)
            # Enlarged copies are made when they play (they take seconds and hundreds of MB each); the others
            # are made here once to see whether the kind applies to the source.
            if kind == "subdivide":
                if fmt not in ("fbxb", "fbxa", "obj", "dae"):
                    continue
                what = "subdivided"
            else:
                made = make_case(kind, fmt, data, seed)
                if made is None:
                    continue
                what = made[1]
            as_object = fmt in ("fbxb", "fbxa", "obj") and len(cases) % 2 == 1
            road = best.get((path, as_object))
            scale = 1.0 if kind == "subdivide" and fmt == "dae" else (road[0] if road else 1.0)
            cases.append({"id": "%04d-%s" % (len(cases), kind), "kind": kind, "source": path, "format": fmt,
                          "ext": os.path.splitext(path)[1].lower(), "scale": scale, "object": as_object,
                          "seed": seed, "triangles": 0, "what": what, "draws": road is not None})
        results += run_all(args, cases, pool)

    counts = {}
    for case, problems in results:
        for problem in problems:
            key = problem.split(":")[0].split(" ")[0]
            counts[key] = counts.get(key, 0) + 1
    findings = sum(1 for _, p in results if p)
    slowest = max(results, key=lambda r: r[0]["seconds"])[0]
    largest = max(results, key=lambda r: r[0]["peak"])[0]
    summary = ["%d cases played (%d intact, %d damaged or enlarged), %d findings %s" % (
        len(results), len(intact), len(cases), findings, json.dumps(counts, sort_keys=True)),
        "slowest: %s %.1fs; largest peak: %s %d MB" % (slowest["id"], slowest["seconds"], largest["id"],
                                                      largest["peak"])]
    print("\n".join(summary))
    with open(os.path.join(args.out, "report.txt"), "w") as report:
        report.write("\n".join([line_of(c, p) for c, p in results] + summary) + "\n")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
