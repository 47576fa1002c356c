# pycollada 0.7 (Debian's python3-collada) as a black-box COLLADA writer.
#   /usr/bin/python3 tests/data/collada/make_pycollada.py tests/data/collada
# (make_fixtures.sh runs it). Writes:
#   pycollada_prims.dae   geometry "Prims": a <polylist> (a quad and a triangle) with
#                         normals and two TEXCOORD inputs of sets 0 and 1, a <polygons>
#                         (two quads) and a <lines> (two segments), the material "Blue"
#                         bound by symbol; a node "Shape" with translate, rotate, scale
#   pycollada_skin_anim.dae  a quad "Flag" skinned by two joints named through a
#                         <Name_array> ("Root", "Tip", nodes of type JOINT), four vertex
#                         weight rows; animations of Root's translate.X (LINEAR, 3 keys),
#                         Tip's rotateZ.ANGLE (BEZIER with IN_/OUT_TANGENT) and a STEP
#                         visibility-free scale.Y; two <animation_clip>s "Walk" (0-1 s,
#                         the translate and rotate animations) and "Hop" (1-2 s, the scale)
#   pycollada_extras.dae  a visual scene with MAX3D frame_rate, FCOLLADA start/end time
#                         and a MAYA display layer extra; nodes with FCOLLADA visibility,
#                         XSI SI_Visibility and FBX target extras; a node holding two
#                         <instance_geometry>; an <instance_node> of a library node
# Each file is loaded back by pycollada and checked against the COLLADA 1.4.1 schema by
# make_fixtures.sh.
import os
import sys

import collada
import numpy
from collada import geometry, material, scene, source
from lxml import etree

NS = "http://www.collada.org/2005/11/COLLADASchema"
out_dir = sys.argv[1]


def q(tag):
    return "{%s}%s" % (NS, tag)


def fixed_asset(mesh):
    # fixed dates so that remade files differ only where the content does
    mesh.assetInfo.created = mesh.assetInfo.modified = __import__("datetime").datetime(2026, 1, 1)


def blue_material(mesh):
    effect = material.Effect("Blue-effect", [], "phong", diffuse=(0.1, 0.2, 0.9, 1.0), specular=(1, 1, 1, 1),
                             shininess=20.0)
    mat = material.Material("Blue-material", "Blue", effect)
    mesh.effects.append(effect)
    mesh.materials.append(mat)
    return mat


def write(mesh, name, extra=None):
    path = os.path.join(out_dir, name)
    mesh.write(path)
    if extra is not None:
        tree = etree.parse(path)
        extra(tree.getroot())
        etree.indent(tree, space="  ")
        tree.write(path, xml_declaration=True, encoding="utf-8", pretty_print=True)
    collada.Collada(path)  # pycollada reads its own file back


def sub(parent, tag, text=None, **attrs):
    e = etree.SubElement(parent, q(tag), {k.rstrip("_"): str(v) for k, v in attrs.items()})
    if text is not None:
        e.text = text
    return e


def before_scene(root, element):
    root.insert(list(root).index(root.find(q("scene"))), element)


def float_source(parent, sid, values, stride=1, params=("X",), ptype="float"):
    s = sub(parent, "source", id=sid)
    sub(s, "float_array", " ".join(repr(float(v)) for v in values), id=sid + "-array", count=len(values))
    acc = sub(sub(s, "technique_common"), "accessor", source="#" + sid + "-array", count=len(values) // stride,
              stride=stride)
    for p in params:
        sub(acc, "param", name=p, type=ptype)
    return s


def name_source(parent, sid, names, param="INTERPOLATION"):
    s = sub(parent, "source", id=sid)
    sub(s, "Name_array", " ".join(names), id=sid + "-array", count=len(names))
    acc = sub(sub(s, "technique_common"), "accessor", source="#" + sid + "-array", count=len(names), stride=1)
    sub(acc, "param", name=param, type="name")
    return s


