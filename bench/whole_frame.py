#!/usr/bin/env python3
"""Whole frame against f3d: one lit model at 1920 x 1080, headless, llvmpipe.

The model is a generated bumpy torus of 100,800 triangles (360 x 140 quads,
each split in two, with smooth vertex normals), tilted so that its ring and
its hole are both seen. Both programs render it at 1920 x 1080 on Mesa's
llvmpipe and write the frame as a PNG:

  ours  tessarine-player +automatedtesting K, with a project archive whose
        document holds the model as an object resource shown by a 3D object
        node, the root node's perspective camera and one "Directional
        Light". The player renders frames 0..K and writes frame K. It runs
        without a display (surfaceless EGL).
  f3d   f3d --output=FILE --resolution=1920,1080 MODEL, under one Xvfb
        server started by this script (f3d needs an X display). f3d lights
        the model with its own default lights; it has no option for a
        single directional light.

Measured, each as the median wall time of several runs (start of the
process to its exit):

  first frame   one frame: start-up, loading the model, the first frame and
                writing it. Ours: +automatedtesting 0. f3d: --output alone.
  start-up      the same on a tiny model (a 12-triangle box): the part of
                the first frame that does not depend on the model.
  cold start    ours only: the first frame with an empty shader cache, so
                that every effect compiles (a first start); the other runs
                share a cache folder that one untimed run filled (the
                second start, which users see from then on).
  steady frame  the cost of one more frame once everything is loaded:
                ours (T(N) - T(0)) / N, N frames after frame 0 in the same
                process. f3d renders once per event of an interaction log
                (--interaction-test-play) before writing its --output: a
                log dragging the camera round with N mouse moves renders N
                more frames, so (F(N) - F(0)) / N, F(0) playing a log with
                the button pressed and released only.

Each run's PNG is checked (size, not all background) so a failed render is
not timed as a fast one. The machine's load average is printed with the
figures; the benchmark is meant to be compared on a quiet machine.

  split         the parts of our first frame that the player's log times
                (reading the OBJ file, making its meshes, the layer and its
                GPU resources, the whole resource load, the four warm-up
                passes), torus and box, and the model's share of each (the
                torus's less the box's). --split prints only these.

  starts        with --before PATH (another build's player): the first and
                second start of the torus and of the box, each run
                alternating between that build and this one, wall and CPU
                time (the player's own and its threads', from the
                children's resource usage) as medians.

The steady frame on a busy machine: --steady times only the steady frame,
ours and f3d's runs interleaved round by round (so that a change of the
machine's load falls on both alike), both also inside one run (f3d's
through the glXSwapBuffers interposer frame_times.c, built with cc), and
the CPU time of a frame of both (see steady() below); --busy K keeps K processors
busy meanwhile (stress-ng --cpu K when it is installed, else K busy Python
processes), each stopped by its process id.

  model         with --model FILE (FBX, OBJ: any file both programs read;
                repeatable): the first frame of that model, ours through a
                "3D Object" beside f3d's, the runs interleaved (and with
                --before PATH that build's too, its frame compared pixel for
                pixel with ours), medians of wall time and of each run's peak
                resident memory, the player's own "load" and "warm-up"
                figures from its log. --extent gives the model's size (2 for
                a unit sphere) and --fill the part of the frame's height it
                fills (by default as much as f3d's framing covers, so that
                both shade the same pixels).
                With --scene the document shows the model as users'
                imported-scene documents do: an FBX scene resource on an
                "Imported 3D Scene" node, seen through a "Camera" node
                (where the root's camera stood), beside the light.
                Pinned to two processors (taskset), each timed run is
                tagged by where the host kept them just before it: "s"
                sharing a cache, "x" apart (cache_pair.c, built with cc),
                and each build's CPU time is also given by placement beside
                f3d's: on llvmpipe our draw costs more CPU apart, f3d's
                about the same.
                Within a round the builds run in a fixed order and f3d last;
                the build that runs second is often the faster, whichever it
                is (by up to 300 ms at 1M triangles): --alternate lets the two
                builds take turns at going first, --settle S rests S seconds
                before each timed run. --password P writes the project
                archive encrypted with P (Info-ZIP's zip -P), as users'
                projects are, and gives the player P
                (TESSARINE_ARCHIVE_PASSWORD) in place of +nopassword.

Usage: whole_frame.py --player PATH [--frames N] [--runs R] [--keep DIR]
       whole_frame.py --player PATH --model FILE [--model FILE] [--extent E] [--scene] [--before PATH] [--runs R]
                      [--alternate] [--settle S] [--password P]
       whole_frame.py --player PATH --steady [--busy K] [--frames N] [--runs R] [--before PATH]
       whole_frame.py --player PATH --before PATH [--starts-only]
       whole_frame.py --player PATH --split [--runs R]
       whole_frame.py --player PATH --smoke DIR   (a small model, 2 frames
       at 160 x 90, checks the frame is drawn and lit; no timing, no f3d)
"""

import argparse
import math
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 1920, 1080
BACKGROUND = (0.1, 0.1, 0.1)

# The root node's perspective camera stands 10 units back with zoom 3.2; the
# model (radius about 1.45) is scaled to fill about 60% of the frame's height.
CAMERA_DISTANCE = 10.0
CAMERA_ZOOM = 3.2
# f3d frames a model by its bounds: a unit sphere at 1920 x 1080 covers
# 291,404 pixels of its frame (a disc 609 pixels across, 0.564 of the
# height). --model scales ours to cover as many (0.6 covered 334,811, 15%
# more pixels to shade), so that the two draws shade the same pixels.
F3D_FILL = 0.56


