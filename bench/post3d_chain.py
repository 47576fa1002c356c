#!/usr/bin/env python3
"""A chain of post effects at 1920 x 1080 against ffmpeg's CPU chain.

Ours: tessarine-player +automatedtesting on a document whose layer shows a
lit box over a coloured background, with the chain's post effects as the
root node's children after the box (they run in that order on the layer's
frame). Headless (surfaceless EGL), Mesa's llvmpipe.

ffmpeg: the same kind of work on the CPU, the filter chain

    colorlevels,colorchannelmixer,gblur=sigma=10,noise=alls=8:allf=t,rgbashift=rh=4

over 100 frames of 1920 x 1080 from its testsrc2 source, timed by its own
-benchmark (real time), minus a run of the source alone.

Measured, each as the median wall time of several runs:

  chain frame   ours: the steady frame with the chain minus the steady frame
                without it, a steady frame being (T(N) - T(0)) / N for N
                frames after frame 0 in one process; ffmpeg: (chain run -
                source run) / 100.
  pass          ours: eight "Invert"s (single full-screen passes) in a row
                measured the same way, divided by eight (one alone is below
                the noise): the unit for "within k full-screen passes".
  depth of field  ours: "Depth of Field" at its largest radius (64 pixels at
                this size) measured the same way, in passes (aim: within 8),
                beside the taps its gather reads a pixel (every point of the
                kernel in a far or near tile, a quarter of them in a wholly
                blurred far tile): the kernel's points set its cost.

The chain is made of the effects named in CHAIN that EFFECTS describes;
effects not built yet are listed and left out, so the figure says which
effects it covers. To add one, give its class id and the settings that
match its ffmpeg filter in EFFECTS.

Usage: post3d_chain.py --player PATH [--frames N] [--runs R] [--ffmpeg PATH] [--keep DIR]
                       [--size WxH] [--dof-only | --no-dof]
       post3d_chain.py --player PATH --smoke DIR   (a small frame, the chain
       plays and changes the frame; no timing, no ffmpeg)
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 1920, 1080
FFMPEG_FRAMES = 100
FFMPEG_CHAIN = "colorlevels,colorchannelmixer,gblur=sigma=10,noise=alls=8:allf=t,rgbashift=rh=4"

# The chain, in ffmpeg's order: Colour Correction (levels and the channel
# mixer), FFT Blur (the Gaussian blur), Noise, RGB Distortion (the red
# shift); Film Grading stands beside them as the issue names it.
CHAIN = ["Colour Correction", "Film Grading", "FFT Blur", "Noise", "RGB Distortion"]

# Effects the document can hold: class id and "Attributes" settings. Fill
# in the chain's effects as they are built (class ids from the node-type
# table, src/fwdfx/NodeTypeTable.cpp).
EFFECTS = {
    "Invert": ("00AF17FE-0CC4-4867-92BF-E5BA21C222D4", []),
    # The effects at their defaults: each runs its full passes whatever its
    # values, which is what the timing is about.
    "Colour Correction": ("7A056790-29BF-446a-B14C-148C81D8741B", []),
    "Film Grading": ("72B736FD-BA10-4187-99D6-EF4C9EB425D1", []),
    "FFT Blur": ("CA7F3179-6E0A-4b1f-9865-9538EFC9B3FF", []),
    "Noise": ("E0E20C18-65FC-494D-BA75-67D95FCF63FB", []),
    "RGB Distortion": ("41FE7316-7FA2-411A-884E-2F5B9F503F0A", []),
    # A blur size past the 64-pixel limit of the gather at 1920 x 1080.
    "Depth of Field": ("E67C0421-2383-4DE1-A88D-61C3DB81FABB", [("Max Blur Size", 1, "1")]),
}

# The texels each effect of the chain reads for a pixel of a 1920 x 1080
# frame at its defaults, as its passes are defined (a bilinear sample
# counted as one; passes at a smaller size or over transform lines by
# their share of the frame's pixels). The unit pass (Invert) reads one.
TAPS = {
    "Colour Correction": 1.0,  # one load
    # 20 steps along the blur direction, one sample a channel each, and the
    # pixel itself.
    "Film Grading": 61.0,
    # Two halvings (960 x 540, 480 x 270: 0.25 + 0.0625), the source into
    # a 512 x 512 transform (0.126), the forward and the inverse 2D
    # transforms (a row and a column pass each; a value reads its real and
    # imaginary parts and one butterfly entry a stage, 2 + 9 loads: 2 x 2
    # x 262,144 x 11 / 2,073,600 = 5.56), the product with the kernel's
    # transform (four loads, 0.51), the image back at 480 x 270 (0.0625),
    # one enlarging to 960 x 540 (0.25) and the full-size blend (a sample
    # and a load, 2).
    "FFT Blur": 8.83,
    "Noise": 1.0,  # one load; the noise is arithmetic
    "RGB Distortion": 4.0,  # the pixel and a shifted sample a channel
}

# Passes in a row that make the unit pass measurable.
PASSES = 8
DOF_FRAMES = 3


def guid(n):
    return "7c2e1d5f-3b8a-4d2a-9f4e-8a71b2c3d4%02x" % n


def effect(class_id, name, n, groups, extra=""):
    body = "".join(
        '\t\t\t\t\t<GRP name="%s">\n%s\t\t\t\t\t</GRP>\n'
        % (g, "".join('\t\t\t\t\t\t<PRP name="%s" propertyType="1" numChannels="%d" value="%s"/>\n' % p
                      for p in props))
        for g, props in groups if props)
    return ('\t\t\t<Effect classId="%s" name="%s" guid="%s" rect="0 %d 130 22">\n'
            '\t\t\t\t<Time>\n\t\t\t\t\t<Segment start="0" end="100000"/>\n\t\t\t\t</Time>\n'
            '\t\t\t\t<PropertyManager>\n%s\t\t\t\t</PropertyManager>\n%s\t\t\t</Effect>\n'
            % (class_id, name, guid(n), 40 * n, body, extra))


def document(chain):
    """The layer: root (background, camera), a lit box, a light, then the
    chain's effects in order."""
    children = [guid(2), guid(3)] + [guid(10 + i) for i in range(len(chain))]
    links = "".join('\t\t\t\t<ChildLink guid="%s"/>\n' % g for g in children)
    root = effect("D8716FA9-188C-4B31-BF77-BD48D6BF39B0", "Root Node", 1, [
        ("Attributes", [("Background Colour", 4, "0.2,0.4,0.8,1"), ("Clear Screen Enabled", 1, "1")]),
    ], links)
    box = effect("5C4F85F2-C5EE-491A-94C6-2403EC4F6297", "Box", 2, [
        ("Transform", [("Rotation Heading", 1, "30"), ("Rotation Pitch", 1, "20")]),
        ("Attributes", [("Shape Type", 1, "1"), ("Size X", 1, "0.6"), ("Size Y", 1, "0.6"), ("Size Z", 1, "0.6")]),
        ("Material", [("Colour", 4, "1,0.5,0,1")]),
    ])
    light = effect("EF1B8544-7F83-4076-AF2E-30A21CDF6608", "Sun", 3, [
        ("Transform", [("Rotation Heading", 1, "-30"), ("Rotation Pitch", 1, "-20")]),
        ("Attributes", [("Colour", 4, "1,1,1,1"), ("Brightness", 1, "1")]),
    ])
    effects = "".join(effect(EFFECTS[name][0], name, 10 + i, [("Attributes", EFFECTS[name][1])])
                      for i, name in enumerate(chain))
    return ('<Tessarine version="1" isCompiledProject="1" >\n'
            '\t<Settings>\n\t\t<EndBehavior value="0"/>\n\t</Settings>\n'
            '\t<Scene name="Post Chain" progress="0" id="1">\n'
            '\t\t<Layer name="Chain" expanded="1" visible="1" solo="0" guid="%s" colour="255">\n'
            '\t\t\t<Time>\n\t\t\t\t<Segment start="0" end="100000" localOffset="0" anchors="0"/>\n\t\t\t</Time>\n'
            '%s%s%s%s\t\t</Layer>\n\t</Scene>\n</Tessarine>\n' % (guid(0), root, box, light, effects))


