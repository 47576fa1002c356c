# The inputs of bench_fbx_bridge, made by Blender 3.4 (Debian) headless:
#   blender -b --factory-startup --python bench/fbx_bridge_make.py -- OUT_FOLDER
# writes into OUT_FOLDER:
#   fbx_bridge_grid.fbx  a grid of 1,000 x 1,000 quads (1,002,001 points) with UVs, binary FBX 7.4 (arrays
#                        compressed, as Blender writes them), no animation;
#   fbx_bridge_grid.obj  the same grid as OBJ (UVs and normals, exported up Z and forward Y: the points the FBX mesh
#                        stores), with its .mtl;
#   fbx_bridge_rig.fbx   an armature of 200 bones (20 chains of 10 below one root bone's chain) keyed over frames
#                        1-1,000 at 30 fps, exported with one take (Blender bakes every frame, simplified).
# The benchmark runs it once and keeps the files in the build folder.
import math
import os
import sys

import bpy

out = sys.argv[sys.argv.index("--") + 1]
os.makedirs(out, exist_ok=True)

bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.mesh.primitive_grid_add(x_subdivisions=1000, y_subdivisions=1000, size=10.0, calc_uvs=True)
grid = bpy.context.active_object
grid.name = "Grid"
# A gentle wave, so that the coordinates are not all alike.
for vertex in grid.data.vertices:
    x, y = vertex.co.x, vertex.co.y
    vertex.co.z = 0.1 * math.sin(x * 3.0) * math.cos(y * 2.0)
grid.data.materials.append(bpy.data.materials.new("Ground"))
bpy.ops.export_scene.fbx(filepath=os.path.join(out, "fbx_bridge_grid.fbx"), use_selection=False, bake_anim=False,
                         add_leaf_bones=False, embed_textures=False, path_mode="AUTO")
bpy.ops.wm.obj_export(filepath=os.path.join(out, "fbx_bridge_grid.obj"), export_selected_objects=False,
                      export_uv=True, export_normals=True, export_materials=True, forward_axis="Y", up_axis="Z")

bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene
scene.render.fps = 30
scene.frame_start = 1
scene.frame_end = 1000
armature = bpy.data.armatures.new("Rig")
rig = bpy.data.objects.new("Rig", armature)
scene.collection.objects.link(rig)
bpy.context.view_layer.objects.active = rig
bpy.ops.object.mode_set(mode="EDIT")
bones = []
for i in range(200):
    bone = armature.edit_bones.new("Bone%03d" % i)
    chain, link = divmod(i, 10)
    if link == 0:
        bone.head = (chain * 0.5, 0.0, 0.0)
        if chain > 0:
            bone.parent = bones[0]
    else:
        bone.head = bones[-1].tail
        bone.parent = bones[-1]
    bone.tail = (bone.head[0], bone.head[1], bone.head[2] + 0.2)
    bones.append(bone)
bpy.ops.object.mode_set(mode="OBJECT")
for i, pose_bone in enumerate(rig.pose.bones):
    pose_bone.rotation_mode = "XYZ"
    for frame, angle in ((1, 0.0), (500, 20.0 + i % 7), (1000, -10.0 - i % 5)):
        pose_bone.rotation_euler = (math.radians(angle), math.radians(angle * 0.5), 0.0)
        pose_bone.keyframe_insert("rotation_euler", frame=frame)
bpy.ops.export_scene.fbx(filepath=os.path.join(out, "fbx_bridge_rig.fbx"), use_selection=False, bake_anim=True,
                         bake_anim_use_all_bones=True, bake_anim_use_nla_strips=False,
                         bake_anim_use_all_actions=False, add_leaf_bones=False, embed_textures=False,
                         path_mode="AUTO")