def torus_obj(major_steps, minor_steps, bumps=True):
    """A torus (radii 1 and 0.4, bumped) tilted 35 degrees about x, as OBJ
    text with positions, normals and triangles."""
    big, small = 1.0, 0.4
    tilt = math.radians(35.0)
    ct, st = math.cos(tilt), math.sin(tilt)

    def point(i, j):
        u = 2.0 * math.pi * i / major_steps
        v = 2.0 * math.pi * j / minor_steps
        r = small * (1.0 + (0.08 * math.sin(12 * u) * math.sin(6 * v) if bumps else 0.0))
        x = (big + r * math.cos(v)) * math.cos(u)
        y = (big + r * math.cos(v)) * math.sin(u)
        z = r * math.sin(v)
        return (x, y * ct - z * st, y * st + z * ct)

    grid = [[point(i, j) for j in range(minor_steps)] for i in range(major_steps)]
    lines = ["# bumpy torus, %d triangles" % (2 * major_steps * minor_steps)]
    normals = []
    for i in range(major_steps):
        for j in range(minor_steps):
            p = grid[i][j]
            a = grid[(i + 1) % major_steps][j]
            b = grid[i - 1][j]
            c = grid[i][(j + 1) % minor_steps]
            d = grid[i][j - 1]
            du = [a[k] - b[k] for k in range(3)]
            dv = [c[k] - d[k] for k in range(3)]
            n = (du[1] * dv[2] - du[2] * dv[1], du[2] * dv[0] - du[0] * dv[2], du[0] * dv[1] - du[1] * dv[0])
            length = math.sqrt(sum(x * x for x in n)) or 1.0
            lines.append("v %.6f %.6f %.6f" % p)
            normals.append("vn %.6f %.6f %.6f" % tuple(x / length for x in n))
    lines += normals

    def index(i, j):
        return (i % major_steps) * minor_steps + (j % minor_steps) + 1

    for i in range(major_steps):
        for j in range(minor_steps):
            a, b, c, d = index(i, j), index(i + 1, j), index(i + 1, j + 1), index(i, j + 1)
            lines.append("f %d//%d %d//%d %d//%d" % (a, a, b, b, c, c))
            lines.append("f %d//%d %d//%d %d//%d" % (a, a, c, c, d, d))
    return "\n".join(lines) + "\n"


def box_obj():
    """A unit cube: 12 triangles."""
    corners = [(x, y, z) for x in (-0.5, 0.5) for y in (-0.5, 0.5) for z in (-0.5, 0.5)]
    faces = [(1, 2, 4, 3), (5, 7, 8, 6), (1, 5, 6, 2), (3, 4, 8, 7), (1, 3, 7, 5), (2, 6, 8, 4)]
    lines = ["v %g %g %g" % c for c in corners]
    for a, b, c, d in faces:
        lines.append("f %d %d %d" % (a, b, c))
        lines.append("f %d %d %d" % (a, c, d))
    return "\n".join(lines) + "\n"


def guid(n):
    return "5b1d0c4e-2a7f-4c19-8e3d-7f60a1b2c3%02x" % n


def document(model_file, scale, scene=False):
    """The player's document: the model as an object resource on a 3D object
    node, the root's perspective camera and one directional light; with
    scene, the model as an FBX scene resource on an "Imported 3D Scene"
    node, seen through a "Camera" node."""
    bg = ",".join("%g" % c for c in BACKGROUND) + ",1"

    def effect(class_id, name, n, groups, extra=""):
        body = "".join(
            '\t\t\t\t\t<GRP name="%s">\n%s\t\t\t\t\t</GRP>\n'
            % (g, "".join('\t\t\t\t\t\t<PRP name="%s" propertyType="%d" numChannels="%d" value="%s"/>\n' % p
                          for p in props))
            for g, props in groups)
        return ('\t\t\t<Effect classId="%s" name="%s" guid="%s" rect="0 %d 130 22">\n'
                '\t\t\t\t<Time>\n\t\t\t\t\t<Segment start="0" end="100000"/>\n\t\t\t\t</Time>\n'
                '\t\t\t\t<PropertyManager>\n%s\t\t\t\t</PropertyManager>\n%s\t\t\t</Effect>\n'
                % (class_id, name, guid(n), 40 * n, body, extra))

    root = effect("D8716FA9-188C-4B31-BF77-BD48D6BF39B0", "Root Node", 1, [
        ("Attributes", [("Background Colour", 1, 4, bg), ("Clear Screen Enabled", 1, 1, "1"),
                        ("Current Camera", 1, 1, "0"), ("Deferred Rendering", 1, 1, "0")]),
        ("Perspective Camera", [("Perspective Camera Position Z", 1, 1, "%g" % -CAMERA_DISTANCE),
                                ("Perspective Camera Zoom", 1, 1, "%g" % CAMERA_ZOOM)]),
    ], "".join('\t\t\t\t<ChildLink guid="%s"/>\n' % guid(n) for n in ((2, 3, 4) if scene else (2, 3))))
    light = effect("EF1B8544-7F83-4076-AF2E-30A21CDF6608", "Sun", 2, [
        ("Transform", [("Rotation Heading", 1, 1, "-30"), ("Rotation Pitch", 1, 1, "-20")]),
        ("Attributes", [("Colour", 1, 4, "1,1,1,1"), ("Brightness", 1, 1, "1")]),
    ])
    s = "%g" % scale
    transform = ("Transform", [("Scale X", 1, 1, s), ("Scale Y", 1, 1, s), ("Scale Z", 1, 1, s)])
    if scene:
        # Blender writes centimetres: the scene's scale makes them units.
        model = effect("323A7C44-458B-45A9-B568-61458E37AA3D", "Model", 3, [
            transform, ("Attributes", [("Lightwave Scene", 2, 1, "1")])])
        model += effect("A1F00298-AE71-43C2-B044-72FFE4D19DB0", "Camera", 4, [
            ("Transform", [("Position Z", 1, 1, "%g" % -CAMERA_DISTANCE)]),
            ("Attributes", [("Zoom", 1, 1, "%g" % CAMERA_ZOOM)])])
        resource_class = "7AA023C0-21D1-4F0A-A756-FEFE7698E4FB"
        resource_props = [("Filename", 0, 1, model_file), ("Tangent Uv Channel", 1, 1, "0"),
                          ("Compress Textures", 1, 1, "0"), ("Fix Up Rotation Keys", 1, 1, "0"),
                          ("Retain Vertex Data", 1, 1, "0"), ("Flip UVs", 1, 1, "1"), ("Triangulate", 1, 1, "1"),
                          ("Scene Scale", 1, 1, "0.01")]
    else:
        model = effect("CEE5226F-0FCB-4DB0-B20F-5C8D4759B7C1", "Model", 3, [
            transform, ("Attributes", [("Object", 2, 1, "1"), ("Layer Index", 1, 1, "1"), ("Shader", 2, 1, "0")])])
        resource_class = "00AE5BFB-9B31-4550-97E5-8A257EAB9B74"
        resource_props = [("Filename", 0, 1, model_file), ("Tangent Uv Channel", 1, 1, "0"),
                          ("Compress Textures", 1, 1, "0"), ("Retain Vertex Data", 1, 1, "0"),
                          ("Unweld Vertices", 1, 1, "0"), ("Convert Edges To Quads", 1, 1, "0"),
                          ("Flip UVs", 1, 1, "1"), ("Triangulate", 1, 1, "1"), ("Scene Scale", 1, 1, "1"),
                          ("Flip Z Axis", 1, 1, "1")]
    resource = "".join('\t\t\t\t\t<PRP name="%s" propertyType="%d" numChannels="%d" value="%s"/>\n' % p
                       for p in resource_props)
    return ('<Tessarine version="1" isCompiledProject="1" >\n'
            '\t<Settings>\n\t\t<EndBehavior value="0"/>\n\t</Settings>\n'
            '\t<ResourceManager numResources="1">\n'
            '\t\t<Resource id="1" classId="%s">\n'
            '\t\t\t<PropertyManager>\n\t\t\t\t<GRP name="" expand="1">\n%s\t\t\t\t</GRP>\n'
            '\t\t\t</PropertyManager>\n\t\t</Resource>\n\t</ResourceManager>\n'
            '\t<Scene name="Whole Frame" progress="0" id="1">\n'
            '\t\t<Layer name="Model" expanded="1" visible="1" solo="0" guid="%s" colour="255">\n'
            '\t\t\t<Time>\n\t\t\t\t<Segment start="0" end="100000" localOffset="0" anchors="0"/>\n\t\t\t</Time>\n'
            '%s%s%s\t\t</Layer>\n\t</Scene>\n</Tessarine>\n'
            % (resource_class, resource, guid(0), root, light, model))


