# Blender 3.4 (Debian) as a black-box COLLADA exporter of nodes keyed by whole matrices (its default sampled
# "transform" matrices, one a frame, 24 frames a second, every curve linear):
#   KEYS.dae: three boxes "Base" > "Arm" > "Hand" (a bar standing out of its pivot), parented as Python parents (no parent inverse): "Base" scaled
#     unevenly (2, 0.5, 1) -> (2.5, 0.4, 1.2) and turned about Z, "Arm" turned about X and Z, "Hand" turned about
#     X from 2.8 to 3.6 rad (across half a turn) over frames 1 to 25
#   KEYS.txt: Blender's world matrices of the three at take frames 0, 3, 6, 9, 13, 16, 20, 24 and 29 of a
#     reader baking 30 frames a second from the first key (Blender frame 1 + 0.8 x the take frame): take frame,
#     name, 16 numbers row by row, translation in the last column
#   KEYS.obj: Blender's OBJ of the three boxes posed at take frame 13 (Blender frame 11.4), Y up, -Z forward
#   SKEWED.dae: "Base" as above and the cube "Tilt" parented to it as the user parents (parent inverse kept),
#     turned about Z: its matrices relative to "Base" are skewed
#   blender -b --factory-startup --python tests/data/collada/make_blender_matrix_keys.py -- KEYS.dae KEYS.txt KEYS.obj SKEWED.dae
# (make_fixtures.sh runs it)
import sys

import bpy

keys_dae, keys_txt, keys_obj, skewed_dae = sys.argv[sys.argv.index("--") + 1:][:4]


def new_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.frame_start = 1
    scene.frame_end = 25
    scene.render.fps = 24
    return scene


def cube(name, size):
    bpy.ops.mesh.primitive_cube_add(size=size)
    ob = bpy.context.active_object
    ob.name = name
    ob.data.name = name + "Mesh"
    return ob


def key(ob, frame, **values):
    for k, v in values.items():
        setattr(ob, k, v)
        ob.keyframe_insert(k, frame=frame)


def linear(*objects):
    for ob in objects:
        for curve in ob.animation_data.action.fcurves:
            for point in curve.keyframe_points:
                point.interpolation = "LINEAR"


def keyed_base():
    base = cube("Base", 1.0)
    key(base, 1, location=(0.0, 0.0, 0.0), rotation_euler=(0.0, 0.0, 0.0), scale=(2.0, 0.5, 1.0))
    key(base, 25, location=(0.5, 0.0, 0.0), rotation_euler=(0.0, 0.0, 0.5), scale=(2.5, 0.4, 1.2))
    return base


def export(path):
    bpy.ops.object.select_all(action="SELECT")
    bpy.ops.wm.collada_export(filepath=path)


scene = new_scene()
base = keyed_base()
arm = cube("Arm", 0.5)
arm.parent = base
hand = cube("Hand", 0.4)
for v in hand.data.vertices:  # a bar sticking out along the hand's Y from its pivot: a half turn shows
    v.co.x *= 0.5
    v.co.y = v.co.y * 2.0 + 0.5
hand.parent = arm
key(arm, 1, location=(0.5, 0.0, 0.0), rotation_euler=(0.0, 0.0, 0.7))
key(arm, 25, location=(0.5, 0.5, 0.0), rotation_euler=(0.4, 0.0, 1.4))
key(hand, 1, location=(0.0, 1.0, 0.0), rotation_euler=(2.8, 0.3, 0.2))
key(hand, 25, location=(0.0, 1.5, 0.0), rotation_euler=(3.6, 0.3, -0.6))
linear(base, arm, hand)
export(keys_dae)
with open(keys_txt, "w") as out:
    for take_frame in (0, 3, 6, 9, 13, 16, 20, 24, 29):
        frame = 1 + take_frame * 24 / 30
        scene.frame_set(int(frame), subframe=frame - int(frame))
        for ob in (base, arm, hand):
            m = ob.matrix_world
            out.write("%d %s %s\n" % (take_frame, ob.name, " ".join("%.6f" % m[r][c] for r in range(4) for c in range(4))))
scene.frame_set(11, subframe=0.4)
bpy.ops.object.select_all(action="SELECT")
bpy.ops.wm.obj_export(filepath=keys_obj, export_selected_objects=False, export_materials=False, export_uv=False,
                      forward_axis="NEGATIVE_Z", up_axis="Y")

scene = new_scene()
base = keyed_base()
tilt = cube("Tilt", 0.5)
tilt.location = (0.0, 1.0, 0.0)
scene.frame_set(1)
bpy.ops.object.select_all(action="DESELECT")
tilt.select_set(True)
base.select_set(True)
bpy.context.view_layer.objects.active = base
bpy.ops.object.parent_set(type="OBJECT", keep_transform=False)
key(tilt, 1, rotation_euler=(0.0, 0.0, 0.0))
key(tilt, 25, rotation_euler=(0.0, 0.0, 0.8))
linear(base, tilt)
export(skewed_dae)
