# Blender 3.4 (Debian) as a black-box modeller: a few n-gon faces (convex and concave, 4 to 40 corners, facing many
# ways) written as OBJ without triangulation, the peer input of the triangulation tests.
#   blender -b --factory-startup --python tests/data/fbx/make_ngons.py -- tests/data/fbx/blender_ngons.obj
import math
import sys

import bmesh
import bpy
from mathutils import Euler, Matrix, Vector

out = sys.argv[sys.argv.index("--") + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)
mesh = bpy.data.meshes.new("Ngons")
bm = bmesh.new()


def face(points, rotation, offset):
    frame = Euler(rotation).to_matrix()
    verts = [bm.verts.new(frame @ Vector(p) + Vector(offset)) for p in points]
    bm.faces.new(verts)


def circle(n, radius):
    return [(radius * math.cos(2 * math.pi * i / n), radius * math.sin(2 * math.pi * i / n), 0.0) for i in range(n)]


def star(n, outer, inner):
    points = []
    for i in range(2 * n):
        r = outer if i % 2 == 0 else inner
        a = math.pi * i / n
        points.append((r * math.cos(a), r * math.sin(a), 0.0))
    return points


# Convex: a 24-gon, a 40-gon, a pentagon; concave: stars, an L, a comb; each in its own orientation.
face(circle(24, 1.0), (0.0, 0.0, 0.0), (0, 0, 0))
face(circle(40, 2.0), (math.pi, 0.0, 0.0), (5, 0, 0))
face(circle(5, 0.7), (math.pi / 2, 0.0, 0.0), (0, 5, 0))
face(star(10, 1.5, 0.6), (-math.pi / 2, 0.0, 0.3), (5, 5, 0))
face(star(7, 1.2, 0.4), (0.0, math.pi / 2, 0.0), (0, 0, 5))
face(star(5, 1.0, 0.3), (0.0, -math.pi / 2, 1.0), (5, 0, 5))
face([(0, 0, 0), (2, 0, 0), (2, 1, 0), (1, 1, 0), (1, 3, 0), (0, 3, 0)], (0.7, 0.4, 1.9), (0, 5, 5))
comb = [(0, 0, 0), (5, 0, 0), (5, 2, 0)]
for k in range(4, -1, -1):
    comb += [(k + 0.8, 2, 0), (k + 0.8, 0.6, 0), (k + 0.2, 0.6, 0), (k + 0.2, 2, 0)]
comb += [(0, 2, 0)]
face(comb, (2.2, -0.3, 0.5), (5, 5, 5))
face([(0, 0, 0), (1, 0, 0), (1.2, 1, 0), (0, 1.1, 0)], (0.3, 2.8, 0.0), (10, 0, 0))
face([(0, 0, 0), (1, 0, 0), (0.2, 0.3, 0), (0, 1, 0)], (1.1, 0.0, 2.0), (10, 5, 0))
bm.to_mesh(mesh)
bm.free()
obj = bpy.data.objects.new("Ngons", mesh)
bpy.context.scene.collection.objects.link(obj)
bpy.ops.wm.obj_export(filepath=out, export_selected_objects=False, export_uv=False, export_normals=False,
                      export_materials=False, export_triangulated_mesh=False, forward_axis="Y", up_axis="Z")