def write_project(folder, name, model_text, model_extent, model_path=None, scene=False, password=None, fill=0.6):
    """Writes the model (or copies the file at model_path), and the player's
    project archive (Info-ZIP, encrypted with the password when one is
    given) holding it and the document; (model path, archive path)."""
    source = os.path.join(folder, "src-" + name)
    os.makedirs(source, exist_ok=True)
    model_file = name + (os.path.splitext(model_path)[1].lower() if model_path else ".obj")
    if model_path:
        shutil.copyfile(model_path, os.path.join(source, model_file))
    else:
        with open(os.path.join(source, model_file), "w") as f:
            f.write(model_text)
    # `fill` of the frame's height (60% unless asked): the visible height at
    # the model is 2 * distance / zoom.
    scale = fill * 2.0 * CAMERA_DISTANCE / CAMERA_ZOOM / model_extent
    with open(os.path.join(source, "Tessarine.script"), "w") as f:
        f.write(document(model_file, scale, scene))
    archive = os.path.join(folder, name + ".zip")
    if os.path.exists(archive):
        os.remove(archive)
    subprocess.run(["zip", "-q"] + (["-P", password] if password else []) + [archive, "Tessarine.script", model_file],
                   cwd=source, check=True)
    return os.path.join(source, model_file), archive


def frame_stats(png):
    """(width, height, pixels that are not the background, distinct colours)
    of a PNG, as ImageMagick reads it."""
    size = subprocess.run(["identify", "-format", "%w %h", png], capture_output=True, text=True,
                          check=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    data = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], capture_output=True,
                          check=True).stdout
    bg = bytes(int(round(c * 255)) for c in BACKGROUND)
    near = [bytes(range(max(0, c - 3), min(255, c + 3) + 1)) for c in bg]
    colours = {}
    for i in range(0, len(data) - 2, 3):
        rgb = data[i:i + 3]
        colours[rgb] = colours.get(rgb, 0) + 1
    covered = 0
    drawn = 0
    for rgb, count in colours.items():
        if not all(rgb[k] in near[k] for k in range(3)):
            covered += count
            drawn += 1
    return width, height, covered, drawn


def frame_pixels(png):
    """The PNG's size and pixels (RGBA, 8 bits a channel) as ImageMagick
    reads them: two builds' frames compare by what they show, not by how
    their files were deflated."""
    return subprocess.run(["convert", png, "-depth", "8", "-format", "%w %h\n", "-write", "info:-", "rgba:-"],
                          capture_output=True, check=True).stdout


def player_env(cache, password=None):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env["TESSARINE_SHADER_CACHE"] = cache
    if password:
        env["TESSARINE_ARCHIVE_PASSWORD"] = password
    return env


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def password_options(password):
    """The player's arguments for a project archive without a password, or
    none where the password comes through the environment (player_env)."""
    return [] if password else ["+nopassword"]


def run_player(player, archive, frames, folder, width, height, cache=None, log=None, password=None):
    """Wall time of one player run rendering frames 0..frames, and its PNG.
    The shader cache is the folder's shared one unless another is given;
    with `log` the player writes its log file there."""
    out = os.path.join(folder, "out-player")
    shutil.rmtree(out, ignore_errors=True)
    command = [player, "+nosetup", "1"] + password_options(password) + [
        "+document", archive, "+automatedtesting", str(frames), out, "+width", str(width), "+height", str(height)]
    if log:
        command[1:1] = ["+logfile", log]
    start = time.perf_counter()
    env = player_env(cache or os.path.join(folder, "shader-cache"), password)
    result = subprocess.run(command, env=env, capture_output=True, text=True)
    elapsed = time.perf_counter() - start
    png = os.path.join(out, os.path.splitext(os.path.basename(archive))[0] + ".png")
    if result.returncode != 0 or not os.path.exists(png):
        sys.exit("the player failed (exit %d):\n%s%s" % (result.returncode, result.stdout, result.stderr))
    return elapsed, png


SPLIT_PARTS = (
    ("reading the OBJ file", r"OBJ \S+: read ([0-9.e-]+) s"),
    ("making the meshes", r", meshes ([0-9.e-]+) s"),
    ("the layer and its GPU resources", r", layer and GPU resources ([0-9.e-]+) s"),
    ("the whole resource load", r"Resource \S+ load took ([0-9.e-]+) seconds"),
    ("the warm-up (four passes)", r"Warm-up took ([0-9.e-]+) seconds"),
)