# ---- primitives -------------------------------------------------------------
mesh = collada.Collada()
fixed_asset(mesh)
mat = blue_material(mesh)
pos = source.FloatSource("Prims-positions", numpy.array([0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0],
                                                        dtype=float), ("X", "Y", "Z"))
nor = source.FloatSource("Prims-normals", numpy.array([0, 0, 1, 0, 0, -1], dtype=float), ("X", "Y", "Z"))
uv0 = source.FloatSource("Prims-uv0", numpy.array([0, 0, 1, 0, 1, 1, 0, 1], dtype=float), ("S", "T"))
uv1 = source.FloatSource("Prims-uv1", numpy.array([0.5, 0.5, 0.25, 0.75], dtype=float), ("S", "T"))
geom = geometry.Geometry(mesh, "Prims-mesh", "Prims", [pos, nor, uv0, uv1])
inputs = source.InputList()
inputs.addInput(0, "VERTEX", "#Prims-positions")
inputs.addInput(1, "NORMAL", "#Prims-normals")
inputs.addInput(2, "TEXCOORD", "#Prims-uv0", set="0")
inputs.addInput(3, "TEXCOORD", "#Prims-uv1", set="1")
# a quad 0 1 2 3 and a triangle 1 4 5; rows: vertex, normal, uv0, uv1
quad_tri = [0, 0, 0, 0, 1, 0, 1, 1, 2, 0, 2, 0, 3, 0, 3, 1, 1, 1, 0, 0, 4, 1, 1, 1, 5, 1, 2, 0]
geom.primitives.append(geom.createPolylist(numpy.array(quad_tri), numpy.array([4, 3]), inputs, "blue"))
pinputs = source.InputList()
pinputs.addInput(0, "VERTEX", "#Prims-positions")
pinputs.addInput(1, "NORMAL", "#Prims-normals")
geom.primitives.append(geom.createPolygons([numpy.array([0, 0, 1, 0, 2, 0, 3, 0]),
                                            numpy.array([1, 1, 4, 1, 5, 1, 2, 1])], pinputs, "blue"))
linputs = source.InputList()
linputs.addInput(0, "VERTEX", "#Prims-positions")
geom.primitives.append(geom.createLineSet(numpy.array([0, 2, 3, 5]), linputs, "blue"))
mesh.geometries.append(geom)
node = scene.Node("Shape", children=[scene.GeometryNode(geom, [scene.MaterialNode("blue", mat, inputs=[])])],
                  transforms=[scene.TranslateTransform(1.0, 2.0, 3.0), scene.RotateTransform(0.0, 0.0, 1.0, 45.0),
                              scene.ScaleTransform(2.0, 2.0, 2.0)])
mesh.scenes.append(scene.Scene("Scene", [node]))
mesh.scene = mesh.scenes[0]
write(mesh, "pycollada_prims.dae")

# ---- skin, animations, clips ------------------------------------------------
mesh = collada.Collada()
fixed_asset(mesh)
mat = blue_material(mesh)
pos = source.FloatSource("Flag-positions", numpy.array([0, 0, 0, 1, 0, 0, 1, 0, 2, 0, 0, 2], dtype=float),
                         ("X", "Y", "Z"))
geom = geometry.Geometry(mesh, "Flag-mesh", "Flag", [pos])
inputs = source.InputList()
inputs.addInput(0, "VERTEX", "#Flag-positions")
geom.primitives.append(geom.createPolylist(numpy.array([0, 1, 2, 3]), numpy.array([4]), inputs, "blue"))
mesh.geometries.append(geom)
root_node = scene.Node("Root", transforms=[scene.TranslateTransform(0.0, 0.0, 0.0)])
tip_node = scene.Node("Tip", transforms=[scene.TranslateTransform(0.0, 0.0, 1.0),
                                         scene.RotateTransform(0.0, 0.0, 1.0, 0.0),
                                         scene.ScaleTransform(1.0, 1.0, 1.0)])
