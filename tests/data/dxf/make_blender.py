# Debian's Blender 3.4 with its DXF add-ons, run headless:
#   blender -b --factory-startup --python make_blender.py -- export <folder>
#       writes blender_3dfaces.dxf (3DFACEs) and blender_polyface.dxf (polyface meshes) with io_export_dxf from a
#       scene of a cube (layer "Cube", red material) moved to (2, 0, 1) and a plane scaled by 3
#       (layer "Plane", by layer)
#   blender -b --factory-startup --python make_blender.py -- import <file.dxf>
#       imports a DXF with io_import_dxf and prints, per mesh object sorted by name, its name, vertex count,
#       polygon count and rounded world-space bounds (how the writer's output was checked when it was made)
import sys

import addon_utils
import bpy

args = sys.argv[sys.argv.index("--") + 1:]
mode = args[0]

for obj in list(bpy.data.objects):
    bpy.data.objects.remove(obj, do_unlink=True)

if mode == "export":
    folder = args[1]
    addon_utils.enable("io_export_dxf", default_set=True)
    bpy.ops.mesh.primitive_cube_add(size=2, location=(2, 0, 1))
    cube = bpy.context.active_object
    cube.name = "Cube"
    cube.data.name = "Cube"
    red = bpy.data.materials.new("Red")
    red.diffuse_color = (1, 0, 0, 1)
    cube.data.materials.append(red)
    bpy.ops.mesh.primitive_plane_add(size=2, location=(0, 0, 0))
    plane = bpy.context.active_object
    plane.name = "Plane"
    plane.data.name = "Plane"
    plane.scale = (3, 3, 3)
    bpy.context.view_layer.update()
    for obj in (cube, plane):
        obj.select_set(True)
    for mesh_as, name in (("3DFACEs", "blender_3dfaces.dxf"), ("POLYFACE", "blender_polyface.dxf")):
        bpy.ops.export.dxf(filepath=f"{folder}/{name}", mesh_as=mesh_as, entitylayer_from="obj.data.name",
                           apply_modifiers=True, onlySelected=True, verbose=True)
else:
    addon_utils.enable("io_import_dxf", default_set=True)
    bpy.ops.import_scene.dxf(filepath=args[1])
    for obj in sorted(bpy.data.objects, key=lambda o: o.name):
        if obj.type != "MESH":
            continue
        points = [obj.matrix_world @ v.co for v in obj.data.vertices]
        low = [round(min(p[k] for p in points), 4) for k in range(3)]
        high = [round(max(p[k] for p in points), 4) for k in range(3)]
        print("MESH", obj.name, len(obj.data.vertices), len(obj.data.polygons), low, high)
