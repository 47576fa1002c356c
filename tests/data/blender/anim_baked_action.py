# Blender 3.4 (Debian) as a black-box exporter: one empty "Mover" whose action moves it along X by 1 per frame
# over frames 1 to 5 (linear keys), baked into every frame on export (no key simplification), binary FBX 7.4.
#   blender -b --factory-startup --python tests/data/blender/anim_baked_action.py -- tests/data/fbx/blender_action_74.fbx
import sys

import bpy

out = sys.argv[sys.argv.index("--") + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene
scene.frame_start = 1
scene.frame_end = 5
scene.render.fps = 24
mover = bpy.data.objects.new("Mover", None)
scene.collection.objects.link(mover)
for frame in range(1, 6):
    mover.location = (float(frame - 1), 0.0, 0.0)
    mover.keyframe_insert(data_path="location", frame=frame)
for curve in mover.animation_data.action.fcurves:
    for key in curve.keyframe_points:
        key.interpolation = "LINEAR"
mover.animation_data.action.name = "Slide"
bpy.ops.export_scene.fbx(filepath=out, use_selection=False, object_types={"EMPTY"}, bake_anim=True,
                         bake_anim_use_all_bones=False, bake_anim_use_nla_strips=False,
                         bake_anim_use_all_actions=False, bake_anim_force_startend_keying=True,
                         bake_anim_step=1.0, bake_anim_simplify_factor=0.0, add_leaf_bones=False,
                         path_mode="AUTO")
