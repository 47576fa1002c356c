# Blender 3.4 (Debian) as a black-box exporter: one scene seen through its own camera, as binary FBX 7.4 and as
# COLLADA, with Blender's projection of what the camera sees.
#   blender -b --factory-startup --python tests/data/fbx/make_camera_light_scene.py -- \
#       tests/data/fbx/blender_camera_light_74.fbx tests/data/collada/blender_camera_light.dae \
#       tests/data/fbx/blender_camera_light.txt
# A cube "Box" (2 units across, at the origin) and a camera "Eye" at (5, -6, 2) that looks at the box's centre
# (track-to, applied); no axis of the camera's points at the box. A sun "Sun" at (0, -6, 0) shines along +Y onto
# the box's -Y face only (the +X face and the top lie edge-on to it). A plane "Back" (0.5 units across) stands 4 units
# in front of the camera, below the box, turned round so that the camera sees its back.
# The text file holds Blender's own projection through the camera, with the lens set to the player's default
# (vertical field of view 2 atan(1/3), a 64 x 36 frame), each line "name u v" with u from the frame's left and v from
# its bottom (0..1): the box's 8 corners "corner", the centres of its -Y and +X faces "face_-y" and "face_+x", and
# the plane's 4 corners "plane".
import math
import sys

import bpy
from bpy_extras.object_utils import world_to_camera_view
from mathutils import Matrix, Vector

args = sys.argv[sys.argv.index("--") + 1:]
fbx_out, dae_out, txt_out = args[0], args[1], args[2]
bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene
scene.render.resolution_x = 64
scene.render.resolution_y = 36

bpy.ops.mesh.primitive_cube_add(size=2.0, location=(0.0, 0.0, 0.0))
box = bpy.context.active_object
box.name = "Box"
material = bpy.data.materials.new("Grey")
material.diffuse_color = (0.8, 0.8, 0.8, 1.0)
box.data.materials.append(material)

camera_data = bpy.data.cameras.new("Eye")
camera_data.sensor_fit = "VERTICAL"
camera_data.angle_y = 2.0 * math.atan(1.0 / 3.0)
camera = bpy.data.objects.new("Eye", camera_data)
camera.location = (5.0, -6.0, 2.0)
scene.collection.objects.link(camera)
scene.camera = camera
direction = Vector((0.0, 0.0, 0.0)) - camera.location
camera.rotation_euler = direction.to_track_quat("-Z", "Y").to_euler()

sun_data = bpy.data.lights.new("Sun", type="SUN")
sun = bpy.data.objects.new("Sun", sun_data)
sun.location = (0.0, -6.0, 0.0)
sun.rotation_euler = (math.pi / 2.0, 0.0, 0.0)  # its -Z onto +Y
scene.collection.objects.link(sun)

bpy.ops.mesh.primitive_plane_add(size=0.5)
plane = bpy.context.active_object
plane.name = "Back"
plane_material = bpy.data.materials.new("Blue")
plane_material.diffuse_color = (0.1, 0.2, 0.9, 1.0)
plane.data.materials.append(plane_material)
# Placed from the camera's frame, not parented to it: Blender writes a camera's children relative to its own
# camera axes, not to the turned axes it writes for the camera node.
bpy.context.view_layer.update()
plane.matrix_world = camera.matrix_world @ Matrix.Translation((-0.6, -1.0, -4.0)) @ Matrix.Rotation(math.pi, 4, "X")

bpy.context.view_layer.update()

with open(txt_out, "w") as text:
    text.write("# Blender's projection through \"Eye\" (u from the left, v from the bottom)\n")

    def write(name, point):
        p = world_to_camera_view(scene, camera, point)
        text.write("%s %.6f %.6f\n" % (name, p.x, p.y))

    for corner in box.data.vertices:
        write("corner", box.matrix_world @ corner.co)
    write("face_-y", box.matrix_world @ Vector((0.0, -1.0, 0.0)))
    write("face_+x", box.matrix_world @ Vector((1.0, 0.0, 0.0)))
    for corner in plane.data.vertices:
        write("plane", plane.matrix_world @ corner.co)

bpy.ops.export_scene.fbx(filepath=fbx_out, use_selection=False, bake_anim=False, add_leaf_bones=False,
                         embed_textures=False, path_mode="AUTO")
bpy.ops.wm.collada_export(filepath=dae_out)
