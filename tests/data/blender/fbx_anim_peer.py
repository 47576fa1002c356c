# Blender 3.4 (Debian) as a black-box exporter and animation peer. A static empty "Stage" (the only root object,
# rotated and moved) holds:
#   - "Box", a cube with a shape key "Dent", whose location has Bezier keys, rotation linear keys, scale constant
#     keys and "Dent"'s value mixed Bezier and linear keys;
#   - "Rig", an armature with bones "Root" and "Tip", "Tip"'s pose location, quaternion rotation and scale keyed
#     (Bezier, linear and constant).
# Exported as binary FBX 7.4, baked at every frame without simplification (the exporter always bakes), then
# prints, per frame, the values the exporter writes (file space) and every object's and bone's world matrix.
#   blender -b --factory-startup --python tests/data/blender/fbx_anim_peer.py -- OUT.fbx OUT.txt
#
# Values file lines (frames 1..FRAMES at 24 fps):
#   FRAMES n
#   CURVE <node> <property> <channel> v1 ... vn   the file-space values per frame: "Lcl Translation" in Blender
#         units (the nodes are children of Stage, so the exporter's unit scale and axis change cancel out of their
#         local transforms), "Lcl Rotation" as XYZ Euler degrees, "Lcl Scaling", and "DeformPercent" of the
#         shape channel = 100 x the shape key value
#   WORLD <name> <frame> m00 m01 m02 m03 m10 ... m33   Blender's world matrix (row-major, column vectors; a bone's
#         is armature world x pose bone matrix)
#   HALF <node> <property> <channel> <first> v1 ...   file-space values at frames first + 0.5, first + 1.5, ... of
#         the stretches Blender interpolates linearly (Box's rotation, Dent between frames 4 and 8): the exporter
#         writes linear keys, so there the file's curves reproduce Blender between frames too
import math
import sys

import bpy
from mathutils import Euler, Matrix, Quaternion, Vector

args = sys.argv[sys.argv.index("--") + 1:]
out_fbx, out_txt = args[0], args[1]
FRAMES = 12

bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene
scene.render.fps = 24
scene.frame_start = 1
scene.frame_end = FRAMES

stage = bpy.data.objects.new("Stage", None)
scene.collection.objects.link(stage)
stage.location = (1.0, -2.0, 0.5)
stage.rotation_euler = (0.0, 0.0, math.radians(30.0))

bpy.ops.mesh.primitive_cube_add(size=1.0)
box = bpy.context.active_object
box.name = "Box"
box.parent = stage
box.shape_key_add(name="Basis")
dent = box.shape_key_add(name="Dent")
for i, v in enumerate(box.data.vertices):
    if v.co.z > 0.0:
        dent.data[i].co = (v.co.x, v.co.y, 0.0)

bpy.ops.object.armature_add(location=(0.0, 0.0, 0.0))
rig = bpy.context.active_object
rig.name = "Rig"
rig.parent = stage
rig.location = (0.0, 3.0, 0.0)
bpy.ops.object.mode_set(mode="EDIT")
root = rig.data.edit_bones[0]
root.name = "Root"
root.head, root.tail = (0.0, 0.0, 0.0), (0.0, 0.0, 1.0)
tip = rig.data.edit_bones.new("Tip")
tip.head, tip.tail = (0.0, 0.0, 1.0), (0.0, 0.0, 2.0)
tip.parent = root
bpy.ops.object.mode_set(mode="OBJECT")


def key(target, path, frame, value, interpolation, index=-1):
    setattr(target, path, value)
    target.keyframe_insert(data_path=path, frame=frame, index=index)


def set_interpolation(id_data, pattern, modes):
    for curve in id_data.animation_data.action.fcurves:
        if pattern in curve.data_path:
            for point, mode in zip(curve.keyframe_points, modes):
                point.interpolation = mode


for frame, loc in ((1, (0.0, 0.0, 0.0)), (5, (2.0, -1.0, 0.5)), (12, (1.0, 3.0, -1.0))):
    key(box, "location", frame, loc, "BEZIER")
for frame, rot in ((1, (0.0, 0.0, 0.0)), (6, (20.0, -35.0, 50.0)), (12, (-10.0, 60.0, 120.0))):
    key(box, "rotation_euler", frame, tuple(math.radians(a) for a in rot), "LINEAR")
for frame, scale in ((1, (1.0, 1.0, 1.0)), (4, (2.0, 0.5, 1.5)), (9, (0.75, 1.25, 3.0))):
    key(box, "scale", frame, scale, "CONSTANT")
