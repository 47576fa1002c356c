# The input of bench_collada's bridge cases, made by Blender 3.4 (Debian) headless:
#   blender -b --factory-startup --python bench/collada_make.py -- OUT_FOLDER
# writes OUT_FOLDER/collada_sphere.dae: a UV sphere of 1,000 segments and 501 rings (499,000 quads and 2,000
# triangles at the poles: 1,000,000 triangles once triangulated) with UVs and one material, exported as COLLADA
# without triangulation (polygons as Blender holds them) and without animation.
# The benchmark runs it once and keeps the file in the build folder.
import os
import sys

import bpy

out = sys.argv[sys.argv.index("--") + 1]
os.makedirs(out, exist_ok=True)

bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.mesh.primitive_uv_sphere_add(segments=1000, ring_count=501, radius=5.0, calc_uvs=True)
sphere = bpy.context.active_object
sphere.name = "Sphere"
sphere.data.materials.append(bpy.data.materials.new("Skin"))
bpy.ops.wm.collada_export(filepath=os.path.join(out, "collada_sphere.dae"), selected=False, triangulate=False,
                          include_animations=False, apply_modifiers=False, use_texture_copies=False)