root_node.children.append(tip_node)
flag_node = scene.Node("FlagNode", children=[scene.GeometryNode(geom, [scene.MaterialNode("blue", mat, inputs=[])])])
mesh.scenes.append(scene.Scene("Scene", [root_node, flag_node]))
mesh.scene = mesh.scenes[0]


def add_skin_and_animation(root):
    vs = root.find(".//" + q("visual_scene"))
    for n in vs.iter(q("node")):
        if n.get("id") in ("Root", "Tip"):
            n.set("sid", n.get("id"))
            n.set("type", "JOINT")
            for i, t in enumerate(n.findall(q("translate")) + n.findall(q("rotate")) + n.findall(q("scale"))):
                t.set("sid", {"translate": "translate", "rotate": "rotateZ", "scale": "scale"}[etree.QName(t).localname])
        if n.get("id") == "FlagNode":
            inst = n.find(q("instance_geometry"))
            ctrl = etree.Element(q("instance_controller"), url="#Flag-skin")
            sub(ctrl, "skeleton", "#Root")
            ctrl.append(inst.find(q("bind_material")))
            n.replace(inst, ctrl)
    lib = etree.Element(q("library_controllers"))
    skin = sub(sub(lib, "controller", id="Flag-skin", name="FlagSkin"), "skin", source="#Flag-mesh")
    sub(skin, "bind_shape_matrix", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1")
    name_source(skin, "Flag-skin-joints", ["Root", "Tip"], param="JOINT")
    float_source(skin, "Flag-skin-bind", [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                                          1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -1, 0, 0, 0, 1],
                 stride=16, params=("TRANSFORM",), ptype="float4x4")
    float_source(skin, "Flag-skin-weights", [1.0, 0.75, 0.25, 1.0], params=("WEIGHT",))
    joints = sub(skin, "joints")
    sub(joints, "input", semantic="JOINT", source="#Flag-skin-joints")
    sub(joints, "input", semantic="INV_BIND_MATRIX", source="#Flag-skin-bind")
    vw = sub(skin, "vertex_weights", count=4)
    sub(vw, "input", semantic="JOINT", source="#Flag-skin-joints", offset=0)
    sub(vw, "input", semantic="WEIGHT", source="#Flag-skin-weights", offset=1)
    sub(vw, "vcount", "1 1 2 1")
    sub(vw, "v", "0 0 0 0 0 1 1 2 1 3")
    before_scene(root, lib)

    anims = etree.Element(q("library_animations"))

    def animation(aid, target, times, values, interp, tangents=None):
        a = sub(anims, "animation", id=aid)
        float_source(a, aid + "-input", times, params=("TIME",))
        float_source(a, aid + "-output", values)
        name_source(a, aid + "-interpolation", interp)
        if tangents:
            float_source(a, aid + "-intan", tangents[0], stride=2, params=("X", "Y"))
            float_source(a, aid + "-outtan", tangents[1], stride=2, params=("X", "Y"))
        smp = sub(a, "sampler", id=aid + "-sampler")
        sub(smp, "input", semantic="INPUT", source="#" + aid + "-input")
        sub(smp, "input", semantic="OUTPUT", source="#" + aid + "-output")
        sub(smp, "input", semantic="INTERPOLATION", source="#" + aid + "-interpolation")
        if tangents:
            sub(smp, "input", semantic="IN_TANGENT", source="#" + aid + "-intan")
            sub(smp, "input", semantic="OUT_TANGENT", source="#" + aid + "-outtan")
        sub(a, "channel", source="#" + aid + "-sampler", target=target)

    animation("Root-translate-X", "Root/translate.X", [0.0, 0.5, 1.0], [0.0, 2.0, 3.0], ["LINEAR"] * 3)
    animation("Tip-rotateZ", "Tip/rotateZ.ANGLE", [0.0, 1.0], [0.0, 90.0], ["BEZIER", "BEZIER"],
              ([-0.333, 0.0, 0.667, 90.0], [0.333, 0.0, 1.333, 90.0]))
    animation("Tip-scale-Y", "Tip/scale.Y", [1.0, 1.5, 2.0], [1.0, 2.0, 1.0], ["STEP"] * 3)
    before_scene(root, anims)

    clips = etree.Element(q("library_animation_clips"))
    walk = sub(clips, "animation_clip", id="Walk", name="Walk", start="0", end="1")
    sub(walk, "instance_animation", url="#Root-translate-X")
    sub(walk, "instance_animation", url="#Tip-rotateZ")
    hop = sub(clips, "animation_clip", id="Hop", name="Hop", start="1", end="2")
    sub(hop, "instance_animation", url="#Tip-scale-Y")
    before_scene(root, clips)


write(mesh, "pycollada_skin_anim.dae", add_skin_and_animation)

# ---- extras -----------------------------------------------------------------
mesh = collada.Collada()
fixed_asset(mesh)
mat = blue_material(mesh)
pos = source.FloatSource("Tri-positions", numpy.array([0, 0, 0, 1, 0, 0, 0, 1, 0], dtype=float), ("X", "Y", "Z"))
tri = geometry.Geometry(mesh, "Tri-mesh", "Tri", [pos])
inputs = source.InputList()
inputs.addInput(0, "VERTEX", "#Tri-positions")
tri.primitives.append(tri.createTriangleSet(numpy.array([0, 1, 2]), inputs, "blue"))
mesh.geometries.append(tri)
pos2 = source.FloatSource("Tri2-positions", numpy.array([0, 0, 1, 1, 0, 1, 0, 1, 1], dtype=float), ("X", "Y", "Z"))
tri2 = geometry.Geometry(mesh, "Tri2-mesh", "Tri2", [pos2])
inputs2 = source.InputList()
inputs2.addInput(0, "VERTEX", "#Tri2-positions")
tri2.primitives.append(tri2.createTriangleSet(numpy.array([0, 1, 2]), inputs2, "blue"))
mesh.geometries.append(tri2)
two = scene.Node("Two", children=[scene.GeometryNode(tri, [scene.MaterialNode("blue", mat, inputs=[])]),
                                  scene.GeometryNode(tri2, [scene.MaterialNode("blue", mat, inputs=[])])])
hidden = scene.Node("Hidden", transforms=[scene.TranslateTransform(0.0, 1.0, 0.0)])
ghost = scene.Node("Ghost")
aim = scene.Node("Aim")
mesh.scenes.append(scene.Scene("Scene", [two, hidden, ghost, aim]))
mesh.scene = mesh.scenes[0]


def add_extras(root):
    lib = etree.Element(q("library_nodes"))
    part = sub(lib, "node", id="Part", name="Part")
    sub(part, "translate", "0 0 5", sid="translate")
    inst = sub(part, "instance_geometry", url="#Tri-mesh")
    bm = sub(sub(inst, "bind_material"), "technique_common")
    sub(bm, "instance_material", symbol="blue", target="#Blue-material")
    before_scene(root, lib)
    vs = root.find(".//" + q("visual_scene"))
    nodes = {n.get("id"): n for n in vs.iter(q("node"))}
    user = sub(vs, "node", id="User", name="User")
    sub(user, "instance_node", url="#Part")
    sub(sub(sub(nodes["Hidden"], "extra"), "technique", profile="FCOLLADA"), "visibility", "0")
    si = sub(sub(sub(nodes["Ghost"], "extra"), "technique", profile="XSI"), "SI_Visibility")
    sub(si, "xsi_param", "FALSE", sid="visibility")
    sub(sub(sub(nodes["Aim"], "extra"), "technique", profile="FBX"), "target", "#Two")
    extra = sub(vs, "extra")
    sub(sub(extra, "technique", profile="MAX3D"), "frame_rate", "25")
    fc = sub(extra, "technique", profile="FCOLLADA")
    sub(fc, "start_time", "0.5")
    sub(fc, "end_time", "4")
    sub(sub(extra, "technique", profile="MAYA"), "layer", "Two Hidden", name="Front")


write(mesh, "pycollada_extras.dae", add_extras)
