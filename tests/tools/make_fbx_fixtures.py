#!/usr/bin/env python3
"""Writes the FBX bridge fixtures of tests/data/fbx/ with Debian's Blender 3.4.

    python3 tests/tools/make_fbx_fixtures.py [OUT_FOLDER]

Run with the system Python: the script starts Blender headless on itself
(`blender -b --factory-startup --python make_fbx_fixtures.py -- OUT`), which
builds the scenes and exports them, then writes the `assimp export` dumps
(.assxml) of the files that the record tests compare against. Blender is a
black box here: only its exporters' options are used. tests/data/fbx/
README.md lists each file and the values the tests expect of it.

The files carry the time they were made (FBX creation stamps), so a remade
fixture differs in a few bytes only.
"""

import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.join(HERE, "..", "data", "fbx")

# Files that get an `assimp export` dump beside them.
ASSXML = [
    "skinned_box_74.fbx",
    "two_takes_74.fbx",
    "clusters_21_74.fbx",
    "metal_twice_74.fbx",
    "alpha_128_74.fbx",
    "static_model_74.fbx",
]


def run_outside(out):
    """Starts Blender on this script, then dumps the exported files with assimp."""
    os.makedirs(out, exist_ok=True)
    subprocess.run(["blender", "-b", "--factory-startup", "--python", os.path.abspath(__file__),
                    "--", os.path.abspath(out)], check=True)
    for name in ASSXML:
        path = os.path.join(out, name)
        if not os.path.exists(path):
            continue
        dump = name[:-4] + ".assxml"
        subprocess.run(["assimp", "export", name, dump], check=True, cwd=out, stdout=subprocess.DEVNULL)
        strip_assxml_stamp(os.path.join(out, dump), name)