set_interpolation(box, "location", ["BEZIER"] * 3)
set_interpolation(box, "rotation_euler", ["LINEAR"] * 3)
set_interpolation(box, "scale", ["CONSTANT"] * 3)

shapes = box.data.shape_keys
for frame, value in ((1, 0.0), (4, 0.8), (8, 0.2), (12, 1.0)):
    dent.value = value
    dent.keyframe_insert(data_path="value", frame=frame)
for point, mode in zip(shapes.animation_data.action.fcurves[0].keyframe_points, ("BEZIER", "LINEAR", "BEZIER")):
    point.interpolation = mode

bone = rig.pose.bones["Tip"]
for frame, loc in ((1, (0.0, 0.0, 0.0)), (7, (0.3, 0.1, -0.2)), (12, (0.0, 0.4, 0.0))):
    key(bone, "location", frame, loc, "BEZIER")
for frame, axis_angle in ((1, ((1.0, 0.0, 0.0), 0.0)), (5, ((1.0, 0.0, 0.0), 40.0)), (12, ((0.0, 0.6, 0.8), -70.0))):
    key(bone, "rotation_quaternion", frame, Quaternion(axis_angle[0], math.radians(axis_angle[1])), "LINEAR")
for frame, scale in ((1, (1.0, 1.0, 1.0)), (6, (1.2, 0.9, 1.1))):
    key(bone, "scale", frame, scale, "CONSTANT")
set_interpolation(rig, "location", ["BEZIER"] * 3)
set_interpolation(rig, "rotation_quaternion", ["LINEAR"] * 3)
set_interpolation(rig, "scale", ["CONSTANT"] * 2)

curves = {}
worlds = []


def add(node, prop, values):
    for channel, value in enumerate(values):
        curves.setdefault((node, prop, channel), []).append(value)


for frame in range(1, FRAMES + 1):
    scene.frame_set(frame)
    local = box.matrix_parent_inverse.inverted() @ stage.matrix_world.inverted() @ box.matrix_world
    loc, rot, scale = local.decompose()
    add("Box", "Lcl Translation", loc)
    add("Box", "Lcl Rotation", [math.degrees(a) for a in rot.to_euler("XYZ")])
    add("Box", "Lcl Scaling", scale)
    add("Dent", "DeformPercent", [100.0 * dent.value])
    tip_local = bone.parent.matrix.inverted() @ bone.matrix
    loc, rot, scale = tip_local.decompose()
    add("Tip", "Lcl Translation", loc)
    add("Tip", "Lcl Rotation", [math.degrees(a) for a in rot.to_euler("XYZ")])
    add("Tip", "Lcl Scaling", scale)
    for name, matrix in (("Stage", stage.matrix_world), ("Box", box.matrix_world), ("Rig", rig.matrix_world),
                         ("Root", rig.matrix_world @ rig.pose.bones["Root"].matrix),
                         ("Tip", rig.matrix_world @ bone.matrix)):
        worlds.append("WORLD %s %d %s" % (name, frame, " ".join("%.9g" % matrix[r][c] for r in range(4)
                                                                   for c in range(4))))

halves = {}
for frame in range(1, FRAMES):
    scene.frame_set(frame, subframe=0.5)
    for channel, angle in enumerate(box.rotation_euler):
        halves.setdefault(("Box", "Lcl_Rotation", channel, 1), []).append(math.degrees(angle))
    if 4 <= frame < 8:
        halves.setdefault(("Dent", "DeformPercent", 0, 4), []).append(100.0 * dent.value)

with open(out_txt, "w") as f:
    f.write("FRAMES %d\n" % FRAMES)
    for (node, prop, channel), values in curves.items():
        f.write("CURVE %s %s %d %s\n" % (node, prop.replace(" ", "_"), channel,
                                         " ".join("%.9g" % v for v in values)))
    f.write("\n".join(worlds) + "\n")
    for (node, prop, channel, first), values in halves.items():
        f.write("HALF %s %s %d %d %s\n" % (node, prop, channel, first, " ".join("%.9g" % v for v in values)))

scene.frame_set(1)
bpy.ops.export_scene.fbx(filepath=out_fbx, use_selection=False, object_types={"EMPTY", "MESH", "ARMATURE"},
                         bake_anim=True, bake_anim_use_all_bones=True, bake_anim_use_nla_strips=False,
                         bake_anim_use_all_actions=False, bake_anim_force_startend_keying=True,
                         bake_anim_step=1.0, bake_anim_simplify_factor=0.0, add_leaf_bones=False,
                         use_armature_deform_only=False, path_mode="AUTO")
