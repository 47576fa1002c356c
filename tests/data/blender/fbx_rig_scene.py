# Blender 3.4 (Debian) as a black-box exporter: a small rig scene as binary FBX 7.4 for the model, attribute and
# pose readers. An empty "Root" at (1, 2, 3) holds a camera "Cam" and a point light "Lamp"; an armature "Rig" with
# the bones "Hip" and "Knee" deforms a cube "Body" (vertex groups, armature modifier), which gives a bind pose.
#   blender -b --factory-startup --python tests/data/blender/fbx_rig_scene.py -- tests/data/fbx/blender_rig_74.fbx
import sys

import bpy

out = sys.argv[sys.argv.index("--") + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)

root = bpy.data.objects.new("Root", None)
root.location = (1.0, 2.0, 3.0)
bpy.context.scene.collection.objects.link(root)

camera = bpy.data.objects.new("Cam", bpy.data.cameras.new("Cam"))
camera.location = (0.0, -5.0, 0.0)
camera.parent = root
bpy.context.scene.collection.objects.link(camera)

lamp_data = bpy.data.lights.new("Lamp", type="POINT")
lamp_data.energy = 10.0
lamp = bpy.data.objects.new("Lamp", lamp_data)
lamp.location = (0.0, 0.0, 4.0)
lamp.parent = root
bpy.context.scene.collection.objects.link(lamp)

armature = bpy.data.armatures.new("Rig")
rig = bpy.data.objects.new("Rig", armature)
bpy.context.scene.collection.objects.link(rig)
bpy.context.view_layer.objects.active = rig
bpy.ops.object.mode_set(mode="EDIT")
hip = armature.edit_bones.new("Hip")
hip.head = (0.0, 0.0, 0.0)
hip.tail = (0.0, 0.0, 1.0)
knee = armature.edit_bones.new("Knee")
knee.head = (0.0, 0.0, 1.0)
knee.tail = (0.0, 0.0, 2.0)
knee.parent = hip
bpy.ops.object.mode_set(mode="OBJECT")

bpy.ops.mesh.primitive_cube_add(size=1.0, location=(0.0, 0.0, 1.0))
body = bpy.context.active_object
body.name = "Body"
for name, lower in (("Hip", True), ("Knee", False)):
    group = body.vertex_groups.new(name=name)
    group.add([v.index for v in body.data.vertices if (v.co.z < 0) == lower], 1.0, "REPLACE")
body.parent = rig
modifier = body.modifiers.new("Armature", "ARMATURE")
modifier.object = rig

bpy.ops.export_scene.fbx(filepath=out, use_selection=False, bake_anim=False, add_leaf_bones=False,
                         embed_textures=False, path_mode="AUTO")