def strip_assxml_stamp(path, source):
    """assimp writes the time and the path of the dump into its head comment: replace the comment by a fixed
    one, so that remade dumps compare equal."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    start = text.find("<!--")
    end = text.find("-->", start)
    if start >= 0 and end > start:
        text = text[:start] + "<!-- assimp 5.2 dump of %s (`assimp export %s %s`) " % (
            source, source, source[:-4] + ".assxml") + text[end:]
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__" and "bpy" not in sys.modules:
    try:
        import bpy  # noqa: F401  (inside Blender: fall through to the scene code)
    except ImportError:
        run_outside(sys.argv[1] if len(sys.argv) > 1 else DEFAULT_OUT)
        sys.exit(0)

import bpy  # noqa: E402

OUT = sys.argv[sys.argv.index("--") + 1] if "--" in sys.argv else DEFAULT_OUT

FPS = 30
TEXTURE = "box_texture.png"


def reset_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene.render.fps_base = 1.0
    scene.frame_start = 0
    scene.frame_end = 30
    return scene


def link(obj):
    bpy.context.scene.collection.objects.link(obj)
    return obj


def write_texture(path):
    """A 4x4 checker of orange and blue, so a rendered box shows its texture."""
    image = bpy.data.images.new("BoxTexture", 4, 4, alpha=False)
    pixels = []
    for y in range(4):
        for x in range(4):
            pixels += [1.0, 0.5, 0.0, 1.0] if (x + y) % 2 == 0 else [0.0, 0.25, 1.0, 1.0]
    image.pixels = pixels
    image.filepath_raw = path
    image.file_format = "PNG"
    image.save()
    return image


def make_material(name, colour, image=None, alpha=1.0):
    material = bpy.data.materials.new(name)
    material.use_nodes = True
    bsdf = material.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = colour
    bsdf.inputs["Alpha"].default_value = alpha
    material.diffuse_color = colour
    if image is not None:
        texture = material.node_tree.nodes.new("ShaderNodeTexImage")
        texture.image = image
        material.node_tree.links.new(texture.outputs["Color"], bsdf.inputs["Base Color"])
    if alpha < 1.0:
        material.blend_method = "BLEND"
    return material


def box_mesh(name, rings=3, half=0.5, height=2.0, uv_name="UVMap"):
    """A column of `rings` square rings (z from 0 to `height`), capped: 4 * rings points,
    4 * (rings - 1) side quads + 2 caps, one UV square per face."""
    points = []
    for r in range(rings):
        z = height * r / (rings - 1)
        points += [(-half, -half, z), (half, -half, z), (half, half, z), (-half, half, z)]
    faces = [(3, 2, 1, 0)]
    for r in range(rings - 1):
        a, b = 4 * r, 4 * (r + 1)
        for i in range(4):
            j = (i + 1) % 4
            faces.append((a + i, a + j, b + j, b + i))
    top = 4 * (rings - 1)
    faces.append((top, top + 1, top + 2, top + 3))
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata(points, [], faces)
    if uv_name is not None:
        layer = mesh.uv_layers.new(name=uv_name)
        square = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
        for polygon in mesh.polygons:
            for k, loop in enumerate(polygon.loop_indices):
                layer.data[loop].uv = square[k % 4]
    mesh.update()
    return mesh


def make_rig(name, bone_count, length=1.0):
    """An armature of `bone_count` bones chained along +Z, named Bone00, Bone01, ... or
    "Lower"/"Upper" for two."""
    armature = bpy.data.armatures.new(name)
    rig = link(bpy.data.objects.new(name, armature))
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode="EDIT")
    names = ["Lower", "Upper"] if bone_count == 2 else ["Bone%02d" % i for i in range(bone_count)]
    parent = None
    for i, bone_name in enumerate(names):
        bone = armature.edit_bones.new(bone_name)
        bone.head = (0.0, 0.0, i * length)
        bone.tail = (0.0, 0.0, (i + 1) * length)
        if parent is not None:
            bone.parent = parent
            bone.use_connect = True
        parent = bone
    bpy.ops.object.mode_set(mode="OBJECT")
    for pose_bone in rig.pose.bones:
        pose_bone.rotation_mode = "XYZ"
    return rig, names


def skin(obj, rig, weights):
    """`weights`: {bone name: [(point index, weight), ...]}; an armature modifier on the rig."""
    for bone_name, entries in weights.items():
        group = obj.vertex_groups.new(name=bone_name)
        for index, weight in entries:
            group.add([index], weight, "REPLACE")
    obj.parent = rig
    modifier = obj.modifiers.new("Armature", "ARMATURE")
    modifier.object = rig


def linear_keys(owner):
    action = owner.animation_data.action if owner.animation_data else None
    if action is None:
        return
    for curve in action.fcurves:
        for point in curve.keyframe_points:
            point.interpolation = "LINEAR"


def key_rig(rig, bone_name, frames_angles, moves):
    """Keys `bone_name`'s X rotation (degrees) and the rig's X location at the given frames."""
    bone = rig.pose.bones[bone_name]
    for frame, angle in frames_angles:
        bone.rotation_euler = (math.radians(angle), 0.0, 0.0)
        bone.keyframe_insert("rotation_euler", frame=frame)
    for frame, x in moves:
        rig.location = (x, 0.0, 0.0)
        rig.keyframe_insert("location", frame=frame)
    linear_keys(rig)


def export_fbx(name, **options):
    """Exports at frame 0, so that the nodes' rest transforms are those of the first frame."""
    bpy.context.scene.frame_set(bpy.context.scene.frame_start)
    settings = dict(use_selection=False, object_types={"ARMATURE", "MESH", "EMPTY"}, add_leaf_bones=False,
                    use_armature_deform_only=True, bake_anim=True, bake_anim_use_all_bones=True,
                    bake_anim_use_nla_strips=False, bake_anim_use_all_actions=False,
                    bake_anim_force_startend_keying=True, bake_anim_simplify_factor=0.0,
                    path_mode="RELATIVE", embed_textures=False)
    settings.update(options)
    bpy.ops.export_scene.fbx(filepath=os.path.join(OUT, name), **settings)


def export_obj(name, frame, up="Y", forward="NEGATIVE_Z", materials=True, groups=False):
    bpy.context.scene.frame_set(frame)
    bpy.ops.wm.obj_export(filepath=os.path.join(OUT, name), export_selected_objects=False, apply_modifiers=True,
                          export_eval_mode="DAG_EVAL_VIEWPORT", export_uv=True, export_normals=True,
                          export_materials=materials, path_mode="RELATIVE", export_triangulated_mesh=False,
                          export_object_groups=groups, forward_axis=forward, up_axis=up, global_scale=1.0)


