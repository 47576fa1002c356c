#!/usr/bin/env python3
"""Makes the PC2 fixtures of tests/data/cache/ with Blender 3.4 (headless) as the peer.

    python3 tests/tools/make_pc2_fixtures.py [--fbx-tests build/tests/fbx_tests] [--blender blender]

1. Blender's "io_export_pc2" add-on exports an animated 4 x 4 grid (16 points, a shape key moving from frame 1
   to frame 6) as blender_grid.pc2; the positions Blender evaluates at each frame go to blender_grid.json.
   The script checks that the file holds those positions.
2. The FBX tests write fbxcache_written.pc2 through FbxCache::OpenFileForWritePC2 (test
   FbxCachePeerTest.WrittenFileMatchesFixture with TESS_PC2_FIXTURE_DIR set). Blender's "Mesh Cache" modifier
   (format PC2) reads it on a grid of the same point count; the positions it gives at frames 0 to 3 go to
   fbxcache_written_blender.json, and the script checks that they are the values the test wrote.
3. When the tests also wrote fbxcache_roundtrip.pc2 (a PC2 file converted to a Maya cache and back), Blender
   reads it the same way into fbxcache_roundtrip_blender.json, checked against blender_grid.json.
Run it again whenever the fixtures change; the tests only read its outputs.
"""

import argparse
import json
import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.normpath(os.path.join(HERE, "..", "data", "cache"))

GRID_FRAMES = list(range(1, 7))

# The values the C++ test writes: sample s, point p, component c.
WRITTEN_SAMPLES = 4
WRITTEN_POINTS = 16


def written_value(s, p, c):
    return p * 0.5 + s * 1.25 - c * 0.75 + (c == 2) * s * p * 0.125


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def read_pc2(path):
    with open(path, "rb") as f:
        data = f.read()
    sig, version, points, start, rate, samples = struct.unpack_from("<12siiffi", data, 0)
    assert sig == b"POINTCACHE2\0", path
    values = []
    for s in range(samples):
        base = 32 + s * points * 12
        values.append([list(struct.unpack_from("<fff", data, base + p * 12)) for p in range(points)])
    return {"version": version, "points": points, "start": start, "rate": rate, "samples": values}


def close(a, b, tol=1e-5):
    return abs(a - b) <= tol * max(1.0, abs(a), abs(b))


# ---- inside Blender ----

def make_grid(bpy):
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj)
    bpy.ops.mesh.primitive_grid_add(x_subdivisions=3, y_subdivisions=3, size=2.0)
    return bpy.context.active_object


def evaluated_positions(bpy, obj, frame):
    bpy.context.scene.frame_set(frame)
    depsgraph = bpy.context.evaluated_depsgraph_get()
    mesh = obj.evaluated_get(depsgraph).to_mesh()
    points = [[v.co.x, v.co.y, v.co.z] for v in mesh.vertices]
    obj.evaluated_get(depsgraph).to_mesh_clear()
    return points


def blender_export(out_dir):
    import addon_utils
    import bpy

    addon_utils.enable("io_export_pc2", default_set=True)
    grid = make_grid(bpy)
    grid.shape_key_add(name="Basis")
    key = grid.shape_key_add(name="Wave")
    for i, point in enumerate(key.data):
        point.co.z += 0.5 + 0.25 * i
        point.co.x += 0.1 * (i % 3)
    key.value = 0.0
    key.keyframe_insert("value", frame=GRID_FRAMES[0])
    key.value = 1.0
    key.keyframe_insert("value", frame=GRID_FRAMES[-1])
    for curve in grid.data.shape_keys.animation_data.action.fcurves:
        for point in curve.keyframe_points:
            point.interpolation = "LINEAR"
    path = os.path.join(out_dir, "blender_grid.pc2")
    bpy.ops.export_shape.pc2(filepath=path, check_existing=False, rot_x90=False, world_space=False,
                             apply_modifiers=True, range_start=GRID_FRAMES[0], range_end=GRID_FRAMES[-1],
                             sampling="1")
    frames = {str(f): evaluated_positions(bpy, grid, f) for f in GRID_FRAMES}
    with open(os.path.join(out_dir, "blender_grid.json"), "w") as f:
        json.dump({"frames": frames}, f, indent=1)


