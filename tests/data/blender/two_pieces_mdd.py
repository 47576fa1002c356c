# Two cubes of one mesh that part (a shape key moves each outwards along x)
# while the object turns about z, exported with Blender's MDD add-on. The
# mesh is written as an OBJ in Blender's own point order, so that the
# cache's points are the model's.
#   blender -b --factory-startup --python two_pieces_mdd.py -- out.mdd out.obj
import sys

import bpy
from mathutils import Vector

argv = sys.argv[sys.argv.index("--") + 1:]
bpy.ops.preferences.addon_enable(module="io_shape_mdd")
scene = bpy.context.scene
for existing in list(bpy.data.objects):
    bpy.data.objects.remove(existing)
bpy.ops.mesh.primitive_cube_add(size=1.0, location=(-0.75, 0, 0))
bpy.ops.mesh.primitive_cube_add(size=1.0, location=(0.75, 0, 0))
for piece in bpy.data.objects:
    piece.select_set(True)
bpy.ops.object.join()
obj = bpy.context.view_layer.objects.active
bpy.ops.object.transform_apply(location=True, rotation=True, scale=True)

obj.shape_key_add(name="Basis")
apart = obj.shape_key_add(name="Apart")
for i, v in enumerate(obj.data.vertices):
    apart.data[i].co = v.co + Vector((-1.25 if v.co.x < 0 else 1.25, 0, 0))
apart.value = 0.0
apart.keyframe_insert("value", frame=1)
apart.value = 1.0
apart.keyframe_insert("value", frame=10)
obj.rotation_euler = (0, 0, 0)
obj.keyframe_insert("rotation_euler", frame=1)
obj.rotation_euler = (0, 0, 0.5)
obj.keyframe_insert("rotation_euler", frame=10)

bpy.ops.export_shape.mdd(filepath=argv[0], frame_start=1, frame_end=10, fps=25)
scene.frame_set(1)
with open(argv[1], "w") as out:
    for v in obj.data.vertices:
        p = obj.matrix_world @ v.co
        out.write("v %.6f %.6f %.6f\n" % (p.x, p.y, p.z))
    for polygon in obj.data.polygons:
        out.write("f " + " ".join(str(i + 1) for i in polygon.vertices) + "\n")
