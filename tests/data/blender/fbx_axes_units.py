# Blender 3.4 (Debian) as a black-box exporter: one small scene exported as binary FBX 7.4 with several axis and
# unit settings, for the axis and unit conversion peer test. An empty "Root" holds an empty "Arm", which holds a
# cube "Box"; a second top-level empty "Side" stands beside them. Each has its own translation, rotation and scale.
#   blender -b --factory-startup --python tests/data/blender/fbx_axes_units.py -- tests/data/fbx
# writes, in the given folder (forward / up axes, global scale, apply unit scale, apply scale options):
#   blender_axes_negz_y_74.fbx   -Z / Y, 1.0,  on,  FBX_SCALE_NONE   (Blender's defaults)
#   blender_axes_y_z_74.fbx       Y / Z, 100,  on,  FBX_SCALE_NONE
#   blender_axes_x_z_74.fbx       X / Z, 0.01, on,  FBX_SCALE_NONE
#   blender_axes_negy_x_74.fbx   -Y / X, 1.0,  off, FBX_SCALE_NONE
#   blender_axes_units_74.fbx    -Z / Y, 1.0,  on,  FBX_SCALE_UNITS  ("UnitScaleFactor" 100, values in metres)
#   blender_axes_units_x_74.fbx   X / Z, 0.01, on,  FBX_SCALE_UNITS
# Blender writes the axis change into the top-level nodes' transforms and the chosen axes into the global settings;
# with FBX_SCALE_NONE the values are centimetres ("UnitScaleFactor" 1).
import math
import os
import sys

import bpy

folder = sys.argv[sys.argv.index("--") + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)


def add(name, data, parent, location, rotation_degrees, scale):
    obj = bpy.data.objects.new(name, data)
    obj.location = location
    obj.rotation_euler = [math.radians(a) for a in rotation_degrees]
    obj.scale = scale
    obj.parent = parent
    bpy.context.scene.collection.objects.link(obj)
    return obj


root = add("Root", None, None, (1.0, 2.0, 3.0), (10.0, 20.0, 30.0), (1.5, 1.5, 1.5))
arm = add("Arm", None, root, (0.0, 2.0, 0.5), (0.0, 0.0, 45.0), (2.0, 2.0, 2.0))
bpy.ops.mesh.primitive_cube_add(size=1.0)
cube_mesh = bpy.context.active_object.data
bpy.data.objects.remove(bpy.context.active_object)
box = add("Box", cube_mesh, arm, (1.0, 0.0, 0.5), (30.0, -15.0, 5.0), (0.5, 1.0, 1.5))
side = add("Side", None, None, (-3.0, 0.5, 1.0), (0.0, 90.0, -20.0), (1.0, 0.25, 1.0))
bpy.context.view_layer.update()

exports = [
    ("blender_axes_negz_y_74.fbx", "-Z", "Y", 1.0, True, "FBX_SCALE_NONE"),
    ("blender_axes_y_z_74.fbx", "Y", "Z", 100.0, True, "FBX_SCALE_NONE"),
    ("blender_axes_x_z_74.fbx", "X", "Z", 0.01, True, "FBX_SCALE_NONE"),
    ("blender_axes_negy_x_74.fbx", "-Y", "X", 1.0, False, "FBX_SCALE_NONE"),
    ("blender_axes_units_74.fbx", "-Z", "Y", 1.0, True, "FBX_SCALE_UNITS"),
    ("blender_axes_units_x_74.fbx", "X", "Z", 0.01, True, "FBX_SCALE_UNITS"),
]
for name, forward, up, scale, unit, options in exports:
    bpy.ops.export_scene.fbx(filepath=os.path.join(folder, name), use_selection=False, bake_anim=False,
                             add_leaf_bones=False, axis_forward=forward, axis_up=up, global_scale=scale,
                             apply_unit_scale=unit, apply_scale_options=options, path_mode="AUTO")
