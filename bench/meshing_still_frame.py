#!/usr/bin/env python3
"""The steady frame of a still field meshed by marching cubes, beside its floor.

The document is the player tests' marching-cubes document
(tests/data/player/meshing/marching-cubes.script: a sphere smooth-united
with a box repeated along x, meshed by marching cubes and lit by a
directional light in the deferred renderer) at a 128^3 grid; nothing in it
moves. The floor is the same document without the meshing root (the root
node's link to it taken out): the frame's cost without the mesher.

Each is played by tessarine-player +automatedtesting at WIDTH x HEIGHT,
writing frames K, K + 1 and K + N; the files' modification times give the
steady frame inside the run (N - 1 frames less one frame write, as
whole_frame.py --steady times it). With --before PATH (another build's
player) that build plays the meshed document in every round too, before
this one, with a shader cache of its own, and its last frame is compared
pixel for pixel with this build's (the count of differing pixels).

Usage: meshing_still_frame.py --player PATH [--before PATH] [--runs R] [--frames N]
                              [--width W] [--height H] [--keep DIR]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import final_gathering  # noqa: E402
import whole_frame  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MESHER_LINK = '<ChildLink guid="3e5c0000-0000-4000-8000-000000000003" subNodeId=""/>'
FIRST = 5


def write_archives(folder, grid):
    with open(os.path.join(ROOT, "tests/data/player/meshing/marching-cubes.script")) as f:
        text = f.read()
    for token, value in (("@GRIDWIDTH@", grid), ("@GRIDHD@", grid), ("@METHOD@", "0"), ("@EXTRACHILD@", ""),
                         ("@EXTRANODE@", "")):
        text = text.replace(token, value)
    # The root node's first link to the mesher is its child link.
    floor = text.replace(MESHER_LINK, "", 1)
    archives = {}
    for name, document in (("meshed", text), ("floor", floor)):
        archives[name] = final_gathering.write_project(folder, name, document)
    return archives


def steady_frame(player, archive, frames, folder, cache, width, height):
    """(ms a frame inside the run, the last frame's PNG)."""
    out = os.path.join(folder, "out-still")
    shutil.rmtree(out, ignore_errors=True)
    command = [player, "+nosetup", "1", "+nopassword", "+document", archive, "+automatedtesting", str(frames), out,
               "+width", str(width), "+height", str(height), "+automatedtestingalso", str(FIRST),
               "+automatedtestingalso", str(FIRST + 1)]
    _, _, result = whole_frame.timed_run(command, whole_frame.player_env(cache))
    name = os.path.splitext(os.path.basename(archive))[0]
    last = os.path.join(out, name + ".png")
    if result.returncode != 0 or not os.path.exists(last):
        sys.exit("the player failed (exit %d):\n%s%s" % (result.returncode, result.stdout, result.stderr))
    at = [os.stat(os.path.join(out, "%s-%d.png" % (name, k))).st_mtime_ns * 1e-9 for k in (FIRST, FIRST + 1)]
    end = os.stat(last).st_mtime_ns * 1e-9
    inside = ((end - at[1]) - (at[1] - at[0])) / (frames - FIRST - 2)
    return inside * 1e3, last


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--player", required=True)
    parser.add_argument("--before", metavar="PATH", help="another build's player, played in every round too")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--frames", type=int, default=30, help="frames after frame %d (default 30)" % FIRST)
    parser.add_argument("--width", type=int, default=1920)
    parser.add_argument("--height", type=int, default=1080)
    parser.add_argument("--grid", default="128")
    parser.add_argument("--keep", help="folder for the archives and frames (kept)")
    args = parser.parse_args()
    folder = args.keep or tempfile.mkdtemp(prefix="meshing-still-")
    os.makedirs(folder, exist_ok=True)
    archives = write_archives(folder, args.grid)
    frames = FIRST + 1 + args.frames
    players = ([("before", args.before)] if args.before else []) + [("after", args.player)]
    caches = {label: os.path.join(folder, "shader-cache-" + label) for label, _ in players}
    for label, player in players:  # fills its shader cache
        steady_frame(player, archives["meshed"], FIRST + 3, folder, caches[label], args.width, args.height)
    times = {key: [] for key in ["floor"] + [label for label, _ in players]}
    last = {}
    load = os.getloadavg()
    for _ in range(args.runs):
        for label, player in players:
            ms, png = steady_frame(player, archives["meshed"], frames, folder, caches[label], args.width,
                                   args.height)
            last[label] = os.path.join(folder, "last-%s.png" % label)
            shutil.copyfile(png, last[label])
            times[label].append(ms)
        ms, _ = steady_frame(args.player, archives["floor"], frames, folder, caches["after"], args.width,
                             args.height)
        times["floor"].append(ms)
    print("steady frame at %d x %d, grid %s^3, %d rounds, load %.1f / %.1f" %
          (args.width, args.height, args.grid, args.runs, load[0], os.getloadavg()[0]))
    floor = statistics.median(times["floor"])
    for key in times:
        median = statistics.median(times[key])
        print("  %-7s %8.1f ms (%s) %6.2f floors" %
              (key, median, ", ".join("%.1f" % t for t in times[key]), median / floor if floor > 0 else 0))
    if args.before:
        # Pixels that differ between the two builds' last frames of the last
        # round (the GPU mesher's appends may order a mesh differently from
        # one meshing to the next, so one build's runs can differ too).
        compare = subprocess.run(["compare", "-metric", "AE", last["before"], last["after"], "null:"],
                                 capture_output=True, text=True)
        same = whole_frame.frame_pixels(last["before"]) == whole_frame.frame_pixels(last["after"])
        print("  last frames before / after: %s (%s pixels differ)" %
              ("identical" if same else "differ", compare.stderr.strip()))


if __name__ == "__main__":
    main()
