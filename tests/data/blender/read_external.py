# Blender, background mode: a particle system whose point cache is the
# external cache folder given, named "ours"; prints every particle's
# location and velocity at the frames given.
#   blender -b --factory-startup --python read_external.py -- FOLDER FRAME...
import sys

import bpy

args = sys.argv[sys.argv.index("--") + 1:]
folder, frames = args[0], [int(f) for f in args[1:]]
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.mesh.primitive_plane_add()
ob = bpy.context.active_object
ob.modifiers.new("particles", 'PARTICLE_SYSTEM')
cache = ob.particle_systems[0].point_cache
cache.use_external = True
cache.filepath = folder
cache.name = "ours"
cache.index = 0
for frame in frames:
    bpy.context.scene.frame_set(frame)
    evaluated = ob.evaluated_get(bpy.context.evaluated_depsgraph_get())
    for p in evaluated.particle_systems[0].particles:
        print("P %d %.6f %.6f %.6f %.6f %.6f %.6f" % ((frame,) + tuple(p.location) + tuple(p.velocity)))