def peak_run(command, env):
    """(wall seconds, peak resident MiB, return code, stdout + stderr, CPU
    seconds) of a run, under /usr/bin/time -v, which reports that run's own
    peak and its user and system time (its threads' too)."""
    report = tempfile.NamedTemporaryFile(prefix="time-", suffix=".txt", delete=False)
    report.close()
    start = time.perf_counter()
    result = subprocess.run(["/usr/bin/time", "-v", "-o", report.name] + command, env=env, capture_output=True,
                            text=True)
    elapsed = time.perf_counter() - start
    text = open(report.name).read()
    os.remove(report.name)
    found = re.search(r"Maximum resident set size \(kbytes\): (\d+)", text)
    cpu = sum(float(m.group(1)) for m in re.finditer(r"(?:User|System) time \(seconds\): ([0-9.]+)", text))
    return elapsed, int(found.group(1)) / 1024.0 if found else float("nan"), result.returncode, \
        result.stdout + result.stderr, cpu


def model_first_frames(args):
    """The first frame of each --model file: ours (and --before's) beside
    f3d's, interleaved run by run."""
    if not shutil.which("f3d"):
        sys.exit("f3d is not installed (scripts/install-deps)")
    folder = args.keep or tempfile.mkdtemp(prefix="model-frame-")
    os.makedirs(folder, exist_ok=True)
    builds = ([("before", args.before)] if args.before else []) + [("this", args.player)]
    print("first frame at %dx%d, llvmpipe; %d runs each, interleaved" % (WIDTH, HEIGHT, args.runs), flush=True)
    load_before = os.getloadavg()
    rows = []
    placement = CachePlacement(folder)
    with Xvfb() as x:
        for n, path in enumerate(args.model):
            name = "model%d" % n
            _, archive = write_project(folder, name, None, args.extent, model_path=os.path.abspath(path),
                                       scene=args.scene, password=args.password, fill=args.fill)
            check = expect_frame(WIDTH, HEIGHT, os.path.basename(path))
            cache = os.path.join(folder, "shader-cache")
            for _, player in builds:
                run_player(player, archive, 0, folder, WIDTH, HEIGHT, cache, password=args.password)  # fills it
            times = {b: [] for b, _ in builds + [("f3d", None)]}
            parts = {b: {"load": [], "warm-up": []} for b, _ in builds}
            frames = {}
            for run in range(args.runs):
                # With --alternate the two builds take turns at going first (the
                # second of a round is often the faster, whichever it is).
                order = builds[::-1] if args.alternate and run % 2 else builds
                for build, player in order:
                    out = os.path.join(folder, "out-" + build)
                    shutil.rmtree(out, ignore_errors=True)
                    log = os.path.join(folder, "player-%s.log" % build)
                    if os.path.exists(log):
                        os.remove(log)
                    command = [player, "+logfile", log, "+nosetup", "1"] + password_options(args.password) + [
                        "+document", archive, "+automatedtesting", "0", out, "+width", str(WIDTH), "+height",
                        str(HEIGHT)]
                    time.sleep(args.settle)
                    where = placement.ask()
                    wall, peak, code, text, cpu = peak_run(command, player_env(cache, args.password))
                    png = os.path.join(out, name + ".png")
                    if code != 0 or not os.path.exists(png):
                        sys.exit("the player (%s) failed (exit %d):\n%s" % (build, code, text))
                    check(png)
                    if build not in frames:
                        frames[build] = frame_pixels(png)
                    times[build].append((wall, peak, cpu, where))
                    logged = open(log, errors="replace").read()
                    for part, pattern in (("load", r"Resource \S+ load took ([0-9.e-]+) seconds"),
                                          ("warm-up", r"Warm-up took ([0-9.e-]+) seconds")):
                        found = re.search(pattern, logged)
                        parts[build][part].append(float(found.group(1)) if found else float("nan"))
                png = os.path.join(folder, "f3d.png")
                if os.path.exists(png):
                    os.remove(png)
                command = ["f3d", "--output=" + png, "--resolution=%d,%d" % (WIDTH, HEIGHT),
                           "--bg-color=%g,%g,%g" % BACKGROUND, os.path.abspath(path)]
                time.sleep(args.settle)
                where = placement.ask()
                wall, peak, code, text, cpu = peak_run(command, dict(os.environ, DISPLAY=x.display))
                if code != 0 or not os.path.exists(png):
                    sys.exit("f3d failed (exit %d):\n%s" % (code, text))
                check(png)
                times["f3d"].append((wall, peak, cpu, where))
            rows.append((path, times, parts, frames, placement.take_trips()))
    load_after = os.getloadavg()
    med = statistics.median
    for path, times, parts, frames, trips in rows:
        print("  %s:" % path)
        f3d_wall, f3d_peak = med(t[0] for t in times["f3d"]), med(t[1] for t in times["f3d"])
        f3d_cpu = med(t[2] for t in times["f3d"])
        for build, _ in builds:
            wall, peak = med(t[0] for t in times[build]), med(t[1] for t in times[build])
            cpu = med(t[2] for t in times[build])
            print("    %-6s first frame %6.0f ms (%.2f of f3d), peak %5.0f MiB (%.2f of f3d), CPU %.2f s (%.2f of "
                  "f3d); load %4.0f ms, warm-up %4.0f ms; runs %s"
                  % (build, wall * 1e3, wall / f3d_wall, peak, peak / f3d_peak, cpu, cpu / f3d_cpu,
                     med(parts[build]["load"]) * 1e3, med(parts[build]["warm-up"]) * 1e3,
                     " ".join("%.0f%s" % (t[0] * 1e3, t[3]) for t in times[build])))
        print("    %-6s first frame %6.0f ms, peak %5.0f MiB, CPU %.2f s; runs %s"
              % ("f3d", f3d_wall * 1e3, f3d_peak, f3d_cpu,
                 " ".join("%.0f%s" % (t[0] * 1e3, t[3]) for t in times["f3d"])))
        placement.report(times, [b for b, _ in builds], trips)
        if "before" in frames:
            print("    frames of before and this: %s" % ("identical" if frames["before"] == frames["this"]
                                                         else "DIFFERENT"))
    print("  load average %.2f %.2f %.2f before, %.2f %.2f %.2f after, %d processors"
          % (load_before + load_after + (os.cpu_count() or 0,)))
    if not args.keep:
        shutil.rmtree(folder, ignore_errors=True)


