# The input of bench_fbx_container: a plane of about 1,000,000 triangles exported by Blender as binary FBX 7.4
# (arrays compressed, as Blender writes them).
#   blender -b --factory-startup --python bench/fbx_container_make.py -- OUT.fbx
# The benchmark runs it once and keeps OUT.fbx in the build folder.
import sys

import bpy

out = sys.argv[sys.argv.index("--") + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)
# 708 x 708 quads, each cut into two triangles on export: 1,002,528 triangles.
bpy.ops.mesh.primitive_grid_add(x_subdivisions=708, y_subdivisions=708, size=10.0)
plane = bpy.context.active_object
plane.name = "Plane"
# A gentle wave, so that the coordinates are not all alike.
for vertex in plane.data.vertices:
    x, y = vertex.co.x, vertex.co.y
    vertex.co.z = 0.1 * ((x * 7.3) % 1.0) * ((y * 3.1) % 1.0)
plane.modifiers.new("Triangles", "TRIANGULATE")
bpy.ops.export_scene.fbx(filepath=out, use_selection=False, use_mesh_modifiers=True, bake_anim=False,
                         add_leaf_bones=False, embed_textures=False, path_mode="AUTO")