def write_project(folder, name, chain):
    source = os.path.join(folder, "src-" + name)
    os.makedirs(source, exist_ok=True)
    with open(os.path.join(source, "Tessarine.script"), "w") as f:
        f.write(document(chain))
    archive = os.path.join(folder, name + ".zip")
    if os.path.exists(archive):
        os.remove(archive)
    subprocess.run(["zip", "-q", archive, "Tessarine.script"], cwd=source, check=True)
    return archive


def player_env():
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def run_player(player, archive, frames, folder, width, height):
    """Wall time of one run rendering frames 0..frames, and its PNG."""
    out = os.path.join(folder, "out-player")
    shutil.rmtree(out, ignore_errors=True)
    command = [player, "+nosetup", "1", "+nopassword", "+document", archive, "+automatedtesting", str(frames),
               out, "+width", str(width), "+height", str(height)]
    start = time.perf_counter()
    result = subprocess.run(command, env=player_env(), capture_output=True, text=True)
    elapsed = time.perf_counter() - start
    png = os.path.join(out, os.path.splitext(os.path.basename(archive))[0] + ".png")
    if result.returncode != 0 or not os.path.exists(png):
        sys.exit("the player failed (exit %d):\n%s%s" % (result.returncode, result.stdout, result.stderr))
    return elapsed, png


