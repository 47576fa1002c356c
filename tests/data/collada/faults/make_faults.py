#!/usr/bin/env python3
# Writes the hand-made COLLADA documents of this folder, one fault of the reader each (run from anywhere):
#   python3 tests/data/collada/faults/make_faults.py
# Every document holds unit cubes (edge 1, centred on their node's origin) in a Y-up scene in metres.
import os

HERE = os.path.dirname(os.path.abspath(__file__))

CORNERS = [(x, y, z) for x in (-0.5, 0.5) for y in (-0.5, 0.5) for z in (-0.5, 0.5)]
NORMALS = [(-1, 0, 0), (1, 0, 0), (0, -1, 0), (0, 1, 0), (0, 0, -1), (0, 0, 1)]
# Each face as two triangles of corner indices, with the face's normal index.
FACES = [((0, 1, 3), (0, 3, 2), 0), ((4, 6, 7), (4, 7, 5), 1), ((0, 4, 5), (0, 5, 1), 2),
         ((2, 3, 7), (2, 7, 6), 3), ((0, 2, 6), (0, 6, 4), 4), ((1, 5, 7), (1, 7, 3), 5)]


def numbers(values):
    return " ".join(str(v) for v in values)


def flat(points):
    return [c for p in points for c in p]


def triangles_p(extra=()):
    p = []
    for a, b, n in FACES:
        for tri in (a, b):
            for corner in tri:
                p += [corner, n]
    for tri in extra:
        for corner, n in tri:
            p += [corner, n]
    return numbers(p)


def source(sid, values, params, stride=None, array=None, offset=0, count=None):
    stride = stride or len(params)
    count = count if count is not None else len(values) // stride
    array_text = "" if array else f'<float_array id="{sid}-array" count="{len(values)}">{numbers(values)}</float_array>'
    ref = array or f"{sid}-array"
    param_text = "".join(f'<param name="{p}" type="float"/>' if p else '<param type="float"/>' for p in params)
    off = f' offset="{offset}"' if offset else ""
    return (f'<source id="{sid}">{array_text}<technique_common><accessor source="#{ref}" count="{count}" '
            f'stride="{stride}"{off}>{param_text}</accessor></technique_common></source>')


def cube_mesh(gid, positions=None, normals=None, extra_sources="", extra_inputs="", extra_triangles=(),
              triangle_count=None):
    positions = positions or source(f"{gid}-pos", flat(CORNERS), ["X", "Y", "Z"])
    normals = normals or source(f"{gid}-nrm", flat(NORMALS), ["X", "Y", "Z"])
    count = triangle_count or 12 + len(extra_triangles)
    return (f'<geometry id="{gid}" name="{gid}"><mesh>{positions}{normals}{extra_sources}'
            f'<vertices id="{gid}-v"><input semantic="POSITION" source="#{gid}-pos"/></vertices>'
            f'<triangles count="{count}" material="m"><input semantic="VERTEX" source="#{gid}-v" offset="0"/>'
            f'<input semantic="NORMAL" source="#{gid}-nrm" offset="1"/>{extra_inputs}'
            f'<p>{triangles_p(extra_triangles)}</p></triangles></mesh></geometry>')


def document(body, scene="scene"):
    return ('<?xml version="1.0" encoding="utf-8"?>\n'
            '<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">\n'
            '<asset><unit name="meter" meter="1"/><up_axis>Y_UP</up_axis></asset>\n'
            + body + f'\n<scene><instance_visual_scene url="#{scene}"/></scene>\n</COLLADA>\n')


def node(nid, transforms, geometry, material=None):
    bind = ""
    if material:
        bind = (f'<bind_material><technique_common><instance_material symbol="m" target="#{material}"/>'
                '</technique_common></bind_material>')
    return f'<node id="{nid}" name="{nid}">{transforms}<instance_geometry url="#{geometry}">{bind}</instance_geometry></node>'


def scene(nodes, sid="scene"):
    return f'<library_visual_scenes><visual_scene id="{sid}">{nodes}</visual_scene></library_visual_scenes>'


def geometries(*meshes):
    return "<library_geometries>" + "".join(meshes) + "</library_geometries>"


FILES = {}

