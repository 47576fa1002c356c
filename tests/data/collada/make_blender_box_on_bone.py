# Blender 3.4 (Debian) as a black-box exporter of the rig of assimp-testmodels' Collada/box_nested_animation.dae
# (written by Blender 2.80), made again from what that file holds:
#   - "Armature" at (1, -1, 0), its bone "Bone" from the armature's origin to (-2, 2, 2) with a roll of -30 degrees
#   - "Cube", a cube of 2 units standing at (0, 0, 1) (its main diagonal the bone, from corner (1, -1, 0) to corner
#     (-1, 1, 2)), parented to the armature and weighted wholly to the bone, deformed by an armature modifier
#   - the bone keyed in rotation at frames 1 (its rest) and 20 (turned 0.5 rad about its X and 0.3 about its Z),
#     30 frames a second
# exported as COLLADA (the default options), with Blender's OBJ of the cube posed at frames 1 and 10 (Y up, -Z
# forward), and the OBJ of what Blender's own COLLADA importer makes of box_nested_animation.dae at its frame 1 (the
# peers' reading: assimp places the box alike).
#   blender -b --factory-startup --python tests/data/collada/make_blender_box_on_bone.py -- DAE OBJ1 OBJ10 PEER_OBJ
# (make_fixtures.sh runs it)
import sys

import bpy
from mathutils import Matrix
args = sys.argv[sys.argv.index("--") + 1:]
dae, obj1, obj10, peer = args[:4]


def export_obj(path, ob):
    bpy.ops.object.select_all(action="DESELECT")
    ob.select_set(True)
    bpy.ops.wm.obj_export(filepath=path, export_selected_objects=True, export_materials=False, export_uv=False,
                          forward_axis="NEGATIVE_Z", up_axis="Y")


bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene
scene.frame_start = 1
scene.frame_end = 20
scene.render.fps = 30

arm_data = bpy.data.armatures.new("ArmatureData")
rig = bpy.data.objects.new("Armature", arm_data)
scene.collection.objects.link(rig)
rig.location = (1.0, -1.0, 0.0)
bpy.context.view_layer.objects.active = rig
bpy.ops.object.mode_set(mode="EDIT")
bone = arm_data.edit_bones.new("Bone")
bone.head = (0.0, 0.0, 0.0)
bone.tail = (-2.0, 2.0, 2.0)
bone.roll = -0.5235989
bpy.ops.object.mode_set(mode="OBJECT")

bpy.ops.mesh.primitive_cube_add(size=2.0, location=(0.0, 0.0, 1.0))
cube = bpy.context.active_object
cube.name = "Cube"
cube.data.name = "Cube"
cube.vertex_groups.new(name="Bone").add(list(range(len(cube.data.vertices))), 1.0, "REPLACE")
cube.modifiers.new("Armature", "ARMATURE").object = rig
cube.parent = rig
cube.matrix_parent_inverse = rig.matrix_world.inverted()

pose = rig.pose.bones["Bone"]
pose.rotation_mode = "XYZ"
for frame, angles in ((1, (0.0, 0.0, 0.0)), (20, (0.5, 0.0, 0.3))):
    pose.rotation_euler = angles
    pose.keyframe_insert("rotation_euler", frame=frame)

bpy.ops.object.select_all(action="SELECT")
bpy.ops.wm.collada_export(filepath=dae)
for frame, path in ((1, obj1), (10, obj10)):
    scene.frame_set(frame)
    export_obj(path, cube)

# The peers' reading of the 2.80 file.
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.wm.collada_import(filepath="/usr/share/assimp/models/Collada/box_nested_animation.dae")
bpy.context.scene.frame_set(1)
export_obj(peer, bpy.data.objects["Cube"])