def centre_colour(png):
    out = subprocess.run(["convert", png, "-gravity", "center", "-crop", "1x1+0+0", "-depth", "8", "txt:-"],
                         capture_output=True, text=True, check=True).stdout
    match = re.search(r"\((\d+),(\d+),(\d+)", out)
    return tuple(int(v) for v in match.groups()) if match else None


def dof_kernel_radius(width, height, max_blur_size, blur_amount, quality):
    """The depth of field's kernel radius K: the blur size b, the pixel
    radius r = clamp(max(0.5 max(w, h), 800) b, 1, 64), K = trunc(q r / 2),
    at least 2 (q the sampling quality, clamped to 0.1 .. 2)."""
    b = max_blur_size * 0.1 * blur_amount
    r = min(max(max(0.5 * max(width, height), 800) * b, 1), 64)
    q = min(max(quality, 0.1), 2.0)
    return max(int(q * r * 0.5), 2)


def dof_kernel_points(k):
    """Points of the circular kernel: the (2K + 1)^2 grid points
    ((i - K) / K, (j - K) / K) closer than 1 to the centre."""
    return sum(1 for i in range(2 * k + 1) for j in range(2 * k + 1)
               if ((i - k) / k) ** 2 + ((j - k) / k) ** 2 < 1.0)


def steady_frame(player, archive, frames, runs, folder):
    """Median over runs of (T(frames) - T(0)) / frames, in seconds."""
    firsts, lasts = [], []
    for _ in range(runs):
        firsts.append(run_player(player, archive, 0, folder, WIDTH, HEIGHT)[0])
        lasts.append(run_player(player, archive, frames, folder, WIDTH, HEIGHT)[0])
    return (statistics.median(lasts) - statistics.median(firsts)) / frames


def ffmpeg_rtime(ffmpeg, chain):
    command = [ffmpeg, "-hide_banner", "-nostdin", "-benchmark", "-f", "lavfi", "-i",
               "testsrc2=size=%dx%d:rate=25" % (WIDTH, HEIGHT), "-frames:v", str(FFMPEG_FRAMES)]
    if chain:
        command += ["-vf", chain]
    command += ["-f", "null", "-"]
    result = subprocess.run(command, capture_output=True, text=True)
    match = re.search(r"rtime=([0-9.]+)s", result.stderr)
    if result.returncode != 0 or not match:
        sys.exit("ffmpeg failed:\n" + result.stderr[-2000:])
    return float(match.group(1))


