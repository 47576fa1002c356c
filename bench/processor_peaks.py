#!/usr/bin/env python3
"""A model's peak memory on 1, 2, 4 ... processors: GNU time's maximum
resident set of the player showing it to its first frame.

    bench/processor_peaks.py --player build/bin/tessarine-player MODEL.fbx
        [--before OTHER_PLAYER] [--road scene|object] [--scale S]
        [--processors 1,2,4,15] [--rounds 1]

The processors are the first N the process may use (`taskset -c`, the way
the player is given fewer processors: its ranges and threads follow its
affinity). The road "scene" (the default) shows the model as an "FBX Scene"
resource (tests/data/player/objects/fbx-one-scene.script, "Scene Scale" S);
"object" as a "3D Object" (whole_frame.py's document, the model 2 units
wide). 640 x 360, one frame, warm shader cache; the frame's MD5 is printed with the peak so
that two builds' frames can be compared. With --before, each row runs both
players in turn. Models: bench/suzanne_make.py (the Suzanne, Scene Scale
0.01), tests/tools/fbx_large_grid.py (grids with and without normals).
"""
import argparse
import glob
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import whole_frame  # noqa: E402


def scene_project(folder, model, scale):
    source = os.path.join(folder, "src")
    os.makedirs(os.path.join(source, "scenes"), exist_ok=True)
    with open(os.path.join(HERE, "..", "tests", "data", "player", "objects", "fbx-one-scene.script")) as f:
        document = f.read().replace("@MODEL@", "model.fbx").replace("@SCALE@", "%g" % scale)
    with open(os.path.join(source, "Tessarine.script"), "w") as f:
        f.write(document)
    os.symlink(os.path.abspath(model), os.path.join(source, "scenes", "model.fbx"))
    archive = os.path.join(folder, "scene.zip")
    subprocess.run(["zip", "-q", "-0", archive, "Tessarine.script", "scenes/model.fbx"], cwd=source, check=True)
    return archive


def peak(player, archive, processors, folder):
    """(maximum resident KiB, wall seconds, frame MD5) of one run."""
    allowed = sorted(os.sched_getaffinity(0))[:processors]
    out = tempfile.mkdtemp(dir=folder)
    # One shader cache for every run (warmed by an untimed run first): a cold
    # cache's compiles would add their own peak.
    env = dict(os.environ, HOME=out, XDG_DATA_HOME=os.path.join(out, "xdg"),
               XDG_CACHE_HOME=os.path.join(folder, "cache"))
    command = ["/usr/bin/time", "-v", "taskset", "-c", ",".join(map(str, allowed)), player, "+nosetup", "1",
               "+nopassword", "+document", archive, "+automatedtesting", "0", os.path.join(out, "frame"),
               "+width", "640", "+height", "360"]
    run = subprocess.run(command, env=env, capture_output=True, text=True)
    rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", run.stderr).group(1))
    wall = re.search(r"Elapsed \(wall clock\) time .*: (\S+)", run.stderr).group(1)
    frames = glob.glob(os.path.join(out, "frame", "*.png"))
    md5 = hashlib.md5(open(frames[0], "rb").read()).hexdigest()[:12] if frames else "no frame"
    shutil.rmtree(out)
    return rss, wall, md5


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("model")
    parser.add_argument("--player", required=True)
    parser.add_argument("--before")
    parser.add_argument("--road", choices=("scene", "object"), default="scene")
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("--processors", default="1,2,4,15")
    parser.add_argument("--rounds", type=int, default=1)
    args = parser.parse_args()
    players = [("before", args.before)] if args.before else []
    players.append(("this", args.player))
    with tempfile.TemporaryDirectory() as folder:
        if args.road == "scene":
            archive = scene_project(folder, args.model, args.scale)
        else:
            archive = whole_frame.write_project(folder, "model", None, 2.0, model_path=args.model)[1]
        for _, player in players:
            peak(player, archive, 1, folder)
        for _ in range(args.rounds):
            for processors in (int(p) for p in args.processors.split(",")):
                for name, player in players:
                    rss, wall, md5 = peak(player, archive, processors, folder)
                    print("%-6s %2d processors  %9d KiB (%5d MiB)  %s  frame %s"
                          % (name, processors, rss, rss // 1024, wall, md5), flush=True)


if __name__ == "__main__":
    main()
