#!/usr/bin/env python3
"""Makes the FBX files whose vertex caches name PC2 and Maya caches (tests/data/fbx/).

    python3 tests/tools/make_fbx_cache_fixtures.py [--fbx-tests build/tests/fbx_tests]

1. The FBX tests write them with the library's own exporter and FbxCache writers (test
   FbxCacheQuadFixtures.WritesThem with TESS_FBX_CACHE_FIXTURE_DIR set):
   - caches/wave.pc2, caches/wave_mcc.xml + .mc (one "mcc" file), caches/wave_mcx.xml + one .mcx per frame:
     5 samples of a unit quad in the XY plane growing by a quarter per sample (Maya frames 1 to 5);
   - cached_quads.fbx: three quads whose vertex caches name those caches by "caches\\<file>" (with a stale
     absolute name), and a cached effect naming wave_mcx.xml;
   - missing_caches.fbx: one quad whose caches name caches\\missing.pc2 (never made) and caches\\broken.pc2.
2. broken.pc2 is wave.pc2 cut after two of its five samples.
3. Checks with peers written apart from the library: the PC2 reader of make_pc2_fixtures.py, the Maya cache
   reader tests/tools/maya_cache.py, xmllint on both descriptions, and fbx_container.py on the FBX files.
The FBX files carry the time they were made; the tests read them, so a remade file needs no other change.
"""

import argparse
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
DATA = os.path.join(ROOT, "tests", "data", "fbx")
sys.path.insert(0, HERE)
import maya_cache  # noqa: E402
from make_pc2_fixtures import read_pc2  # noqa: E402

SAMPLES = 5
CORNERS = [(-0.5, -0.5), (0.5, -0.5), (0.5, 0.5), (-0.5, 0.5)]


def quad(sample):
    s = 1.0 + 0.25 * sample
    return [[x * s, y * s, 0.0] for x, y in CORNERS]


def check_points(got, want, what):
    assert len(got) == len(want), what
    for a, b in zip(got, want):
        assert all(abs(x - y) < 1e-6 for x, y in zip(a, b)), (what, got, want)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--fbx-tests", default=os.path.join(ROOT, "build", "tests", "fbx_tests"))
    args = parser.parse_args()

    caches = os.path.join(DATA, "caches")
    shutil.rmtree(caches, ignore_errors=True)
    env = dict(os.environ, TESS_FBX_CACHE_FIXTURE_DIR=DATA)
    subprocess.check_call([args.fbx_tests, "--gtest_filter=FbxCacheQuadFixtures.WritesThem"], env=env)

    with open(os.path.join(caches, "wave.pc2"), "rb") as f:
        whole = f.read()
    with open(os.path.join(caches, "broken.pc2"), "wb") as f:
        f.write(whole[:32 + 2 * 4 * 12])

    pc2 = read_pc2(os.path.join(caches, "wave.pc2"))
    assert pc2["points"] == 4 and len(pc2["samples"]) == SAMPLES, pc2
    for s, points in enumerate(pc2["samples"]):
        check_points(points, quad(s), "wave.pc2 sample %d" % s)

    for name, fmt, kind in (("wave_mcc", "mcc", 1), ("wave_mcx", "mcx", 2)):
        xml = os.path.join(caches, name + ".xml")
        subprocess.check_call(["xmllint", "--noout", xml])
        cache = maya_cache.read_cache(xml)
        d = cache["description"]
        assert d["format"] == fmt and d["type"] == kind, d
        channel = d["channels"][0]
        assert channel["name"] == "wave" and channel["interpretation"] == "positions", channel
        groups = [(g.get("time", f["start"]), g) for f in cache["files"] for g in f["groups"]]
        assert [t for t, _ in groups] == [250 * (s + 1) for s in range(SAMPLES)], groups
        for s, (_, g) in enumerate(groups):
            check_points(g["channels"][0]["values"], quad(s), "%s frame %d" % (name, s + 1))

    fbx = [os.path.join(DATA, n) for n in ("cached_quads.fbx", "missing_caches.fbx")]
    subprocess.check_call(["/usr/bin/python3", os.path.join(HERE, "fbx_container.py"), "check"] + fbx)
    print("made", ", ".join(sorted(os.listdir(caches))), "and", ", ".join(os.path.basename(p) for p in fbx))


if __name__ == "__main__":
    main()