BOX_WEIGHTS = {
    "Lower": [(i, 1.0) for i in range(0, 4)] + [(i, 0.5) for i in range(4, 8)],
    "Upper": [(i, 0.5) for i in range(4, 8)] + [(i, 1.0) for i in range(8, 12)],
}


def build_box(image):
    """The skinned, textured, keyed box: 12 points in three rings (z 0, 1, 2), 10 quads; the lower ring on
    "Lower", the middle ring half on each bone, the top ring on "Upper"; "Upper" turns 0 -> 90 degrees about X
    and the rig slides 0 -> 1 along X over frames 0-30 (linear keys)."""
    rig, _ = make_rig("Rig", 2)
    box = link(bpy.data.objects.new("Box", box_mesh("Box")))
    box.data.materials.append(make_material("BoxSkin", (0.8, 0.5, 0.2, 1.0), image))
    skin(box, rig, BOX_WEIGHTS)
    key_rig(rig, "Upper", [(0, 0.0), (30, 90.0)], [(0, 0.0), (30, 1.0)])
    return rig, box


def make_box_files():
    reset_scene()
    build_box(box_image())
    export_fbx("skinned_box_74.fbx")
    # Blender writes the texture's absolute name beside the relative one: make it the same on every machine
    # (a folder that exists nowhere), so readers must find the image through "RelativeFilename".
    absolute = os.path.join(os.path.abspath(OUT), TEXTURE).encode()
    renamed = []

    def rename_texture(record):
        if record.name in (b"FileName", b"Filename") and record.values and record.values[0].data == absolute:
            record.values[0].data = b"/fixtures/fbx/" + TEXTURE.encode()
            renamed.append(record)

    edit_fbx("skinned_box_74.fbx", rename_texture)
    assert len(renamed) == 2, renamed
    # Blender's own evaluation of the pose, for the CPU skinning checks (default OBJ axes: Y up, -Z forward,
    # the same axes as the FBX file's). They are also the player's twin of the FBX scene: the group line ("g")
    # gives the faces their "usemtl" material in the OBJ road.
    export_obj("skinned_box_frame00.obj", 0, groups=True)
    export_obj("skinned_box_frame15.obj", 15, groups=True)
    # The rest box with Blender's axes (Z up, Y forward): the mesh points exactly as the FBX mesh stores them,
    # for the object road (which has no nodes to carry the root's axis change).
    export_obj("skinned_box_upz.obj", 0, up="Z", forward="Y")


def box_image():
    """The checked-in texture, written on first use and loaded by every scene that shows it."""
    path = os.path.join(OUT, TEXTURE)
    if not os.path.exists(path):
        write_texture(path)
    return bpy.data.images.load(path, check_existing=True)


def make_two_takes():
    """An empty "Pivot" holding a cube "Mover"; the cube has two actions: "Slide" (frames 0-10, X 0 -> 1)
    and "Lift" (frames 0-20, Z 0 -> 2). Exported with every action as its own stack."""
    scene = reset_scene()
    scene.frame_end = 20
    pivot = link(bpy.data.objects.new("Pivot", None))
    mover = link(bpy.data.objects.new("Mover", box_mesh("Mover", rings=2, height=1.0)))
    mover.parent = pivot
    mover.animation_data_create()
    for action_name, axis, end, distance in (("Slide", 0, 10, 1.0), ("Lift", 2, 20, 2.0)):
        action = bpy.data.actions.new(action_name)
        action.use_fake_user = True
        mover.animation_data.action = action
        for frame, value in ((0, 0.0), (end, distance)):
            location = [0.0, 0.0, 0.0]
            location[axis] = value
            mover.location = location
            mover.keyframe_insert("location", frame=frame)
        linear_keys(mover)
    mover.animation_data.action = bpy.data.actions["Slide"]
    mover.location = (0.0, 0.0, 0.0)
    export_fbx("two_takes_74.fbx", bake_anim_use_all_actions=True)