def first_frame_split(player, archive, folder, runs):
    """The parts of a first frame that the player's log times, medians of
    `runs` runs (second starts), with the run's wall time; in seconds."""
    parts = {name: [] for name, _ in SPLIT_PARTS}
    walls = []
    log = os.path.join(folder, "player-split.log")
    for _ in range(runs):
        if os.path.exists(log):
            os.remove(log)
        wall, _png = run_player(player, archive, 0, folder, WIDTH, HEIGHT, log=log)
        walls.append(wall)
        text = open(log, errors="replace").read()
        for name, pattern in SPLIT_PARTS:
            found = re.search(pattern, text)
            parts[name].append(float(found.group(1)) if found else 0.0)
    out = {name: statistics.median(values) for name, values in parts.items()}
    out["wall"] = statistics.median(walls)
    return out


def print_split(torus, box):
    """The model's share of each timed part: the torus's less the box's."""
    print("  first frame split (player's log, medians; the model's share is torus minus box):")
    print("  %-34s %9s %9s %9s" % ("", "torus", "box", "model"))
    for name in [n for n, _ in SPLIT_PARTS] + ["wall"]:
        label = "the whole run" if name == "wall" else name
        print("  %-34s %6.0f ms %6.0f ms %6.0f ms" % (label, torus[name] * 1e3, box[name] * 1e3,
                                                     (torus[name] - box[name]) * 1e3))
    rest = lambda d: d["wall"] - d["the whole resource load"] - d["the warm-up (four passes)"]
    print("  %-34s %6.0f ms %6.0f ms %6.0f ms" % ("the rest (start, first frame, PNG)", rest(torus) * 1e3,
                                                 rest(box) * 1e3, (rest(torus) - rest(box)) * 1e3))


def interaction_log(folder, moves):
    """An interaction log dragging the camera round with the given number of
    mouse moves (each one renders a frame)."""
    path = os.path.join(folder, "drag-%d.log" % moves)
    x, y = WIDTH // 2, HEIGHT // 2
    lines = ["# StreamVersion 1.1", "LeftButtonPressEvent %d %d 0 0 0 0" % (x, y)]
    lines += ["MouseMoveEvent %d %d 0 0 0 0" % (x + 3 * (i + 1), y) for i in range(moves)]
    lines.append("LeftButtonReleaseEvent %d %d 0 0 0 0" % (x + 3 * moves, y))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return path


class Xvfb:
    """One X server for every f3d run; stopped by its process id."""

    def __enter__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (WIDTH, HEIGHT), "-nolisten", "tcp"],
            pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            self.process.kill()
            sys.exit("Xvfb did not start")
        self.display = ":" + number
        return self

    def __exit__(self, *args):
        self.process.terminate()
        self.process.wait()


def run_f3d(display, model, log, folder):
    png = os.path.join(folder, "f3d.png")
    if os.path.exists(png):
        os.remove(png)
    command = ["f3d", "--output=" + png, "--resolution=%d,%d" % (WIDTH, HEIGHT),
               "--bg-color=%g,%g,%g" % BACKGROUND, "--interaction-test-play=" + log, model]
    env = dict(os.environ, DISPLAY=display)
    start = time.perf_counter()
    result = subprocess.run(command, env=env, capture_output=True, text=True)
    elapsed = time.perf_counter() - start
    if result.returncode != 0 or not os.path.exists(png):
        sys.exit("f3d failed (exit %d):\n%s%s" % (result.returncode, result.stdout, result.stderr))
    return elapsed, png


