# The input of bench_fbx_bake, made by Blender 3.4 (Debian) headless:
#   blender -b --factory-startup --python bench/fbx_bake_make.py -- OUT_FOLDER
# writes OUT_FOLDER/fbx_bake_rig.fbx: an armature of 80 bones (8 chains of 10 below no common root) keyed over
# frames 0-1,200 at 30 fps (1,201 frames, every one a key: the export bakes every frame and keeps them all), skinning
# a grid of 100 x 255 quads (25,856 points), each point weighted to the two nearest bones of its nearest chain;
# binary FBX 7.4, one take. The benchmark runs it once and keeps the file in the build folder.
import math
import os
import sys

import bpy

out = sys.argv[sys.argv.index("--") + 1]
os.makedirs(out, exist_ok=True)

CHAINS = 8
LINKS = 10
FRAMES = 1201
WIDTH = 4.0
LENGTH = 10.0

bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene
scene.render.fps = 30
scene.frame_start = 0
scene.frame_end = FRAMES - 1

# The skin: 101 x 256 points over [-2, 2] x [0, 10].
bpy.ops.mesh.primitive_grid_add(x_subdivisions=100, y_subdivisions=255, size=1.0, calc_uvs=True)
skin = bpy.context.active_object
skin.name = "Skin"
for vertex in skin.data.vertices:
    vertex.co.x *= WIDTH
    vertex.co.y = (vertex.co.y + 0.5) * LENGTH
skin.data.materials.append(bpy.data.materials.new("Skin"))

armature = bpy.data.armatures.new("Rig")
rig = bpy.data.objects.new("Rig", armature)
scene.collection.objects.link(rig)
bpy.context.view_layer.objects.active = rig
bpy.ops.object.mode_set(mode="EDIT")
names = []
step = LENGTH / LINKS
for chain in range(CHAINS):
    x = -WIDTH / 2 + WIDTH * (chain + 0.5) / CHAINS
    parent = None
    for link in range(LINKS):
        bone = armature.edit_bones.new("Bone%d_%d" % (chain, link))
        bone.head = (x, link * step, 0.0)
        bone.tail = (x, (link + 1) * step, 0.0)
        if parent:
            bone.parent = parent
            bone.use_connect = True
        parent = bone
        names.append(bone.name)
bpy.ops.object.mode_set(mode="OBJECT")

# Weights: the nearest chain, its two nearest links along y.
groups = {name: skin.vertex_groups.new(name=name) for name in names}
for vertex in skin.data.vertices:
    x, y = vertex.co.x, vertex.co.y
    chain = min(CHAINS - 1, max(0, int((x + WIDTH / 2) / WIDTH * CHAINS)))
    along = min(LINKS - 1e-6, max(0.0, y / step - 0.5))
    link = int(along)
    t = along - link
    groups["Bone%d_%d" % (chain, link)].add([vertex.index], 1.0 - t, "REPLACE")
    if link + 1 < LINKS and t > 0.0:
        groups["Bone%d_%d" % (chain, link + 1)].add([vertex.index], t, "REPLACE")
modifier = skin.modifiers.new("Armature", "ARMATURE")
modifier.object = rig
skin.parent = rig

# A few keys per bone; the export bakes every frame between them.
for i, pose_bone in enumerate(rig.pose.bones):
    pose_bone.rotation_mode = "XYZ"
    for frame, angle in ((0, 0.0), (300, 15.0 + i % 7), (700, -10.0 - i % 5), (1200, 5.0)):
        pose_bone.rotation_euler = (math.radians(angle), math.radians(angle * 0.3), math.radians(angle * 0.1))
        pose_bone.keyframe_insert("rotation_euler", frame=frame)
        pose_bone.location = (0.0, 0.0, 0.01 * angle)
        pose_bone.keyframe_insert("location", frame=frame)

bpy.ops.export_scene.fbx(filepath=os.path.join(out, "fbx_bake_rig.fbx"), use_selection=False, bake_anim=True,
                         bake_anim_use_all_bones=True, bake_anim_use_nla_strips=False,
                         bake_anim_use_all_actions=False, bake_anim_simplify_factor=0.0, add_leaf_bones=False,
                         embed_textures=False, path_mode="AUTO")
