#!/usr/bin/env python3
"""The showcase's frame time at 1280 x 720, headless, llvmpipe.

The packed showcase (build/bin/tessarine-showcase) plays its thirty-second
loop with the player's fixed automated-testing step (1/30 s a frame), so
that N frames always cover the same stretch of the document:

  mean frame    (T(S + N) - T(S)) / N: T(K) the wall time of a run that
                renders frames 0..K and writes frame K, S = 60 the frames of
                the loading screen's fade (51) and a few more, so start-up,
                loading and the fade cancel out. N = 900 covers the loop.
  worst part    the same mean for each ten-second part played alone (the
                showcase's document with only that part's nodes active from
                time 0), the slowest of the three being the worst stretch a
                viewer sees; single frames are not timed from outside the
                process.
  family share  per part, the mean frame time with one family's nodes taken
                out of the document (the particle system; the cloner and its
                effectors; the marching-cubes mesh; the generator texture;
                the post chain; the 3D text; the lights' shadows) against the
                part with everything: the difference is that family's cost.
                The engine's GPU timer sections cover only a few nodes (no
                particle, cloner or post-effect passes), so the share is
                measured by taking the family out, not by timer queries.

Each run's PNG is checked (its size; past the loading screen, not one
colour) so that a failed render is
not timed as a fast one. Runs share one shader cache folder, filled by an
untimed first run. The load average is printed with the figures.

Usage: showcase.py --program build/bin/tessarine-showcase [--frames N]
                   [--part-frames M] [--runs R] [--quick]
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

WIDTH, HEIGHT = 1280, 720
PASSWORD = "vbn3141qzt"
# The loading screen's fade takes the first 51 frames of an automated run.
SETTLED = 60
PARTS = [("Swarm", 0, 1000), ("Clones", 1000, 2000), ("Generated", 2000, 3000)]
# Node names of each family in the showcase's document, and the parts it
# plays in.
FAMILIES = {
    "particles": (["Swarm", "Core", "Whirl", "Churn", "Fall", "Cooling", "Sparks"], ["Swarm"]),
    "cloner": (["Field Of Blocks", "Block", "Tint By Index", "Wave"], ["Clones"]),
    "procedural mesh": (["Metaballs", "Blob", "Satellite"], ["Clones"]),
    "shadows": (None, ["Clones"]),
    "generator": (["Plasma", "Sunset"], ["Generated"]),
    "post chain": (["Bloom", "Grade", "Scanlines"], ["Generated"]),
    "3D text": (["Title", "Label"], ["Swarm", "Generated"]),
}
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "showcase")


def read_document():
    with open(os.path.join(SOURCE, "Tessarine.script"), encoding="utf-8") as f:
        return f.read()


def effects(document):
    """(start, end, name, text) of every <Effect> element."""
    for m in re.finditer(r'\t\t\t<Effect [^>]*name="([^"]*)".*?\n\t\t\t</Effect>\n', document, re.S):
        yield m.start(), m.end(), m.group(1), m.group(0)


def only_part(document, start, end):
    """The document with one part's nodes moved to time 0 and the other
    parts' nodes taken out; nodes spanning the loop stay."""
    out, last = [], 0
    length = end - start
    for s, e, name, text in effects(document):
        out.append(document[last:s])
        last = e
        seg = re.search(r'<Segment start="(\d+)" end="(\d+)"/>', text)
        a, b = int(seg.group(1)), int(seg.group(2))
        if (a, b) == (start, end):
            out.append(text.replace(seg.group(0), '<Segment start="0" end="%d"/>' % length))
        elif a == 0 and b >= 3000:
            out.append(text.replace(seg.group(0), '<Segment start="0" end="%d"/>' % length))
        # other parts' nodes are left out; links to them go unresolved
    out.append(document[last:])
    doc = "".join(out)
    return doc.replace('<Segment start="0" end="3000" localOffset', '<Segment start="0" end="%d" localOffset' % length)


def without(document, names):
    out, last = [], 0
    for s, e, name, text in effects(document):
        out.append(document[last:s])
        last = e
        if name not in names:
            out.append(text)
    out.append(document[last:])
    return "".join(out)


def without_shadows(document):
    return document.replace('name="Casts Shadows" propertyType="1" numChannels="1" value="1"',
                            'name="Casts Shadows" propertyType="1" numChannels="1" value="0"')


