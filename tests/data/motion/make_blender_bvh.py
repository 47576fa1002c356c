# Makes blender_walk.bvh: Blender 3.4 exports a three-bone armature with rotation and root translation keys over
# 12 frames at 24 fps, and writes blender_walk_positions.txt: the world head position of every bone per frame,
# as Blender evaluates the re-imported file (the reference our reader is compared with).
# Run: blender -b --factory-startup --python tests/data/motion/make_blender_bvh.py
import bpy, builtins, math, os
# Blender 3.4's BVH importer opens its file with the mode "rU", which Python 3.11 refuses: drop the "U".
_open = builtins.open
builtins.open = lambda file, mode='r', *a, **k: _open(file, mode.replace('U', ''), *a, **k)
here = os.path.dirname(os.path.abspath(__file__))
bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene
scene.render.fps = 24
scene.frame_start, scene.frame_end = 1, 12
arm_data = bpy.data.armatures.new("Rig")
arm = bpy.data.objects.new("Rig", arm_data)
scene.collection.objects.link(arm)
bpy.context.view_layer.objects.active = arm
bpy.ops.object.mode_set(mode='EDIT')
hips = arm_data.edit_bones.new("Hips"); hips.head = (0, 0, 1); hips.tail = (0, 0, 1.5)
spine = arm_data.edit_bones.new("Spine"); spine.head = (0, 0, 1.5); spine.tail = (0, 0.2, 2.2); spine.parent = hips
spine.use_connect = True
arm_l = arm_data.edit_bones.new("ArmL"); arm_l.head = (0, 0.2, 2.2); arm_l.tail = (0.6, 0.2, 2.0); arm_l.parent = spine
bpy.ops.object.mode_set(mode='POSE')
for f in range(1, 13):
    a = (f - 1) / 11.0
    pb = arm.pose.bones
    pb["Hips"].location = (0.3 * a, 0.1 * math.sin(a * 3), 0.2 * a)
    pb["Hips"].rotation_mode = 'XYZ'; pb["Hips"].rotation_euler = (0.2 * a, 0.0, 0.4 * a)
    pb["Spine"].rotation_mode = 'XYZ'; pb["Spine"].rotation_euler = (0.5 * math.sin(a * 4), 0.3 * a, 0.0)
    pb["ArmL"].rotation_mode = 'XYZ'; pb["ArmL"].rotation_euler = (0.0, -0.6 * a, 1.2 * a)
    for b in ("Hips", "Spine", "ArmL"):
        pb[b].keyframe_insert("rotation_euler", frame=f)
    pb["Hips"].keyframe_insert("location", frame=f)
bpy.ops.object.mode_set(mode='OBJECT')
path = os.path.join(here, "blender_walk.bvh")
bpy.ops.export_anim.bvh(filepath=path, frame_start=1, frame_end=12, root_transform_only=False)
# Reference: import the file back and record each bone's world head per frame. The file is in Blender's own
# axes (Z up), so the importer's axis conversion is the identity: positions stay in the file's axes.
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.import_anim.bvh(filepath=path, axis_forward='Y', axis_up='Z', global_scale=1.0)
obj = bpy.context.view_layer.objects.active
sc = bpy.context.scene
with open(os.path.join(here, "blender_walk_positions.txt"), "w") as out:
    for f in range(sc.frame_start, sc.frame_start + 12):
        sc.frame_set(f)
        for pb in obj.pose.bones:
            p = obj.matrix_world @ pb.head
            out.write("%d %s %.6f %.6f %.6f\n" % (f - sc.frame_start, pb.name, p.x, p.y, p.z))