class BusyLoad:
    """K processors kept busy while the block runs."""

    def __init__(self, count):
        self.count = count
        self.processes = []

    def __enter__(self):
        if self.count <= 0:
            return self
        if shutil.which("stress-ng"):
            self.processes.append(subprocess.Popen(["stress-ng", "--cpu", str(self.count), "--quiet"],
                                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        else:
            for _ in range(self.count):
                self.processes.append(subprocess.Popen([sys.executable, "-c", "while True: pass"]))
        time.sleep(1.0)
        return self

    def __exit__(self, *args):
        for process in self.processes:
            process.terminate()
        for process in self.processes:
            process.wait()


def median_of(runs, timed, check):
    times = []
    for _ in range(runs):
        elapsed, png = timed()
        check(png)
        print("    %.0f ms" % (elapsed * 1e3), file=sys.stderr)
        times.append(elapsed)
    return statistics.median(times), times


def expect_frame(width, height, what, shades=8):
    """A check that the frame has the size and a drawn model: 2% of it
    covered, in at least the given number of colours (a lit curved model
    shows many; a flat-shaded box may show one)."""
    def check(png):
        w, h, covered, colours = frame_stats(png)
        print("  %s: %dx%d, %d pixels drawn in %d colours" % (what, w, h, covered, colours), file=sys.stderr)
        if (w, h) != (width, height) or covered < width * height // 50 or colours < shades:
            sys.exit("%s: frame %dx%d with %d covered pixels in %d colours, not a drawn model (%s)"
                     % (what, w, h, covered, colours, png))
    return check


def smoke(player, folder):
    os.makedirs(folder, exist_ok=True)
    _, archive = write_project(folder, "smoke", torus_obj(24, 12), 2.9)
    _, png = run_player(player, archive, 2, folder, 160, 90)
    w, h, covered, colours = frame_stats(png)
    print("smoke frame %dx%d: %d pixels drawn in %d colours" % (w, h, covered, colours))
    # The ring covers a good part of the frame, shaded by the light.
    if (w, h) != (160, 90) or covered < 1000 or colours < 8:
        sys.exit("the model was not drawn lit")


def timed_run(command, env):
    """Wall and CPU seconds of a program run (its own and its threads')."""
    before = os.times()
    start = time.perf_counter()
    result = subprocess.run(command, env=env, capture_output=True, text=True)
    elapsed = time.perf_counter() - start
    after = os.times()
    cpu = (after.children_user - before.children_user) + (after.children_system - before.children_system)
    return elapsed, cpu, result


def steady(args, folder):
    """Only the steady frame, under the busy load asked for, ours and f3d's
    runs interleaved round by round.

    Subtracting two whole runs leaves the start-up's spread in the figure,
    divided by the frames only: on a loaded machine a start moves by
    seconds, more than the frames themselves. So both are timed inside one
    run. Ours: the player writes frames K (once the warm-up's work is
    behind it), K + 1 and K + N; the files' modification times give N - 1
    frames and one frame write, and the one frame's interval (one frame and
    one write) takes the write off; its CPU time of a frame (every
    thread's) is the difference of two runs (K + N frames and none). f3d:
    preloaded with frame_times.c, which stamps every glXSwapBuffers with
    the time and the process's CPU time; the swaps of the dragging log's
    moves (not the first render, the button's press, nor the output's
    render) give its frame and its CPU a frame. The two-run figures are
    printed beside them.

    With --before PATH (another build's player) that build runs in every
    round too, before this one, with a shader cache of its own; its frame
    inside the run and its CPU a frame are printed beside this build's, and
    the last frames of the two are compared pixel for pixel."""
    torus, torus_archive = write_project(folder, "torus", torus_obj(360, 140), 2.9)
    n, first = args.frames, 5
    check = expect_frame(WIDTH, HEIGHT, "frame")
    caches = {p: os.path.join(folder, "shader-cache-%d" % i) for i, p in enumerate([args.player, args.before])}
    for player in [args.player] + ([args.before] if args.before else []):
        run_player(player, torus_archive, 0, folder, WIDTH, HEIGHT, caches[player])  # fills its shader cache
    out = os.path.join(folder, "out-steady")
    last_frames = {}

    def ours(frames, player=args.player):
        env = player_env(caches[player])
        shutil.rmtree(out, ignore_errors=True)
        command = [player, "+nosetup", "1", "+nopassword", "+document", torus_archive,
                   "+automatedtesting", str(frames), out, "+width", str(WIDTH), "+height", str(HEIGHT)]
        if frames > first + 1:
            command += ["+automatedtestingalso", str(first), "+automatedtestingalso", str(first + 1)]
        elapsed, cpu, result = timed_run(command, env)
        last = os.path.join(out, "torus.png")
        if result.returncode != 0 or not os.path.exists(last):
            sys.exit("the player failed (exit %d):\n%s%s" % (result.returncode, result.stdout, result.stderr))
        check(last)
        last_frames[player] = frame_pixels(last)
        inside = None
        if frames > first + 1:
            # Each interval between written frames holds one frame write:
            # the interval of one frame takes it off the long one.
            at = [os.stat(os.path.join(out, "torus-%d.png" % k)).st_mtime_ns * 1e-9 for k in (first, first + 1)]
            end = os.stat(last).st_mtime_ns * 1e-9
            inside = ((end - at[1]) / (frames - first - 1), ((end - at[1]) - (at[1] - at[0])) / (frames - first - 2))
        return elapsed, cpu, inside

    interposer = build_frame_times(folder)
    stamps = os.path.join(folder, "f3d-frames.txt")
    ours_wall, ours_inside, ours_written, ours_cpu, theirs_wall, theirs_cpu = [], [], [], [], [], []
    theirs_inside, theirs_inside_cpu = [], []
    before_inside, before_cpu = [], []
    with BusyLoad(args.busy), Xvfb() as x:
        load_before = os.getloadavg()
        logs = interaction_log(folder, n), interaction_log(folder, 0)

        def f3d(log, stamped=False):
            png = os.path.join(folder, "f3d.png")
            for old in (png, stamps):
                if os.path.exists(old):
                    os.remove(old)
            command = ["f3d", "--output=" + png, "--resolution=%d,%d" % (WIDTH, HEIGHT),
                       "--bg-color=%g,%g,%g" % BACKGROUND, "--interaction-test-play=" + log, torus]
            env = dict(os.environ, DISPLAY=x.display)
            if stamped:
                env.update(LD_PRELOAD=interposer, FRAME_TIMES_FILE=stamps)
            elapsed, cpu, result = timed_run(command, env)
            if result.returncode != 0 or not os.path.exists(png):
                sys.exit("f3d failed (exit %d):\n%s%s" % (result.returncode, result.stdout, result.stderr))
            check(png)
            if not stamped:
                return elapsed, cpu, None
            return elapsed, cpu, swap_frames(stamps, n)

        for r in range(args.runs):
            if args.before:
                before_n = ours(first + n, args.before)
                before_0 = ours(0, args.before)
                before_inside.append(before_n[2][1])
                before_cpu.append((before_n[1] - before_0[1]) / (first + n))
                print("  round %d: before %.1f ms (in the run), %.1f ms CPU"
                      % (r + 1, before_inside[-1] * 1e3, before_cpu[-1] * 1e3), flush=True)
            wall_n, cpu_n, inside = ours(first + n)
            wall_0, cpu_0, _ = ours(0)
            f3d_wall_n, f3d_cpu_n, (inside_wall, inside_cpu) = f3d(logs[0], True)
            f3d_wall_0, f3d_cpu_0, _ = f3d(logs[1])
            theirs_inside.append(inside_wall)
            theirs_inside_cpu.append(inside_cpu)
            # Ours ran first + n frames after frame 0 in its longer run.
            ours_wall.append((wall_n - wall_0) / (first + n))
            ours_cpu.append((cpu_n - cpu_0) / (first + n))
            ours_inside.append(inside[1])
            ours_written.append(inside[0])
            theirs_wall.append((f3d_wall_n - f3d_wall_0) / n)
            theirs_cpu.append((f3d_cpu_n - f3d_cpu_0) / n)
            print("  round %d (load %.1f): ours %.1f ms (in the run; %.1f ms with a frame write), %.1f ms (two runs), "
                  "%.1f ms CPU; "
                  "f3d %.1f ms (in the run), %.1f ms (two runs), %.1f ms CPU (in the run), %.1f ms CPU (two runs)"
                  % (r + 1, os.getloadavg()[0], ours_inside[-1] * 1e3, ours_written[-1] * 1e3,
                     ours_wall[-1] * 1e3, ours_cpu[-1] * 1e3,
                     inside_wall * 1e3, theirs_wall[-1] * 1e3, inside_cpu * 1e3, theirs_cpu[-1] * 1e3), flush=True)
        load_after = os.getloadavg()
    med = statistics.median
    print("steady frame at %dx%d over %d frames, %d rounds, %d processors kept busy (medians):"
          % (WIDTH, HEIGHT, n, args.runs, args.busy))
    print("  in the run: ours %.1f ms (%.1f ms with a frame write), f3d %.1f ms; ours/f3d %.2f"
          % (med(ours_inside) * 1e3, med(ours_written) * 1e3, med(theirs_inside) * 1e3,
             med(ours_inside) / med(theirs_inside)))
    print("  from two runs: ours %.1f ms, f3d %.1f ms" % (med(ours_wall) * 1e3, med(theirs_wall) * 1e3))
    print("  CPU per frame, all threads: ours %.1f ms (two runs), f3d %.1f ms in the run (%.1f ms from two runs)"
          % (med(ours_cpu) * 1e3, med(theirs_inside_cpu) * 1e3, med(theirs_cpu) * 1e3))
    if args.before:
        print("  before (%s): %.1f ms in the run (ours/before %.2f, before/f3d %.2f), %.1f ms CPU a frame; "
              "last frames %s"
              % (args.before, med(before_inside) * 1e3, med(ours_inside) / med(before_inside),
                 med(before_inside) / med(theirs_inside), med(before_cpu) * 1e3,
                 "identical" if last_frames[args.before] == last_frames[args.player] else "DIFFERENT"))
    print("  load average %.2f %.2f %.2f before, %.2f %.2f %.2f after, %d processors"
          % (load_before + load_after + (os.cpu_count() or 0,)))


class CachePlacement:
    """Where the host keeps the two processors a run is pinned to: on cores
    of one cache ("s") or of two ("x"), asked of cache_pair.c (built with
    cc) before each timed run, since it can change while the machine runs.
    Not asked ("") unless the script itself is pinned to two processors."""

    APART_NS = 200  # a round trip here: about 80 ns sharing a cache, 400 apart

    def __init__(self, folder):
        self.pair = sorted(os.sched_getaffinity(0))
        self.probe = None
        self.trips = []
        if len(self.pair) != 2 or not shutil.which("cc"):
            return
        self.probe = os.path.join(folder, "cache_pair")
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cache_pair.c")
        subprocess.run(["cc", "-O2", "-pthread", "-o", self.probe, source], check=True)

    def ask(self):
        if not self.probe:
            return ""
        answer = subprocess.run([self.probe] + [str(p) for p in self.pair], capture_output=True, text=True)
        if answer.returncode != 0:
            return ""
        trip = float(answer.stdout.split()[2])
        self.trips.append(trip)
        return "x" if trip > self.APART_NS else "s"

    def take_trips(self):
        """The round trips measured since the last call (one model's runs)."""
        trips, self.trips = self.trips, []
        return trips

    def report(self, times, builds, trips):
        """Each build's CPU time by placement beside f3d's in the same one."""
        if not trips:
            return
        print("    processors %d,%d: runs sharing a cache (s) or not (x), round trips %.0f to %.0f ns"
              % (self.pair[0], self.pair[1], min(trips), max(trips)))
        for where, name in (("s", "sharing a cache"), ("x", "apart")):
            f3d = [t[2] for t in times["f3d"] if t[3] == where]
            for build in builds:
                ours = [t[2] for t in times[build] if t[3] == where]
                if ours and f3d:
                    print("    %-6s CPU %s: %.2f s (%d runs) against f3d's %.2f s (%d runs): %.2f"
                          % (build, name, statistics.median(ours), len(ours), statistics.median(f3d), len(f3d),
                             statistics.median(ours) / statistics.median(f3d)))


def build_frame_times(folder):
    """The swap interposer (frame_times.c), built with cc into the folder."""
    library = os.path.join(folder, "frame_times.so")
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "frame_times.c")
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", library, source, "-ldl"], check=True)
    return library


def swap_frames(path, moves):
    """Wall and CPU seconds a frame from an interposer's stamps of a run
    of the dragging log: the swaps of the moves, without the first render,
    the button's press and the output's last render."""
    stamps = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[0] == "swap":
                stamps.append((float(parts[1]), float(parts[2])))
    frames = stamps[2:-1]
    if len(frames) < max(2, moves - 2):
        sys.exit("f3d showed %d frames for a log of %d moves (%s)" % (len(stamps), moves, path))
    count = len(frames) - 1
    return (frames[-1][0] - frames[0][0]) / count, (frames[-1][1] - frames[0][1]) / count


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--player", required=True)
    parser.add_argument("--frames", type=int, default=30, help="frames after the first (default 30)")
    parser.add_argument("--runs", type=int, default=3, help="runs of each measurement (default 3)")
    parser.add_argument("--keep", help="folder for the models, archives and frames (kept)")
    parser.add_argument("--smoke", metavar="DIR", help="only check that the document plays")
    parser.add_argument("--steady", action="store_true", help="only the steady frame, ours and f3d interleaved")
    parser.add_argument("--busy", type=int, default=0, help="processors kept busy meanwhile (default 0)")
    parser.add_argument("--before", metavar="PATH", help="another build's player: first and second starts beside it")
    parser.add_argument("--starts-only", action="store_true", help="with --before: the starts alone")
    parser.add_argument("--split", action="store_true", help="only the timed parts of our first frame")
    parser.add_argument("--model", action="append", metavar="FILE", help="the first frame of this model file")
    parser.add_argument("--extent", type=float, default=2.0, help="with --model: the model's size (default 2)")
    parser.add_argument("--fill", type=float, default=F3D_FILL,
                        help="with --model: the part of the frame's height the model fills (default %g, f3d's)"
                        % F3D_FILL)
    parser.add_argument("--scene", action="store_true",
                        help='with --model: through an "Imported 3D Scene" and a "Camera" node')
    parser.add_argument("--password", metavar="P",
                        help="with --model: the project archive encrypted with P, as users' projects are")
    parser.add_argument("--alternate", action="store_true",
                        help="with --model and --before: the two builds take turns at running first")
    parser.add_argument("--settle", type=float, default=0.0,
                        help="with --model: seconds of rest before each timed run (default 0)")
    args = parser.parse_args()
    if args.smoke:
        smoke(args.player, args.smoke)
        return
    if args.model:
        model_first_frames(args)
        return
    if args.before and not args.steady:
        starts(args)
        if args.starts_only:
            return
    folder = args.keep or tempfile.mkdtemp(prefix="whole-frame-")
    os.makedirs(folder, exist_ok=True)
    if args.split:
        _torus, torus_archive = write_project(folder, "torus", torus_obj(360, 140), 2.9)
        _box, box_archive = write_project(folder, "box", box_obj(), 1.7)
        run_player(args.player, torus_archive, 0, folder, WIDTH, HEIGHT)
        load_before = os.getloadavg()
        print_split(first_frame_split(args.player, torus_archive, folder, args.runs),
                    first_frame_split(args.player, box_archive, folder, args.runs))
        print("  load average %.2f before, %.2f after" % (load_before[0], os.getloadavg()[0]))
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)
        return
    if not shutil.which("f3d"):
        sys.exit("f3d is not installed (scripts/install-deps)")
    if args.steady:
        steady(args, folder)
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)
        return
    torus, torus_archive = write_project(folder, "torus", torus_obj(360, 140), 2.9)
    box, box_archive = write_project(folder, "box", box_obj(), 1.7)
    n, runs = args.frames, args.runs
    print("whole frame at %dx%d, llvmpipe; model: 100800 triangles; %d runs each, steady over %d frames"
          % (WIDTH, HEIGHT, runs, n), flush=True)
    load_before = os.getloadavg()

    def player(archive, frames, what, shades=8):
        return median_of(runs, lambda: run_player(args.player, archive, frames, folder, WIDTH, HEIGHT),
                         expect_frame(WIDTH, HEIGHT, what, shades))

    cold_runs = [0]

    def cold_start():
        cold_runs[0] += 1
        cache = os.path.join(folder, "shader-cache-cold-%d" % cold_runs[0])
        shutil.rmtree(cache, ignore_errors=True)
        return run_player(args.player, torus_archive, 0, folder, WIDTH, HEIGHT, cache)

    ours_cold, ours_cold_all = median_of(runs, cold_start, expect_frame(WIDTH, HEIGHT, "player, cold start"))
    # The shared cache holds every effect from here on.
    shutil.rmtree(os.path.join(folder, "shader-cache"), ignore_errors=True)
    run_player(args.player, torus_archive, 0, folder, WIDTH, HEIGHT)
    ours_first, ours_first_all = player(torus_archive, 0, "player, first frame")
    ours_n, ours_n_all = player(torus_archive, n, "player, %d frames" % (n + 1))
    ours_startup, ours_startup_all = player(box_archive, 0, "player, box", 1)
    split_torus = first_frame_split(args.player, torus_archive, folder, runs)
    split_box = first_frame_split(args.player, box_archive, folder, runs)

    with Xvfb() as x:
        def f3d(model, moves, what, shades=8):
            log = interaction_log(folder, moves)
            return median_of(runs, lambda: run_f3d(x.display, model, log, folder),
                             expect_frame(WIDTH, HEIGHT, what, shades))

        f3d_first, f3d_first_all = f3d(torus, 0, "f3d, first frame")
        f3d_n, f3d_n_all = f3d(torus, n, "f3d, %d frames" % (n + 1))
        f3d_startup, f3d_startup_all = f3d(box, 0, "f3d, box", 1)
    load_after = os.getloadavg()

    ours_steady = (ours_n - ours_first) / n
    f3d_steady = (f3d_n - f3d_first) / n

    def row(name, ours, theirs, ours_all=None, theirs_all=None):
        line = "  %-34s %9.1f ms %9.1f ms   ours/f3d %.2f" % (name, ours * 1e3, theirs * 1e3,
                                                           ours / theirs if theirs > 0 else float("nan"))
        if ours_all:
            line += "   runs: %s | %s" % (" ".join("%.0f" % (t * 1e3) for t in ours_all),
                                          " ".join("%.0f" % (t * 1e3) for t in theirs_all))
        print(line)

    print("  %-34s %12s %12s" % ("", "tessarine", "f3d"))
    row("start-up (12-triangle box)", ours_startup, f3d_startup, ours_startup_all, f3d_startup_all)
    row("time to first frame", ours_first, f3d_first, ours_first_all, f3d_first_all)
    row("  the same, empty shader cache", ours_cold, f3d_first, ours_cold_all, f3d_first_all)
    row("  of it the model (minus start-up)", ours_first - ours_startup, f3d_first - f3d_startup)
    print_split(split_torus, split_box)
    row("1 + %d frames" % n, ours_n, f3d_n, ours_n_all, f3d_n_all)
    row("steady frame time", ours_steady, f3d_steady)
    print("  load average %.2f %.2f %.2f before, %.2f %.2f %.2f after, %d processors"
          % (load_before + load_after + (os.cpu_count() or 0,)))
    if args.keep:
        print("  models, archives and last frames kept in " + folder)
    else:
        shutil.rmtree(folder, ignore_errors=True)


