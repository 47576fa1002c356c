# Blender 3.4 (Debian) as a black-box OBJ exporter: one small scene holding
#   - "Box": a cube (size 2 at (0, 0, 1)) with UVs and smooth shading; faces 0-2 use the material "Wood"
#     (base colour from the image texture "checker.png" beside this script), faces 3-5 "Paint Red"
#     (plain red, a name with a blank)
#   - "Plane Left": a plane (size 2 at (4, 0, 0)) without material
# exported with bpy.ops.export_scene.obj (objects as "g" groups, smoothing groups, normals, UVs, materials
# into the .mtl beside it, texture paths stripped to the file name).
#   blender -b --factory-startup --python tests/data/obj/make_blender.py -- OUT.obj
# A second mode reads an OBJ back and prints what Blender's importer made of it:
#   blender -b --factory-startup --python tests/data/obj/make_blender.py -- --read IN.obj
import os
import sys

import bpy

args = sys.argv[sys.argv.index("--") + 1:]
bpy.ops.wm.read_factory_settings(use_empty=True)

if args[0] == "--read":
    bpy.ops.import_scene.obj(filepath=args[1], split_mode="ON", use_split_objects=True, use_split_groups=True)
    for obj in sorted(bpy.context.scene.objects, key=lambda o: o.name):
        if obj.type != "MESH":
            continue
        mesh = obj.data
        mats = ",".join(m.name for m in mesh.materials if m)
        print("READBACK %s vertices=%d polygons=%d materials=%s" % (obj.name, len(mesh.vertices), len(mesh.polygons), mats))
    sys.exit(0)

out = args[0]
here = os.path.dirname(os.path.abspath(__file__))

bpy.ops.mesh.primitive_cube_add(size=2.0, location=(0.0, 0.0, 1.0))
box = bpy.context.active_object
box.name = "Box"
bpy.ops.object.shade_smooth()

wood = bpy.data.materials.new("Wood")
wood.use_nodes = True
image = bpy.data.images.load(os.path.join(here, "checker.png"))
tex = wood.node_tree.nodes.new("ShaderNodeTexImage")
tex.image = image
bsdf = wood.node_tree.nodes["Principled BSDF"]
wood.node_tree.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])

red = bpy.data.materials.new("Paint Red")
red.use_nodes = True
red.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = (1.0, 0.0, 0.0, 1.0)

box.data.materials.append(wood)
box.data.materials.append(red)
for i, poly in enumerate(box.data.polygons):
    poly.material_index = 0 if i < 3 else 1

bpy.ops.mesh.primitive_plane_add(size=2.0, location=(4.0, 0.0, 0.0))
plane = bpy.context.active_object
plane.name = "Plane Left"

bpy.ops.export_scene.obj(filepath=out, use_selection=False, use_smooth_groups=True, use_normals=True,
                         use_uvs=True, use_materials=True, use_triangles=False, use_blen_objects=False, group_by_object=True,
                         path_mode="STRIP")
