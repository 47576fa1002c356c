# Blender 3.4 (Debian) as a black-box exporter: a cube with one material and a
# 10-frame rotation, exported as binary FBX 7.4.
#   blender -b --factory-startup --python tests/data/fbx/make_blender.py -- tests/data/fbx/blender_cube_74.fbx
# (make_fixtures.sh runs it)
import sys

import bpy

out = sys.argv[sys.argv.index("--") + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.mesh.primitive_cube_add(size=2.0)
cube = bpy.context.active_object
cube.name = "Cube"
material = bpy.data.materials.new("Red")
material.diffuse_color = (0.8, 0.1, 0.1, 1.0)
cube.data.materials.append(material)
scene = bpy.context.scene
scene.frame_start = 1
scene.frame_end = 10
cube.rotation_euler = (0.0, 0.0, 0.0)
cube.keyframe_insert(data_path="rotation_euler", frame=1)
cube.rotation_euler = (0.0, 0.0, 1.5)
cube.keyframe_insert(data_path="rotation_euler", frame=10)
bpy.ops.export_scene.fbx(filepath=out, use_selection=False, bake_anim=True, bake_anim_use_all_bones=False,
                         bake_anim_use_nla_strips=False, bake_anim_use_all_actions=False, add_leaf_bones=False,
                         embed_textures=False, path_mode="AUTO")
