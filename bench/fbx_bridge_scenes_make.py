# The scene inputs of bench_fbx_bridge's peer cases, made by Blender 3.4 (Debian) headless:
#   blender -b --factory-startup --python bench/fbx_bridge_scenes_make.py -- OUT_FOLDER
# writes into OUT_FOLDER:
#   fbx_bridge_sphere.fbx  a UV sphere of 1,000 segments and 501 rings (499,000 quads and 2,000 triangles at the
#                          poles: 1,000,000 triangles once triangulated) with UVs and one material, binary FBX 7.4
#                          (arrays compressed, as Blender writes them), polygons as Blender holds them;
#   fbx_bridge_many.fbx    800 ico spheres of 4 subdivisions (1,280 triangles, 642 points each) in a 40 x 20 grid,
#                          one material each, no animation.
# The benchmark runs it once and keeps the files in the build folder.
import os
import sys

import bpy

out = sys.argv[sys.argv.index("--") + 1]
os.makedirs(out, exist_ok=True)


def export(name):
    bpy.ops.export_scene.fbx(filepath=os.path.join(out, name), use_selection=False, bake_anim=False,
                             add_leaf_bones=False, embed_textures=False, path_mode="AUTO")


bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.mesh.primitive_uv_sphere_add(segments=1000, ring_count=501, radius=5.0, calc_uvs=True)
sphere = bpy.context.active_object
sphere.name = "Sphere"
sphere.data.materials.append(bpy.data.materials.new("Skin"))
export("fbx_bridge_sphere.fbx")

bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.mesh.primitive_ico_sphere_add(subdivisions=4, radius=0.4, calc_uvs=True)
first = bpy.context.active_object
collection = bpy.context.scene.collection
for i in range(800):
    ball = first if i == 0 else first.copy()
    if i > 0:
        # A mesh of its own for every ball, as a scene of separate models has.
        ball.data = first.data.copy()
        collection.objects.link(ball)
    ball.name = "Ball%03d" % i
    ball.location = (float(i % 40), float(i // 40), 0.0)
    ball.data.materials.clear()
    ball.data.materials.append(bpy.data.materials.new("Paint%03d" % i))
export("fbx_bridge_many.fbx")
