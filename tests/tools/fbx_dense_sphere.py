# tests/data/fbx/dense_sphere_74.fbx: Blender's binary FBX 7.4 of a smooth UV sphere (64 segments, 48 rings, radius
# 1) whose points and normals are compressed arrays of more than 64 KiB each, so the reader inflates them ahead of
# their reads.
#   blender -b --factory-startup --python tests/tools/fbx_dense_sphere.py -- tests/data/fbx/dense_sphere_74.fbx
import sys

import bpy

out = sys.argv[sys.argv.index("--") + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.mesh.primitive_uv_sphere_add(segments=64, ring_count=48, radius=1.0)
sphere = bpy.context.active_object
sphere.name = "Sphere"
bpy.ops.object.shade_smooth()
bpy.ops.export_scene.fbx(filepath=out, use_selection=False, bake_anim=False, add_leaf_bones=False,
                         embed_textures=False, path_mode="AUTO")