def make_clusters_21():
    """A 21-bone chain skinning an 8-point box: point 0 is on all 21 bones (weight 1/21 each, bone order),
    point 1 has weight 0 on "Bone00" (written into the file afterwards) and 1 on "Bone01", points 2-7 are each on one bone (Bone02 ... Bone07)
    with weight 1. No animation (static export: bind pose only)."""
    reset_scene()
    rig, names = make_rig("Chain", 21, length=0.1)
    box = link(bpy.data.objects.new("Column", box_mesh("Column", rings=2, height=1.0)))
    weights = {name: [] for name in names}
    for name in names:
        weights[name].append((0, 1.0 / 21.0))
    weights["Bone00"].append((1, 0.0))
    weights["Bone01"].append((1, 1.0))
    for point in range(2, 8):
        weights[names[point]].append((point, 1.0))
    skin(box, rig, weights)
    export_fbx("clusters_21_74.fbx", bake_anim=False)
    # Blender leaves out zero weights: write point 1's zero weight on "Bone00" into the file.
    patched = []

    def add_zero_weight(record):
        if object_named(record, b"Deformer", b"Bone00"):
            for child in record.children:
                if child.name in (b"Indexes", b"Weights"):
                    value = child.values[0]
                    value.data = list(value.data) + [1 if child.name == b"Indexes" else 0.0]
                    value.payload = None
                    patched.append(child.name)

    edit_fbx("clusters_21_74.fbx", add_zero_weight)
    assert sorted(patched) == [b"Indexes", b"Weights"], patched


def edit_fbx(name, visit):
    """Reads a written file with tests/tools/fbx_container.py, calls `visit` on every record (names and
    texts are bytes, object names in their stored form "Name\\x00\\x01Class") and writes it back."""
    sys.path.insert(0, HERE)
    import fbx_container
    path = os.path.join(OUT, name)
    doc = fbx_container.read_file(path)
    stack = list(doc.records)
    while stack:
        record = stack.pop()
        stack.extend(record.children)
        visit(record)
    with open(path, "wb") as f:
        f.write(fbx_container.write_doc(doc, doc.binary))


def object_named(record, kind, name):
    return (record.name == kind and len(record.values) > 1
            and record.values[1].data.split(b"\x00\x01")[0] == name)


def patch_bytes(name, old, new):
    assert len(old) == len(new)
    path = os.path.join(OUT, name)
    with open(path, "rb") as f:
        data = f.read()
    assert old in data, (name, old)
    with open(path, "wb") as f:
        f.write(data.replace(old, new))


def make_metal_twice():
    """A box whose first five faces use one material "Metal" (grey 0.7) and the other five a second material
    also named "Metal" (blue 0.2 0.3 0.9). Blender keeps names unique, so the second one is made as "MetaL"
    and renamed in the written file (same length: only those bytes change)."""
    reset_scene()
    box = link(bpy.data.objects.new("Plates", box_mesh("Plates")))
    box.data.materials.append(make_material("Metal", (0.7, 0.7, 0.7, 1.0)))
    box.data.materials.append(make_material("MetaL", (0.2, 0.3, 0.9, 1.0)))
    for i, polygon in enumerate(box.data.polygons):
        polygon.material_index = 0 if i < 5 else 1
    export_fbx("metal_twice_74.fbx", bake_anim=False)
    patch_bytes("metal_twice_74.fbx", b"MetaL", b"Metal")


def make_alpha_128():
    """A box with two materials: "Glass" on the first three faces, base colour (0.5, 0.5, 0.5) with alpha
    128/255 (blend mode "BLEND"), and "Half" on the others, opaque diffuse (0.5, 0.5, 0.5) with "DiffuseFactor"
    0.5 (Blender writes no factor of its own: the property is added to the written material)."""
    reset_scene()
    box = link(bpy.data.objects.new("Pane", box_mesh("Pane", rings=2, height=1.0)))
    box.data.materials.append(make_material("Glass", (0.5, 0.5, 0.5, 1.0), alpha=128.0 / 255.0))
    box.data.materials.append(make_material("Half", (0.5, 0.5, 0.5, 1.0)))
    for i, polygon in enumerate(box.data.polygons):
        polygon.material_index = 0 if i < 3 else 1
    export_fbx("alpha_128_74.fbx", bake_anim=False)
    sys.path.insert(0, HERE)
    from fbx_container import Record, Value
    added = []

    def add_factor(record):
        if object_named(record, b"Material", b"Half"):
            for child in record.children:
                if child.name == b"Properties70":
                    child.children.append(Record(b"P", [Value("S", b"DiffuseFactor"), Value("S", b"Number"),
                                                        Value("S", b""), Value("S", b"A"), Value("D", 0.5)]))
                    added.append(child)

    edit_fbx("alpha_128_74.fbx", add_factor)
    assert len(added) == 1, added


