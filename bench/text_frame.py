#!/usr/bin/env python3
"""Solid text frame: a paragraph of extruded, bevelled 3D text at 1920 x 1080.

The document holds a "Text" node showing eight lines of 48 characters of
DejaVu Sans (the font resource packed with the project), extruded and
bevelled, lit by one "Directional Light", before the root node's
perspective camera. The text is made again every frame (no static
geometry): the layout on the CPU and the generator passes on the GPU, then
drawn. The player renders it headless on Mesa's llvmpipe.

Measured, each as the median wall time of several runs (start of the
process to its exit), as in whole_frame.py:

  first frame   tessarine-player +automatedtesting 0: start-up, loading,
                the first frame and writing it.
  steady frame  (T(N) - T(0)) / N: the cost of one more frame, N frames
                after frame 0 in the same process.

With --baseline PLAYER the same runs are made with another build of the
player (alternating with this one), so that a change can be checked for
speed on the same machine and load. f3d has no text of its own: the peer
comparison of whole frames is whole_frame.py.

The text casts no shadow unless --shadows is given.

Usage: text_frame.py --player PATH [--baseline PATH] [--frames N] [--runs R] [--shadows]
       text_frame.py --player PATH --smoke DIR   (2 frames at 160 x 90,
       checks the text is drawn; no timing)
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from whole_frame import frame_stats, run_player  # noqa: E402

WIDTH, HEIGHT = 1920, 1080
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
# Whether the text casts shadows from the sun (--shadows): builds of the
# player that left text out of the shadow maps are compared without.
SHADOWS = False
LINES = [
    "Tessarine draws solid text: every glyph extruded",
    "and bevelled on the GPU, laid out with kerning,",
    "hinting and spacing on the CPU, lit by one sun.",
    "The quick brown fox jumps over the lazy dog 0123",
    "Sphinx of black quartz, judge my vow! 4567 #@&%",
    "Pack my box with five dozen liquor jugs (89) ...",
    "How vexingly quick daft zebras jump; [ABC] {xyz}",
    "Waltz, bad nymph, for quick jigs vex: <END> ~?!|",
]


def guid(n):
    return "6c2e1d5f-3b80-4d2a-9f4e-8071b2c3d4%02x" % n


def document():
    def prp(name, kind, channels, value):
        return '\t\t\t\t\t\t<PRP name="%s" propertyType="%d" numChannels="%d" value="%s"/>\n' % (
            name, kind, channels, value)

    def effect(class_id, name, n, groups, extra=""):
        body = "".join('\t\t\t\t\t<GRP name="%s">\n%s\t\t\t\t\t</GRP>\n' % (g, "".join(prp(*p) for p in props))
                       for g, props in groups)
        return ('\t\t\t<Effect classId="%s" name="%s" guid="%s" rect="0 %d 130 22">\n'
                '\t\t\t\t<Time>\n\t\t\t\t\t<Segment start="0" end="100000"/>\n\t\t\t\t</Time>\n'
                '\t\t\t\t<PropertyManager>\n%s\t\t\t\t</PropertyManager>\n%s\t\t\t</Effect>\n'
                % (class_id, name, guid(n), 40 * n, body, extra))

    root = effect("D8716FA9-188C-4B31-BF77-BD48D6BF39B0", "Root Node", 1, [
        ("Attributes", [("Background Colour", 1, 4, "0.1,0.1,0.1,1"), ("Clear Screen Enabled", 1, 1, "1"),
                        ("Current Camera", 1, 1, "0"), ("Deferred Rendering", 1, 1, "0")]),
        ("Perspective Camera", [("Perspective Camera Position Z", 1, 1, "-10"),
                                ("Perspective Camera Zoom", 1, 1, "3.2")]),
    ], '\t\t\t\t<ChildLink guid="%s"/>\n\t\t\t\t<ChildLink guid="%s"/>\n' % (guid(2), guid(3)))
    light = effect("EF1B8544-7F83-4076-AF2E-30A21CDF6608", "Sun", 2, [
        ("Transform", [("Rotation Heading", 1, 1, "-30"), ("Rotation Pitch", 1, 1, "-20")]),
        ("Attributes", [("Colour", 1, 4, "1,1,1,1"), ("Brightness", 1, 1, "1")]),
    ])
    # Line feeds as the document keeps them in a string property.
    text = "&#10;".join(LINES)
    node = effect("945BE7AE-E334-4530-9C91-C0E299DF54DB", "Text", 3, [
        ("Transform", [("Position Y", 1, 1, "1.4"), ("Rotation Heading", 1, 1, "15")]),
        ("Attributes", [("Font", 2, 1, "1"), ("Text String", 0, 1, text), ("Justification", 1, 1, "2"),
                        ("Size Scale", 1, 1, "0.012"), ("Extrude Amount", 1, 1, "0.3"),
                        ("Bevel Amount", 1, 1, "0.5")]),
        ("Material", [("Colour", 1, 4, "1,0.6,0.2,1"), ("Casts Shadows", 1, 1, "%d" % (1 if SHADOWS else 0))]),
    ])
    return ('<Tessarine version="1" isCompiledProject="1" >\n'
            '\t<Settings>\n\t\t<EndBehavior value="0"/>\n\t</Settings>\n'
            '\t<ResourceManager numResources="1">\n'
            '\t\t<Resource id="1" classId="48310B4A-1215-48b4-8F4D-4B54B0772518">\n'
            '\t\t\t<PropertyManager>\n\t\t\t\t<GRP name="" expand="0">\n'
            '\t\t\t\t\t<PRP name="Filename" propertyType="0" numChannels="1" value="fonts\\DejaVuSans.ttf"/>\n'
            '\t\t\t\t</GRP>\n\t\t\t</PropertyManager>\n\t\t</Resource>\n\t</ResourceManager>\n'
            '\t<Scene name="Text Frame" progress="0" id="1">\n'
            '\t\t<Layer name="Text" expanded="1" visible="1" solo="0" guid="%s" colour="255">\n'
            '\t\t\t<Time>\n\t\t\t\t<Segment start="0" end="100000" localOffset="0" anchors="0"/>\n\t\t\t</Time>\n'
            '%s%s%s\t\t</Layer>\n\t</Scene>\n</Tessarine>\n' % (guid(0), root, light, node))


def write_project(folder):
    source = os.path.join(folder, "src-text")
    os.makedirs(os.path.join(source, "fonts"), exist_ok=True)
    shutil.copy(FONT, os.path.join(source, "fonts", "DejaVuSans.ttf"))
    with open(os.path.join(source, "Tessarine.script"), "w") as f:
        f.write(document())
    archive = os.path.join(folder, "text.zip")
    if os.path.exists(archive):
        os.remove(archive)
    subprocess.run(["zip", "-q", "-r", archive, "Tessarine.script", "fonts"], cwd=source, check=True)
    return archive


def check_frame(width, height):
    def check(png):
        w, h, covered, colours = frame_stats(png)
        if (w, h) != (width, height) or covered < width * height // 100 or colours < 8:
            sys.exit("frame %dx%d with %d covered pixels in %d colours: the text was not drawn lit (%s)"
                     % (w, h, covered, colours, png))
    return check


def timed_runs(players, archive, frames, runs, folder):
    """For each player, the median times of frame 0 alone and of frames
    0..N, the runs of the players alternating."""
    times = {p: ([], []) for p in players}
    check = check_frame(WIDTH, HEIGHT)
    for _ in range(runs):
        for p in players:
            for k, n in ((0, 0), (1, frames)):
                elapsed, png = run_player(p, archive, n, folder, WIDTH, HEIGHT)
                check(png)
                times[p][k].append(elapsed)
    return {p: (statistics.median(a), statistics.median(b)) for p, (a, b) in times.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--player", required=True)
    parser.add_argument("--baseline", help="another build of the player, timed alternately")
    parser.add_argument("--frames", type=int, default=30)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--smoke", help="a folder: play 2 small frames and check the text is drawn")
    parser.add_argument("--shadows", action="store_true", help="the text casts shadows from the sun")
    args = parser.parse_args()
    global SHADOWS
    SHADOWS = args.shadows
    if args.smoke:
        os.makedirs(args.smoke, exist_ok=True)
        archive = write_project(args.smoke)
        _, png = run_player(args.player, archive, 2, args.smoke, 160, 90)
        w, h, covered, colours = frame_stats(png)
        print("smoke frame %dx%d: %d pixels drawn in %d colours" % (w, h, covered, colours))
        if (w, h) != (160, 90) or covered < 200 or colours < 4:
            sys.exit("the text was not drawn lit")
        return
    folder = tempfile.mkdtemp(prefix="text-frame-")
    try:
        archive = write_project(folder)
        players = [args.player] + ([args.baseline] if args.baseline else [])
        result = timed_runs(players, archive, args.frames, args.runs, folder)
        print("load average: %.1f %.1f %.1f" % os.getloadavg())
        for p in players:
            first, whole = result[p]
            print("%s\n  first frame %.0f ms, steady frame %.1f ms" % (p, first * 1e3,
                                                                     (whole - first) / args.frames * 1e3))
        if args.baseline:
            a = (result[args.player][1] - result[args.player][0]) / args.frames
            b = (result[args.baseline][1] - result[args.baseline][0]) / args.frames
            print("steady frame ratio (player / baseline): %.2f" % (a / b if b > 0 else float("nan")))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
