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


def export_obj(name, frame, up="Y", forward="NEGATIVE_Z", materials=True):
    bpy.context.scene.frame_set(frame)
    bpy.ops.wm.obj_export(filepath=os.path.join(OUT, name), export_selected_objects=False, apply_modifiers=True,
                          export_eval_mode="DAG_EVAL_VIEWPORT", export_uv=True, export_normals=True,
                          export_materials=materials, path_mode="RELATIVE", export_triangulated_mesh=False,
                          forward_axis=forward, up_axis=up, global_scale=1.0)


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
    # Blender's own evaluation of the pose, for the CPU skinning checks (default OBJ axes: Y up, -Z forward,
    # the same axes as the FBX file's).
    export_obj("skinned_box_frame00.obj", 0)
    export_obj("skinned_box_frame15.obj", 15)
    # The rest box with Blender's axes (Z up, Y forward): the mesh points exactly as the FBX mesh stores them,
    # for the object road (which has no nodes to carry the root's axis change).
    export_obj("skinned_box_upz.obj", 0, up="Z", forward="Y")


def box_image():
    """The checked-in texture, written on first use and loaded by every scene that shows it."""
    path = os.path.join(OUT, TEXTURE)
    if not os.path.exists(path):
        write_texture(path)
    return bpy.data.images.load(path, check_existing=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    reset_scene()
    make_box_files()


main()
