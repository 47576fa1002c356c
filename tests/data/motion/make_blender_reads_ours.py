# Makes ours_walk_blender_positions.txt: Blender 3.4 imports ours_walk.bvh (our BVH writer's output for
# blender_walk.bvh, written by the BVH test with TESS_MOTION_FIXTURES set to this folder) and records the world
# head position of every bone for its 12 frames, in the file's axes.
# Run: blender -b --factory-startup --python tests/data/motion/make_blender_reads_ours.py
import bpy, builtins, os
# Blender 3.4's BVH importer opens its file with the mode "rU", which Python 3.11 refuses: drop the "U".
_open = builtins.open
builtins.open = lambda file, mode='r', *a, **k: _open(file, mode.replace('U', ''), *a, **k)
here = os.path.dirname(os.path.abspath(__file__))
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.import_anim.bvh(filepath=os.path.join(here, "ours_walk.bvh"), axis_forward='Y', axis_up='Z',
                        global_scale=1.0)
obj = bpy.context.view_layer.objects.active
sc = bpy.context.scene
with open(os.path.join(here, "ours_walk_blender_positions.txt"), "w") as out:
    for f in range(sc.frame_start, sc.frame_start + 12):
        sc.frame_set(f)
        for pb in obj.pose.bones:
            p = obj.matrix_world @ pb.head
            out.write("%d %s %.6f %.6f %.6f\n" % (f - sc.frame_start, pb.name, p.x, p.y, p.z))