# Every library kind twice: the cube, its red material and effect, the node that instances it and the visual scene
# the <scene> names all stand in the second library of their kind.
FILES["two_libraries.dae"] = document(
    '<library_effects><effect id="grey-fx"><profile_COMMON><technique sid="t"><lambert><diffuse>'
    '<color>0.5 0.5 0.5 1</color></diffuse></lambert></technique></profile_COMMON></effect></library_effects>'
    '<library_effects><effect id="red-fx"><profile_COMMON><technique sid="t"><lambert><diffuse>'
    '<color>0.9 0.1 0.1 1</color></diffuse></lambert></technique></profile_COMMON></effect></library_effects>'
    '<library_materials><material id="grey"><instance_effect url="#grey-fx"/></material></library_materials>'
    '<library_materials><material id="red"><instance_effect url="#red-fx"/></material></library_materials>'
    + geometries(cube_mesh("Unused")) + geometries(cube_mesh("Cube"))
    + '<library_nodes><node id="unused-node"/></library_nodes>'
    + '<library_nodes>' + node("Placed", '<translate>0 1 0</translate>', "Cube", "red") + '</library_nodes>'
    + scene('<node id="other"/>', "first")
    + scene('<node id="Root"><instance_node url="#Placed"/></node>'))

# Transform elements in the order written: a turn before a move, and two turns (X then Y) before a move.
FILES["transform_order.dae"] = document(
    geometries(cube_mesh("Cube"))
    + scene(node("Up", '<rotate>0 0 1 90</rotate><translate>2 0 0</translate>', "Cube")
            + node("Right", '<rotate>1 0 0 90</rotate><rotate>0 1 0 90</rotate><translate>0 0 2</translate>',
                   "Cube")))

# A point and a normal that are no numbers, used by a thirteenth triangle, and texture coordinates with INF and
# -INF (their index is the normal's, the last one the NaN normal's).
FILES["non_finite.dae"] = document(
    geometries(cube_mesh(
        "Cube", positions=source("Cube-pos", flat(CORNERS) + ["NaN", "0", "0"], ["X", "Y", "Z"]),
        normals=source("Cube-nrm", flat(NORMALS) + ["NaN", "0", "0"], ["X", "Y", "Z"]),
        extra_sources=source("Cube-uv", ["0", "0"] * 3 + ["INF", "-INF"] * 4, ["S", "T"]),
        extra_inputs='<input semantic="TEXCOORD" source="#Cube-uv" offset="1" set="0"/>',
        extra_triangles=[((0, 6), (1, 6), (8, 6))]))
    + scene(node("Cube", "", "Cube")))

# Texture coordinates in a set of number 100.
FILES["input_set.dae"] = document(
    geometries(cube_mesh(
        "Cube", extra_sources=source("Cube-uv", [0, 0, 1, 1, 0, 1, 1, 0, 0.5, 0.5, 0.2, 0.8], ["S", "T"]),
        extra_inputs='<input semantic="TEXCOORD" source="#Cube-uv" offset="1" set="100"/>'))
    + scene(node("Cube", "", "Cube")))

# Positions and normals read by two accessors from one array, which only the positions' source holds.
FILES["shared_array.dae"] = document(
    geometries(cube_mesh(
        "Cube",
        positions=source("Cube-pos", flat(CORNERS) + flat(NORMALS), ["X", "Y", "Z"], count=8)
        .replace('id="Cube-pos-array" count="24"', 'id="Cube-pos-array" count="42"'),
        normals=source("Cube-nrm", [], ["X", "Y", "Z"], array="Cube-pos-array", offset=24, count=6)))
    + scene(node("Cube", "", "Cube")))

# Positions of stride 7 whose X, Y and Z params sit among params without a name.
FILES["unnamed_params.dae"] = document(
    geometries(cube_mesh(
        "Cube", positions=source("Cube-pos", [v for p in CORNERS for v in (9, p[0], 9, p[1], p[2], 9, 9)],
                                 [None, "X", None, "Y", "Z", None, None])))
    + scene(node("Cube", "", "Cube")))

# A node placed by <lookat> (eye 2, 1, 0 looking down -Z), and one by <lookat> then a move along its own Z.
FILES["lookat.dae"] = document(
    geometries(cube_mesh("Cube"))
    + scene(node("Eye", '<lookat>2 1 0  2 1 -5  0 1 0</lookat>', "Cube")
            + node("Aimed", '<lookat>-2 0 0  -2 0 5  0 1 0</lookat><translate>0 -1 1</translate>', "Cube")))

# Blender-style <matrix sid="transform"> nodes: one of translation, rotation and scaling (nothing to say), one
# sheared (said once).
FILES["matrix_nodes.dae"] = document(
    geometries(cube_mesh("Cube"))
    + scene(node("Placed", '<matrix sid="transform">0 -1 0 -2  1 0 0 1  0 0 1 0  0 0 0 1</matrix>', "Cube")
            + node("Sheared", '<matrix sid="transform">1 0.5 0 2  0 1 0 -1  0 0 1 0  0 0 0 1</matrix>', "Cube")))

for name, text in FILES.items():
    with open(os.path.join(HERE, name), "w") as out:
        out.write(text)
