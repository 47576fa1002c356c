# The models of whole_frame.py --model, made by Blender 3.4 (Debian) headless:
#   blender -b --factory-startup --python bench/first_frame_make.py -- OUT_FOLDER
# writes into OUT_FOLDER a smooth-shaded UV sphere of radius 1 (1,002 segments, 501 rings: 1,002,000 triangles once
# its quads are cut in two, 501,004 points) with UVs, as
#   sphere.fbx  binary FBX 7.4 (arrays compressed, as Blender writes them), no animation;
#   sphere.obj  the same as OBJ (UVs and normals, no materials).
# Then, e.g.: whole_frame.py --player build/bin/tessarine-player --model OUT_FOLDER/sphere.fbx --extent 2
# (Blender takes about four minutes to make the sphere.)
import os
import sys

import bpy

out = sys.argv[sys.argv.index("--") + 1]
os.makedirs(out, exist_ok=True)
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.mesh.primitive_uv_sphere_add(segments=1002, ring_count=501, radius=1.0)
bpy.ops.object.shade_smooth()
bpy.ops.export_scene.fbx(filepath=os.path.join(out, "sphere.fbx"), use_selection=False, bake_anim=False,
                         add_leaf_bones=False)
bpy.ops.wm.obj_export(filepath=os.path.join(out, "sphere.obj"), export_selected_objects=False, export_uv=True,
                      export_normals=True, export_materials=False)
