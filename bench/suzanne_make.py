# The Suzanne of the processor peaks (bench/processor_peaks.py), made by Blender 3.4 (Debian) headless:
#   blender -b --factory-startup --python bench/suzanne_make.py -- OUT.fbx [LEVEL]
# writes Blender's monkey (size 2) subdivided LEVEL times (5 by default: 503,808 quads, 504,482 points, 1,007,616
# triangles once its quads are cut in two; 6: 2,015,232 quads, 2,016,578 points, 4,030,464 triangles), smooth-shaded,
# as binary FBX 7.4 (arrays compressed, its normals and UVs by polygon vertex, as Blender writes them), no animation.
# Its unit is the centimetre: shown at "Scene Scale" 0.01 it is about two units wide. Level 5 takes about 10 s,
# level 6 about 40 s.
import os
import sys

import bpy

args = sys.argv[sys.argv.index("--") + 1:]
out = args[0]
level = int(args[1]) if len(args) > 1 else 5
if os.path.dirname(out):
    os.makedirs(os.path.dirname(out), exist_ok=True)
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.mesh.primitive_monkey_add(size=2.0)
monkey = bpy.context.active_object
subdivision = monkey.modifiers.new("Subdivision", "SUBSURF")
subdivision.levels = level
subdivision.render_levels = level
bpy.ops.object.modifier_apply(modifier=subdivision.name)
bpy.ops.object.shade_smooth()
bpy.ops.export_scene.fbx(filepath=out, use_selection=False, bake_anim=False, add_leaf_bones=False)
