# Blender 3.4 (Debian) as a black-box exporter: a cylinder of 8 x 3 points skinned to two bones (the lower ring
# to the first, the upper ring to the second, the middle ring half and half), with vertex colours and a shape
# key "Bulge" moving the middle ring outwards; exported as binary FBX 7.4 without animation.
#   blender -b --factory-startup --python tests/data/blender/fbx_skin_shapes.py -- tests/data/fbx/blender_skin_shapes_74.fbx
import sys

import bpy

out = sys.argv[sys.argv.index("--") + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.mesh.primitive_cylinder_add(vertices=8, radius=1.0, depth=2.0, end_fill_type="NOTHING")
body = bpy.context.active_object
body.name = "Body"
bpy.ops.object.mode_set(mode="EDIT")
bpy.ops.mesh.select_all(action="SELECT")
bpy.ops.mesh.subdivide(number_cuts=1)
bpy.ops.object.mode_set(mode="OBJECT")
mesh = body.data
colors = mesh.vertex_colors.new(name="Col")
for i, loop in enumerate(colors.data):
    loop.color = (i % 2, 0.5, 1.0, 1.0)

bpy.ops.object.armature_add(location=(0.0, 0.0, -1.0))
rig = bpy.context.active_object
rig.name = "Rig"
bpy.ops.object.mode_set(mode="EDIT")
lower = rig.data.edit_bones[0]
lower.name = "Lower"
lower.head = (0.0, 0.0, 0.0)
lower.tail = (0.0, 0.0, 1.0)
upper = rig.data.edit_bones.new("Upper")
upper.head = (0.0, 0.0, 1.0)
upper.tail = (0.0, 0.0, 2.0)
upper.parent = lower
bpy.ops.object.mode_set(mode="OBJECT")

groups = {name: body.vertex_groups.new(name=name) for name in ("Lower", "Upper")}
for v in mesh.vertices:
    z = v.co.z
    if z < -0.5:
        groups["Lower"].add([v.index], 1.0, "REPLACE")
    elif z > 0.5:
        groups["Upper"].add([v.index], 1.0, "REPLACE")
    else:
        groups["Lower"].add([v.index], 0.5, "REPLACE")
        groups["Upper"].add([v.index], 0.5, "REPLACE")
modifier = body.modifiers.new("Armature", "ARMATURE")
modifier.object = rig
body.parent = rig

body.shape_key_add(name="Basis")
bulge = body.shape_key_add(name="Bulge")
for i, v in enumerate(mesh.vertices):
    if abs(v.co.z) < 0.5:
        bulge.data[i].co = (v.co.x * 1.5, v.co.y * 1.5, v.co.z)

bpy.ops.export_scene.fbx(filepath=out, use_selection=False, bake_anim=False, add_leaf_bones=False,
                         use_armature_deform_only=True, embed_textures=False, path_mode="AUTO")
