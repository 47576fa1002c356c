# Blender 3.4 (Debian) as a black-box OBJ exporter with its default (new) OBJ writer: the cube "Cube"
# (size 2 at the origin) whose +X face uses the material "Blue" and whose five other faces use "Red",
# exported with bpy.ops.wm.obj_export and its defaults (an "o" line for the object, then "usemtl" lines,
# no "g" lines; normals, UVs, the .mtl beside it).
#   blender -b --factory-startup --python tests/data/obj/make_blender_materials.py -- OUT.obj
import sys

import bpy

out = sys.argv[sys.argv.index("--") + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.mesh.primitive_cube_add(size=2.0)
cube = bpy.context.active_object
cube.name = "Cube"
red = bpy.data.materials.new("Red")
red.diffuse_color = (1.0, 0.0, 0.0, 1.0)
blue = bpy.data.materials.new("Blue")
blue.diffuse_color = (0.0, 0.0, 1.0, 1.0)
cube.data.materials.append(red)
cube.data.materials.append(blue)
for poly in cube.data.polygons:
    poly.material_index = 1 if poly.normal.x > 0.5 else 0
bpy.ops.wm.obj_export(filepath=out)