def starts(args):
    """First (empty cache) and second starts of the torus and the box, this
    build and the one before alternating run by run."""
    folder = tempfile.mkdtemp(prefix="starts-")
    _, torus_archive = write_project(folder, "torus", torus_obj(360, 140), 2.9)
    _, box_archive = write_project(folder, "box", box_obj(), 1.7)
    builds = [("before", args.before), ("this", args.player)]
    cases = [("torus", torus_archive, 8), ("box", box_archive, 1)]
    times = {}
    print("starts at %dx%d, %d runs each, alternating builds" % (WIDTH, HEIGHT, args.runs), flush=True)
    load_before = os.getloadavg()
    for run in range(args.runs):
        for case, archive, shades in cases:
            for build, player in builds:
                for kind in ("first", "second"):
                    cache = os.path.join(folder, "cache-%s-%s-%d" % (build, case, run))
                    if kind == "first":
                        shutil.rmtree(cache, ignore_errors=True)
                    cpu = children_cpu()
                    elapsed, png = run_player(player, archive, 0, folder, WIDTH, HEIGHT, cache)
                    cpu = children_cpu() - cpu
                    expect_frame(WIDTH, HEIGHT, "%s %s %s start" % (build, case, kind), shades)(png)
                    times.setdefault((case, kind, build), []).append((elapsed, cpu))
    load_after = os.getloadavg()
    print("  %-22s %22s %22s" % ("median wall / CPU", "before", "this"))
    for case, _, _ in cases:
        for kind in ("first", "second"):
            cells = []
            for build, _ in builds:
                runs = times[(case, kind, build)]
                cells.append("%6.2f s / %6.2f s" % (statistics.median(r[0] for r in runs),
                                                     statistics.median(r[1] for r in runs)))
            print("  %-22s %22s %22s" % ("%s, %s start" % (case, kind), cells[0], cells[1]))
    print("  load average %.2f %.2f %.2f before, %.2f %.2f %.2f after, %d processors"
          % (load_before + load_after + (os.cpu_count() or 0,)), flush=True)
    shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
