#!/usr/bin/env python3
"""Many nodes of one skinned COLLADA mesh to the first frame, and a frame after.

Blender's skinned box (tests/data/collada/blender_sampled.dae, a rig of two
bones) shown by COUNT more nodes of its skin controller on a grid, each
bound to the one rig (the player tests' fbx-instances.script document, as
PlayerFbxInstancesTest plays it with 200). The player plays it at WIDTH x
HEIGHT to frame 0 and to frame K; timed: the wall time of both runs, the
warm-up the log reports, and a frame ((T(K) - T(0)) / K). With --before
PATH (another build's player) that build plays in every round too, before
this one, and the last frames of the two are compared pixel for pixel.

Usage: skinned_instances.py --player PATH [--before PATH] [--count N]... [--runs R] [--frames K]
                            [--width W] [--height H] [--keep DIR]
"""

import argparse
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import whole_frame  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
URL = "#Rig_Box-skin"


def repeated(document, count):
    """The document with COUNT new nodes holding a copy of its instance of
    URL at the start of its visual scene (tests/support/ColladaInstances.h,
    ColladaInstancing::Direct, spacing 1)."""
    start = document.find('<instance_controller url="%s"' % URL)
    close = document.find(">", start)
    if document[close - 1] == "/":
        end = close + 1
    else:
        end = document.find("</instance_controller>", close) + len("</instance_controller>")
    instance = document[start:end]
    scene = document.find(">", document.find("<visual_scene"))
    side = int(math.ceil(math.sqrt(count)))
    nodes = "".join('<node id="Copy%d" name="Copy%d"><translate>%f %f 0</translate>%s</node>\n' %
                    (k, k, k % side - side // 2, k // side - side // 2, instance) for k in range(count))
    return document[:scene + 1] + nodes + document[scene + 1:]


def write_archive(folder, count):
    source = os.path.join(folder, "src-%d" % count)
    os.makedirs(os.path.join(source, "scenes"), exist_ok=True)
    shutil.copyfile(os.path.join(ROOT, "tests/data/player/objects/fbx-instances.script"),
                    os.path.join(source, "Tessarine.script"))
    shutil.copyfile(os.path.join(ROOT, "tests/data/collada/blender_camera_light.dae"),
                    os.path.join(source, "scenes", "boxes.dae"))
    with open(os.path.join(ROOT, "tests/data/collada/blender_sampled.dae")) as f:
        rig = f.read()
    with open(os.path.join(source, "scenes", "rigs.dae"), "w") as f:
        f.write(repeated(rig, count))
    archive = os.path.join(folder, "rigs%d.zip" % count)
    if os.path.exists(archive):
        os.remove(archive)
    subprocess.run(["zip", "-q", "-r", archive, "Tessarine.script", "scenes"], cwd=source, check=True)
    return archive


def play(player, archive, frame, folder, cache, width, height):
    """(wall seconds, warm-up seconds from the log, the frame's PNG)."""
    out = os.path.join(folder, "out-rigs")
    shutil.rmtree(out, ignore_errors=True)
    command = [player, "+nosetup", "1", "+nopassword", "+document", archive, "+automatedtesting", str(frame), out,
               "+width", str(width), "+height", str(height)]
    env = dict(whole_frame.player_env(cache), TESSARINE_DEBUG_OUTPUT="1")
    wall, _, result = whole_frame.timed_run(command, env)
    png = os.path.join(out, os.path.splitext(os.path.basename(archive))[0] + ".png")
    if result.returncode != 0 or not os.path.exists(png):
        sys.exit("the player failed (exit %d):\n%s%s" % (result.returncode, result.stdout, result.stderr))
    found = re.search(r"Warm-up took ([0-9.e-]+) seconds", result.stdout + result.stderr)
    return wall, float(found.group(1)) if found else float("nan"), png


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--player", required=True)
    parser.add_argument("--before", metavar="PATH", help="another build's player, played in every round too")
    parser.add_argument("--count", type=int, action="append", help="nodes added (repeatable; default 500)")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--frames", type=int, default=5, help="K: the later frame (default 5)")
    parser.add_argument("--width", type=int, default=640)
    parser.add_argument("--height", type=int, default=360)
    parser.add_argument("--keep", help="folder for the archives and frames (kept)")
    args = parser.parse_args()
    folder = args.keep or tempfile.mkdtemp(prefix="skinned-instances-")
    os.makedirs(folder, exist_ok=True)
    players = ([("before", args.before)] if args.before else []) + [("after", args.player)]
    caches = {label: os.path.join(folder, "shader-cache-" + label) for label, _ in players}
    for count in args.count or [500]:
        archive = write_archive(folder, count)
        for label, player in players:  # fills its shader cache
            play(player, archive, 0, folder, caches[label], args.width, args.height)
        times = {label: {"first": [], "warm-up": [], "frame": []} for label, _ in players}
        last = {}
        load = os.getloadavg()
        for _ in range(args.runs):
            for label, player in players:
                first, warm, _ = play(player, archive, 0, folder, caches[label], args.width, args.height)
                later, _, png = play(player, archive, args.frames, folder, caches[label], args.width, args.height)
                last[label] = os.path.join(folder, "last-%s-%d.png" % (label, count))
                shutil.copyfile(png, last[label])
                times[label]["first"].append(first)
                times[label]["warm-up"].append(warm)
                times[label]["frame"].append((later - first) / args.frames)
        print("%d + 1 skinned nodes at %d x %d, %d rounds, load %.1f / %.1f" %
              (count, args.width, args.height, args.runs, load[0], os.getloadavg()[0]))
        for label, _ in players:
            row = times[label]
            print("  %-7s first frame %7.2f s, warm-up %7.2f s, a frame %7.3f s  (first %s)" %
                  (label, statistics.median(row["first"]), statistics.median(row["warm-up"]),
                   statistics.median(row["frame"]), ", ".join("%.2f" % t for t in row["first"])))
        if args.before:
            same = whole_frame.frame_pixels(last["before"]) == whole_frame.frame_pixels(last["after"])
            print("  last frames before / after: %s" % ("identical" if same else "differ"))


if __name__ == "__main__":
    main()