def smoke(player, folder):
    """The chain's document plays and the chain changes the frame."""
    os.makedirs(folder, exist_ok=True)
    chain = [name for name in CHAIN if name in EFFECTS] or ["Invert"]
    plain = run_player(player, write_project(folder, "plain", []), 2, folder, 160, 90)[1]
    plain_colour = centre_colour(plain)
    chained = run_player(player, write_project(folder, "chain", chain), 2, folder, 160, 90)[1]
    if centre_colour(chained) == plain_colour:
        sys.exit("the chain (%s) left the frame as it was" % ", ".join(chain))
    print("smoke: the chain (%s) plays and changes the frame" % ", ".join(chain))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--player", required=True)
    parser.add_argument("--frames", type=int, default=60)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--ffmpeg", default="ffmpeg")
    parser.add_argument("--keep")
    parser.add_argument("--smoke")
    parser.add_argument("--size", help="WxH of the frames (default 1920x1080)")
    parser.add_argument("--dof-only", action="store_true", help="the pass and the depth of field only")
    parser.add_argument("--no-dof", action="store_true",
                        help="leave the depth of field out (at 1080p on a software rasterizer one of its frames"
                             " takes minutes; the speed table measures it apart at a smaller size)")
    args = parser.parse_args()
    if args.dof_only and args.no_dof:
        parser.error("--dof-only and --no-dof exclude each other")
    if args.size:
        global WIDTH, HEIGHT
        WIDTH, HEIGHT = (int(v) for v in args.size.lower().split("x"))
    if args.smoke:
        smoke(args.player, args.smoke)
        return
    folder = args.keep or tempfile.mkdtemp(prefix="post3d-chain-")
    os.makedirs(folder, exist_ok=True)
    built = [name for name in CHAIN if name in EFFECTS]
    missing = [name for name in CHAIN if name not in EFFECTS]
    print("post chain at %dx%d, llvmpipe; load average %s" % (WIDTH, HEIGHT, os.getloadavg()))
    print("chain: %s" % (", ".join(built) or "(none built yet)"))
    if missing:
        print("not built yet, left out: %s" % ", ".join(missing))

    base = steady_frame(args.player, write_project(folder, "none", []), args.frames, args.runs, folder)
    one_pass = (steady_frame(args.player, write_project(folder, "pass", ["Invert"] * PASSES), args.frames,
                             args.runs, folder) - base) / PASSES
    print("steady frame without effects: %.1f ms%s"
          % (1000 * base, "  (below the start-up noise: more --frames, or a quieter machine)" if base <= 0 else ""))
    print("one full-screen pass (Invert, %d in a row): %.2f ms" % (PASSES, 1000 * one_pass))
    if not args.no_dof:
        # On llvmpipe a frame of the widest gather takes seconds: a few frames do.
        dof = steady_frame(args.player, write_project(folder, "dof", ["Depth of Field"]), DOF_FRAMES, 1,
                           folder) - base
        passes = dof / one_pass if one_pass > 0 else float("nan")
        print("depth of field at a 64-pixel radius: %.1f ms = %.1f full-screen passes (aim: within 8)"
              % (1000 * dof, passes))
        radius = dof_kernel_radius(WIDTH, HEIGHT, 1.0, 1.0, 1.0)
        points = dof_kernel_points(radius)
        print("  its gather reads every kernel point for each pixel of a listed tile: %d points (kernel radius %d):"
              % (points, radius))
        print("  %d taps a pixel of a far or near tile, %d of a wholly blurred far tile (a quarter each, from the"
              " half-size copy); the passes are %.2f x the first, %.2f x the second"
              % (points, points // 4, passes / points, passes / (points / 4.0)))
    if args.dof_only:
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)
        return
    theirs_source = statistics.median(ffmpeg_rtime(args.ffmpeg, None) for _ in range(args.runs))
    theirs_chain = statistics.median(ffmpeg_rtime(args.ffmpeg, FFMPEG_CHAIN) for _ in range(args.runs))
    theirs = (theirs_chain - theirs_source) / FFMPEG_FRAMES
    print("ffmpeg chain per frame: %.1f ms (%s)" % (1000 * theirs, FFMPEG_CHAIN))
    if built:
        ours = steady_frame(args.player, write_project(folder, "chain", built), args.frames, args.runs,
                            folder) - base
        passes = ours / one_pass if one_pass > 0 else float("nan")
        print("our chain per frame: %.1f ms = %.2f x ffmpeg = %.1f full-screen passes (aim: within 1.5 x)"
              % (1000 * ours, ours / theirs, passes))
        taps = sum(TAPS.get(name, float("nan")) for name in built)
        print("  its effects read %.1f texels a pixel (%s): %.2f passes a tap (aim: within 2)"
              % (taps, ", ".join("%s %g" % (n, TAPS.get(n, float("nan"))) for n in built), passes / taps))
    if not args.keep:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