def blender_mesh_cache(pc2_path, json_path, frames):
    import bpy

    grid = make_grid(bpy)
    modifier = grid.modifiers.new("cache", "MESH_CACHE")
    modifier.cache_format = "PC2"
    modifier.filepath = pc2_path
    result = {str(f): evaluated_positions(bpy, grid, f) for f in frames}
    with open(json_path, "w") as f:
        json.dump({"frames": result}, f, indent=1)


# ---- outside Blender ----

def run_blender(blender, *args):
    command = [blender, "-b", "--factory-startup", "--python", os.path.abspath(__file__), "--"] + list(args)
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


def check_export():
    pc2 = read_pc2(os.path.join(DATA, "blender_grid.pc2"))
    with open(os.path.join(DATA, "blender_grid.json")) as f:
        frames = json.load(f)["frames"]
    assert pc2["version"] == 1 and pc2["points"] == 16, pc2
    assert len(pc2["samples"]) == len(GRID_FRAMES), len(pc2["samples"])
    for i, frame in enumerate(GRID_FRAMES):
        for got, want in zip(pc2["samples"][i], frames[str(frame)]):
            assert all(close(a, b) for a, b in zip(got, want)), (frame, got, want)
    print("blender_grid.pc2: %d samples of %d points match Blender's positions" % (len(GRID_FRAMES), 16))


def check_written():
    with open(os.path.join(DATA, "fbxcache_written_blender.json")) as f:
        frames = json.load(f)["frames"]
    for s in range(WRITTEN_SAMPLES):
        for p in range(WRITTEN_POINTS):
            want = [f32(written_value(s, p, c)) for c in range(3)]
            got = frames[str(s)][p]
            assert all(close(a, b) for a, b in zip(got, want)), (s, p, got, want)
    print("fbxcache_written.pc2: Blender's Mesh Cache gives the written positions at frames 0-%d"
          % (WRITTEN_SAMPLES - 1))


def check_roundtrip():
    with open(os.path.join(DATA, "fbxcache_roundtrip_blender.json")) as f:
        got_frames = json.load(f)["frames"]
    with open(os.path.join(DATA, "blender_grid.json")) as f:
        want_frames = json.load(f)["frames"]
    for i, frame in enumerate(GRID_FRAMES):
        for got, want in zip(got_frames[str(i)], want_frames[str(frame)]):
            assert all(close(a, b) for a, b in zip(got, want)), (frame, got, want)
    print("fbxcache_roundtrip.pc2: Blender's Mesh Cache gives the exported positions")


def main():
    if "--" in sys.argv:
        args = sys.argv[sys.argv.index("--") + 1:]
        if args[0] == "export":
            blender_export(args[1])
        elif args[0] == "meshcache":
            blender_mesh_cache(args[1], args[2], [int(x) for x in args[3].split(",")])
        return
    parser = argparse.ArgumentParser()
    parser.add_argument("--fbx-tests", default=os.path.join(HERE, "..", "..", "build", "tests", "fbx_tests"))
    parser.add_argument("--blender", default="blender")
    options = parser.parse_args()
    os.makedirs(DATA, exist_ok=True)
    run_blender(options.blender, "export", DATA)
    check_export()
    env = dict(os.environ, TESS_PC2_FIXTURE_DIR=DATA)
    subprocess.run([options.fbx_tests, "--gtest_filter=FbxCachePeerTest.Written*"], check=True, env=env,
                   stdout=subprocess.DEVNULL)
    run_blender(options.blender, "meshcache", os.path.join(DATA, "fbxcache_written.pc2"),
                os.path.join(DATA, "fbxcache_written_blender.json"),
                ",".join(str(s) for s in range(WRITTEN_SAMPLES)))
    check_written()
    roundtrip = os.path.join(DATA, "fbxcache_roundtrip.pc2")
    if os.path.exists(roundtrip):
        run_blender(options.blender, "meshcache", roundtrip, os.path.join(DATA, "fbxcache_roundtrip_blender.json"),
                    ",".join(str(i) for i in range(len(GRID_FRAMES))))
        check_roundtrip()


if __name__ == "__main__":
    main()
