# Blender 3.4 (Debian) as a black-box COLLADA exporter: one small scene holding
#   - "Box": a cube with UVs, normals, the material "Wood" whose base colour is
#     the image texture "checker.png" (beside this script), skinned by the
#     armature "Rig" (bones "Root" > "Tip") and carrying the shape key "Dent";
#     "Dent" is keyed 0 -> 1 over frames 1 to 10
#   - "Cam": a perspective camera (50 mm) keyed along X over frames 1 to 10
#   - "Sun", "Lamp", "Spot": a sun, a point and a spot light
#   - "Mover": an empty keyed in location (Bezier), rotation (linear) and scale
# exported twice with bpy.ops.wm.collada_export: SAMPLED.dae with sampled matrix
# animation ("transform" channels), KEYS.dae with the keys as they are
# (decomposed "location.X", "rotationZ.ANGLE" ... channels, Bezier tangents).
#   blender -b --factory-startup --python tests/data/collada/make_blender.py -- SAMPLED.dae KEYS.dae
# (make_fixtures.sh runs it)
import os
import sys

import bpy

sampled, keys = sys.argv[sys.argv.index("--") + 1:][:2]
here = os.path.dirname(os.path.abspath(__file__))
bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene
scene.frame_start = 1
scene.frame_end = 10
scene.render.fps = 24

# textured, skinned cube with a shape key
bpy.ops.mesh.primitive_cube_add(size=2.0, location=(0.0, 0.0, 1.0))
box = bpy.context.active_object
box.name = "Box"
box.data.name = "BoxMesh"
material = bpy.data.materials.new("Wood")
material.use_nodes = True
tree = material.node_tree
bsdf = tree.nodes["Principled BSDF"]
tex = tree.nodes.new("ShaderNodeTexImage")
tex.image = bpy.data.images.load(os.path.join(here, "checker.png"))
tex.image.name = "checker"
tree.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
box.data.materials.append(material)
box.shape_key_add(name="Basis")
dent = box.shape_key_add(name="Dent")
for v in dent.data:
    if v.co.z > 1.5:
        v.co.z -= 0.5
dent.value = 0.0
dent.keyframe_insert("value", frame=1)
dent.value = 1.0
dent.keyframe_insert("value", frame=10)

bpy.ops.object.armature_add(location=(0.0, 0.0, 0.0))
rig = bpy.context.active_object
rig.name = "Rig"
bpy.ops.object.mode_set(mode="EDIT")
root = rig.data.edit_bones[0]
root.name = "Root"
root.head = (0.0, 0.0, 0.0)
root.tail = (0.0, 0.0, 1.0)
tip = rig.data.edit_bones.new("Tip")
tip.head = (0.0, 0.0, 1.0)
tip.tail = (0.0, 0.0, 2.0)
tip.parent = root
bpy.ops.object.mode_set(mode="OBJECT")
bpy.ops.object.select_all(action="DESELECT")
box.select_set(True)
rig.select_set(True)
bpy.context.view_layer.objects.active = rig
bpy.ops.object.parent_set(type="ARMATURE_AUTO")

# camera keyed along X
bpy.ops.object.camera_add(location=(0.0, -8.0, 2.0), rotation=(1.4, 0.0, 0.0))
cam = bpy.context.active_object
cam.name = "Cam"
cam.data.lens = 50.0
cam.keyframe_insert("location", frame=1)
cam.location.x = 2.0
cam.keyframe_insert("location", frame=10)

# lights
for kind, name, loc in (("SUN", "Sun", (0, 0, 5)), ("POINT", "Lamp", (3, 0, 3)), ("SPOT", "Spot", (-3, 0, 3))):
    bpy.ops.object.light_add(type=kind, location=loc)
    light = bpy.context.active_object
    light.name = name
    light.data.name = name + "Light"
    light.data.color = (1.0, 0.9, 0.8)

# keyed empty
bpy.ops.object.empty_add(location=(0.0, 0.0, 0.0))
mover = bpy.context.active_object
mover.name = "Mover"
mover.keyframe_insert("location", frame=1)
mover.keyframe_insert("rotation_euler", frame=1)
mover.keyframe_insert("scale", frame=1)
mover.location = (4.0, 1.0, 0.5)
mover.rotation_euler = (0.0, 0.0, 1.5)
mover.scale = (2.0, 2.0, 2.0)
mover.keyframe_insert("location", frame=10)
mover.keyframe_insert("rotation_euler", frame=10)
mover.keyframe_insert("scale", frame=10)
for fc in mover.animation_data.action.fcurves:
    mode = "BEZIER" if fc.data_path == "location" else "LINEAR"
    for k in fc.keyframe_points:
        k.interpolation = mode

for out, kind in ((sampled, "sample"), (keys, "keys")):
    bpy.ops.wm.collada_export(filepath=out, apply_modifiers=False, include_children=True, include_armatures=True,
                              include_shapekeys=True, include_animations=True, sampling_rate=1,
                              keep_keyframes=True, export_animation_type_selection=kind,
                              use_texture_copies=False, selected=False)
