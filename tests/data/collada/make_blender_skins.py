# Blender 3.4 (Debian) as a black-box exporter of a skinned tube under placed nodes:
#   - "Chain": an armature turned 0.6 rad about Z and moved to (1.5, -0.5, 0.25), bones "B0" > "B1" > "B2" > "B3"
#     of one unit each up its Z, every bone keyed in rotation at frames 1, 12 and 30 (30 frames a second)
#   - "Tube": 9 rings of 8 points, parented to the rig one unit up it, weighted to the bones by height, deformed by
#     an armature modifier
# exported as COLLADA (DAE, the default options: sampled "transform" matrices) and as binary FBX 7.4 (baked
# animation, no leaf bones), Blender's own evaluated points of the tube in world space at frames 1, 8, 12 and 20
# written to TXT, and its OBJ of the tube posed at frame 20 (Y up, -Z forward) to OBJ.
#   blender -b --factory-startup --python tests/data/collada/make_blender_skins.py -- DAE FBX TXT OBJ
# (make_fixtures.sh runs it)
import math
import sys

import bmesh
import bpy
from mathutils import Matrix
args = sys.argv[sys.argv.index("--") + 1:]
dae, fbx, txt, obj = args[:4]
bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene
scene.frame_start = 1
scene.frame_end = 30
scene.render.fps = 30

# armature placed off the origin, four bones of one unit up its Z
arm_data = bpy.data.armatures.new("ChainData")
rig = bpy.data.objects.new("Chain", arm_data)
scene.collection.objects.link(rig)
rig.location = (1.5, -0.5, 0.25)
rig.rotation_euler = (0.0, 0.0, 0.6)
bpy.context.view_layer.objects.active = rig
bpy.ops.object.mode_set(mode="EDIT")
names = ["B0", "B1", "B2", "B3"]
previous = None
for i, n in enumerate(names):
    b = arm_data.edit_bones.new(n)
    b.head = (0.0, 0.0, float(i))
    b.tail = (0.0, 0.0, float(i + 1))
    if previous is not None:
        b.parent = previous
        b.use_connect = True
    previous = b
bpy.ops.object.mode_set(mode="OBJECT")

# tube: 8 points a ring, 9 rings from z = 0 to 4 (in the mesh's space), no caps
me = bpy.data.meshes.new("TubeMesh")
bm = bmesh.new()
rings = []
for r in range(9):
    ring = []
    for k in range(8):
        a = 2 * math.pi * k / 8
        ring.append(bm.verts.new((0.3 * math.cos(a), 0.3 * math.sin(a), 0.5 * r - 1.0)))
    rings.append(ring)
for r in range(8):
    for k in range(8):
        bm.faces.new((rings[r][k], rings[r][(k + 1) % 8], rings[r + 1][(k + 1) % 8], rings[r + 1][k]))
bm.to_mesh(me)
bm.free()
tube = bpy.data.objects.new("Tube", me)
scene.collection.objects.link(tube)
tube.parent = rig
tube.matrix_parent_inverse = Matrix.Identity(4)
tube.location = (0.0, 0.0, 1.0)  # the mesh's node is placed one unit up the rig
groups = [tube.vertex_groups.new(name=n) for n in names]
for v in me.vertices:
    h = v.co.z + 1.0  # height along the chain
    f = min(max(h - 0.5, 0.0), 3.0)
    i = min(int(f), 2)
    t = f - i
    if h <= 0.5:
        groups[0].add([v.index], 1.0, "REPLACE")
    elif h >= 3.5:
        groups[3].add([v.index], 1.0, "REPLACE")
    else:
        if 1.0 - t > 0: groups[i].add([v.index], 1.0 - t, "REPLACE")
        if t > 0: groups[i + 1].add([v.index], t, "REPLACE")
mod = tube.modifiers.new("Armature", "ARMATURE")
mod.object = rig

# keys: each bone bends about its X, the last also about Z
keys = {1: (0.0, 0.0), 12: (0.5, 0.3), 30: (-0.4, 0.8)}
for frame, (ax, az) in keys.items():
    for i, n in enumerate(names):
        pb = rig.pose.bones[n]
        pb.rotation_mode = "XYZ"
        pb.rotation_euler = (ax * (1 + 0.3 * i), 0.0, az if i == 3 else 0.1 * az)
        pb.keyframe_insert("rotation_euler", frame=frame)

bpy.ops.object.select_all(action="SELECT")
bpy.ops.wm.collada_export(filepath=dae)
bpy.ops.export_scene.fbx(filepath=fbx, add_leaf_bones=False, bake_anim=True)

# Blender's own skinned points in world space, at frames 1, 8, 12, 20
with open(txt, "w") as out:
    out.write("# Blender 3.4: the tube's evaluated points in world space (x y z), point order of the mesh\n")
    for frame in (1, 8, 12, 20):
        scene.frame_set(frame)
        dg = bpy.context.evaluated_depsgraph_get()
        ev = tube.evaluated_get(dg)
        m = ev.to_mesh()
        out.write("frame %d %d\n" % (frame, len(m.vertices)))
        for v in m.vertices:
            w = ev.matrix_world @ v.co
            out.write("%.6f %.6f %.6f\n" % (w.x, w.y, w.z))
        ev.to_mesh_clear()
scene.frame_set(20)
bpy.ops.object.select_all(action="DESELECT")
tube.select_set(True)
bpy.ops.wm.obj_export(filepath=obj, export_selected_objects=True, export_materials=False, export_uv=False,
                      forward_axis="NEGATIVE_Z", up_axis="Y")
