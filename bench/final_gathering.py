#!/usr/bin/env python3
"""What "Final Gathering" and "Glass Shading" cost a 640 x 360 frame.

Each node is played in its test document of tests/data/player/postfx3d/
(tessarine-player +automatedtesting, headless, Mesa's llvmpipe):

  final gathering  final-gathering-wall.script: a floor and a wall, one
                   lamp, "Lightmap Size" 256 (65,536 cache points), "Grid
                   Size" 16, direct light off; timed with "Num Bounces" 0
                   and 2.
  glass shading    glass-slab-mirror.script: a refractive slab and a mirror
                   over a few lit boxes.

A steady frame is (T(N) - T(0)) / N for N frames after frame 0 in one
process (median wall times over the runs); a node's cost is the steady
frame with it minus the same document without it (its child link removed).

Usage: final_gathering.py --player PATH --data DIR [--frames N] [--runs R]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 640, 360

CASES = [
    # name, document, node's child link, replacements
    ("final gathering, 0 bounces", "final-gathering-wall.script", "0c61e2a4-9d3b-4f7e-a215-77b1c3d90007", []),
    ("final gathering, 2 bounces", "final-gathering-wall.script", "0c61e2a4-9d3b-4f7e-a215-77b1c3d90007",
     [('"Num Bounces" propertyType="1" numChannels="1" value="0"',
       '"Num Bounces" propertyType="1" numChannels="1" value="2"')]),
    ("glass shading", "glass-slab-mirror.script", "5e1a7c20-3b4d-4e5f-9a6b-7c8d9e0f000a", [("@INDEX@", "1.5")]),
]


def write_project(folder, name, text):
    source = os.path.join(folder, "src-" + name)
    os.makedirs(source, exist_ok=True)
    with open(os.path.join(source, "Tessarine.script"), "w") as f:
        f.write(text)
    archive = os.path.join(folder, name + ".zip")
    if os.path.exists(archive):
        os.remove(archive)
    subprocess.run(["zip", "-q", archive, "Tessarine.script"], cwd=source, check=True)
    return archive


def run_player(player, archive, frames, folder):
    out = os.path.join(folder, "out")
    shutil.rmtree(out, ignore_errors=True)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    command = [player, "+nosetup", "1", "+document", archive, "+automatedtesting", str(frames), out,
               "+width", str(WIDTH), "+height", str(HEIGHT)]
    start = time.perf_counter()
    result = subprocess.run(command, env=env, capture_output=True, text=True)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit("the player failed (exit %d):\n%s%s" % (result.returncode, result.stdout, result.stderr))
    return elapsed


def steady_frame(player, archive, frames, runs, folder):
    firsts, lasts = [], []
    for _ in range(runs):
        firsts.append(run_player(player, archive, 0, folder))
        lasts.append(run_player(player, archive, frames, folder))
    return (statistics.median(lasts) - statistics.median(firsts)) / frames


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--player", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--frames", type=int, default=10)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        for index, (name, document, node, replacements) in enumerate(CASES):
            with open(os.path.join(args.data, document)) as f:
                text = f.read()
            for old, new in replacements:
                text = text.replace(old, new)
            link = '<ChildLink guid="%s" subNodeId=""/>' % node
            if link not in text:
                sys.exit("%s: no child link %s" % (document, node))
            with_node = steady_frame(args.player, write_project(folder, "with%d" % index, text), args.frames,
                                     args.runs, folder)
            without = steady_frame(args.player, write_project(folder, "without%d" % index, text.replace(link, "")),
                                   args.frames, args.runs, folder)
            print("%-28s %8.1f ms a frame (%.1f ms with the node, %.1f ms without)"
                  % (name, 1000 * (with_node - without), 1000 * with_node, 1000 * without))


if __name__ == "__main__":
    main()