class Runner:
    def __init__(self, program, work):
        self.program, self.work = program, work
        self.cache = os.path.join(work, "shader-cache")
        self.count = 0
        # The packed program's player: documents are handed to it as
        # archives of their own.
        self.font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

    def archive(self, document):
        self.count += 1
        folder = os.path.join(self.work, "doc%d" % self.count)
        os.makedirs(folder)
        with open(os.path.join(folder, "Tessarine.script"), "w", encoding="utf-8") as f:
            f.write(document)
        shutil.copy(self.font, folder)
        path = folder + ".zip"
        subprocess.run(["zip", "-q", "-P", PASSWORD, path, "Tessarine.script", "DejaVuSans-Bold.ttf"],
                       cwd=folder, check=True)
        return path

    def run(self, archive, frames):
        out = os.path.join(self.work, "out")
        shutil.rmtree(out, ignore_errors=True)
        env = dict(os.environ, TESSARINE_SHADER_CACHE=self.cache)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        args = [self.program, "+nosetup", "1", "+automatedtesting", str(frames), out,
                "+width", str(WIDTH), "+height", str(HEIGHT)]
        if archive:
            args[1:1] = ["+document", archive]
        t0 = time.perf_counter()
        result = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        seconds = time.perf_counter() - t0
        pngs = [f for f in os.listdir(out) if f.endswith(".png")] if os.path.isdir(out) else []
        if result.returncode != 0 or not pngs:
            sys.exit("run failed (%s frames): %s" % (frames, result.stdout.decode(errors="replace")[-2000:]))
        info = subprocess.run(["identify", "-format", "%w %h %k", os.path.join(out, pngs[0])],
                              stdout=subprocess.PIPE, check=True).stdout.decode().split()
        # Frames before the loading screen's fade has passed may be plain.
        if [int(info[0]), int(info[1])] != [WIDTH, HEIGHT] or (frames >= SETTLED and int(info[2]) < 16):
            sys.exit("frame %s is not a %dx%d picture of the showcase" % (pngs[0], WIDTH, HEIGHT))
        return seconds

    def frame_ms(self, archive, frames, runs):
        zero = statistics.median(self.run(archive, SETTLED) for _ in range(runs))
        full = statistics.median(self.run(archive, SETTLED + frames) for _ in range(runs))
        return 1000.0 * max(full - zero, 0.0) / frames


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the packed showcase (build/bin/tessarine-showcase)")
    parser.add_argument("--frames", type=int, default=300, help="frames of the whole loop (300 = ten seconds)")
    parser.add_argument("--part-frames", type=int, default=90, help="frames of each part alone")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--quick", action="store_true", help="the loop's mean and the parts' means only")
    a = parser.parse_args()

    work = tempfile.mkdtemp(prefix="showcase-bench-")
    try:
        runner = Runner(os.path.abspath(a.program), work)
        document = read_document()
        runner.run(None, 1)  # fills the shader cache
        print("showcase at %dx%d, llvmpipe, load average %.1f %.1f %.1f" % ((WIDTH, HEIGHT) + os.getloadavg()), flush=True)
        mean = runner.frame_ms(None, a.frames, a.runs)
        print("  whole loop, %d frames: mean %.1f ms a frame" % (a.frames, mean), flush=True)
        parts = {}
        for name, start, end in PARTS:
            part_doc = only_part(document, start, end)
            parts[name] = (part_doc, runner.frame_ms(runner.archive(part_doc), a.part_frames, a.runs))
            print("  part %-9s mean %.1f ms a frame" % (name, parts[name][1]), flush=True)
        worst = max(parts, key=lambda n: parts[n][1])
        print("  worst part: %s, %.1f ms a frame" % (worst, parts[worst][1]), flush=True)
        if a.quick:
            return
        for family, (names, played) in FAMILIES.items():
            for name in played:
                part_doc, base = parts[name]
                reduced = without_shadows(part_doc) if names is None else without(part_doc, names)
                less = runner.frame_ms(runner.archive(reduced), a.part_frames, a.runs)
                share = base - less
                print("  %-15s in %-9s %6.1f ms a frame (%4.0f%% of the part)" %
                      (family, name, share, 100.0 * share / base if base > 0 else 0.0), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
