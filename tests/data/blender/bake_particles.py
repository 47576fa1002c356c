# Blender, background mode: bakes a small particle system to a disk cache
# ("theirs", frames 1 to 5) beside a .blend saved in the folder given, then
# prints every particle's location and velocity at frame 4.
#   blender -b --factory-startup --python bake_particles.py -- FOLDER
import os
import sys

import bpy

folder = sys.argv[sys.argv.index("--") + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.mesh.primitive_plane_add()
ob = bpy.context.active_object
ob.modifiers.new("particles", 'PARTICLE_SYSTEM')
psys = ob.particle_systems[0]
psys.settings.count = 6
psys.settings.frame_start = 1
psys.settings.frame_end = 1
psys.settings.lifetime = 100
scene = bpy.context.scene
scene.frame_end = 5
cache = psys.point_cache
cache.name = "theirs"
cache.frame_end = 5
bpy.ops.wm.save_as_mainfile(filepath=os.path.join(folder, "bake.blend"))
cache.use_disk_cache = True
with bpy.context.temp_override(point_cache=cache, scene=scene, active_object=ob, object=ob):
    bpy.ops.ptcache.bake(bake=True)
scene.frame_set(4)
evaluated = ob.evaluated_get(bpy.context.evaluated_depsgraph_get())
for p in evaluated.particle_systems[0].particles:
    print("P 4 %.6f %.6f %.6f %.6f %.6f %.6f" % (tuple(p.location) + tuple(p.velocity)))