def make_static_model():
    """No animation at all: an empty "Base" at (1, 2, 3), turned 30 degrees about Z, scaled 2, holding the
    cube "Block" at (0, 0, 1) turned 90 degrees about X; the mesh has the material "Plain". Exported without
    baking, so the file has no animation stack."""
    reset_scene()
    base = link(bpy.data.objects.new("Base", None))
    base.location = (1.0, 2.0, 3.0)
    base.rotation_euler = (0.0, 0.0, math.radians(30.0))
    base.scale = (2.0, 2.0, 2.0)
    block = link(bpy.data.objects.new("Block", box_mesh("Block", rings=2, height=1.0)))
    block.data.materials.append(make_material("Plain", (0.2, 0.8, 0.2, 1.0)))
    block.parent = base
    block.location = (0.0, 0.0, 1.0)
    block.rotation_euler = (math.radians(90.0), 0.0, 0.0)
    export_fbx("static_model_74.fbx", bake_anim=False)


def make_unnamed_uvs():
    """The static box of `make_static_model` with two UV sets, "First" and a second whose name is emptied in
    the written file (Blender names every UV set): rewritten through tests/tools/fbx_container.py."""
    reset_scene()
    mesh = box_mesh("Plain", rings=2, height=1.0, uv_name="First")
    second = mesh.uv_layers.new(name="Second")
    for polygon in mesh.polygons:
        for loop in polygon.loop_indices:
            second.data[loop].uv = (0.5, 0.25)
    link(bpy.data.objects.new("Sheet", mesh))
    export_fbx("unnamed_uvs_74.fbx", bake_anim=False)
    emptied = []

    def empty_second_name(record):
        if record.name == b"LayerElementUV" and record.values and record.values[0].data == 1:
            for child in record.children:
                if child.name == b"Name":
                    child.values[0].data = b""
                    emptied.append(child)

    edit_fbx("unnamed_uvs_74.fbx", empty_second_name)
    assert len(emptied) == 1, emptied


def make_suzanne_by_edge():
    """Blender's Suzanne (500 faces, flat: Blender writes no smoothing) with the grey material "Skin", whose
    normal element is edited after the export to the mapping "ByEdge" with the reference "Index" and no index
    array: no corner finds a normal in it."""
    reset_scene()
    bpy.ops.mesh.primitive_monkey_add(size=2.0)
    monkey = bpy.context.active_object
    monkey.name = "Suzanne"
    monkey.data.materials.append(make_material("Skin", (0.8, 0.8, 0.8, 1.0)))
    export_fbx("suzanne_by_edge_74.fbx", bake_anim=False)
    edited = []

    def map_normals_by_edge(record):
        if record.name == b"LayerElementNormal":
            for child in record.children:
                if child.name == b"MappingInformationType":
                    child.values[0].data = b"ByEdge"
                    edited.append(child.name)
                elif child.name == b"ReferenceInformationType":
                    child.values[0].data = b"Index"
                    edited.append(child.name)

    edit_fbx("suzanne_by_edge_74.fbx", map_normals_by_edge)
    assert sorted(edited) == [b"MappingInformationType", b"ReferenceInformationType"], edited


def make_broken():
    """The box file cut after its first 3000 bytes, and a text file with the .fbx extension."""
    with open(os.path.join(OUT, "skinned_box_74.fbx"), "rb") as f:
        data = f.read()
    with open(os.path.join(OUT, "broken_cut_74.fbx"), "wb") as f:
        f.write(data[:3000])
    with open(os.path.join(OUT, "broken_text.fbx"), "w") as f:
        f.write("This is not an FBX file.\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    reset_scene()
    make_box_files()
    make_two_takes()
    make_clusters_21()
    make_metal_twice()
    make_alpha_128()
    make_static_model()
    make_unnamed_uvs()
    make_suzanne_by_edge()
    make_broken()


main()
