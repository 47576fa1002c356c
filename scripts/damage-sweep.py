#!/usr/bin/env python3
"""Plays damaged projects and reports the ones the player mishandles.

    scripts/damage-sweep.py [--player build/bin/tessarine-player]
                            [--count 240] [--seed 1] [--jobs 2]
                            [--out build/damage-sweep] [--timeout 60]
                            [--peak-mb 1536] [--only KIND]

Each case starts from a document of tests/data/player (or one of the
examples) and damages it one way:

  truncate  the document cut at a random byte
  bitflip   a few random bits of the document flipped
  numbers   a count, size or resolution property set far out of range
            (1e9, -1, inf, nan, 2^31, 1e308, 0)
  cycle     a child linking back to its parent
  wrongkind an asset property naming a file of another kind
  missing   an asset the document names left out of the archive
  long      a chain of Nulls and a long keyframe track

Assets are stand-ins: a small OBJ cube for ".obj" names and the demo's
picture for pictures; other assets are left out (a missing asset must be
recorded, never fatal). The projects are packed without a password and
played headless at 64x64 to frame 20.

A case is a finding when the player crashes (a signal), does not end
within the time limit, peaks above the memory limit, or ends 0 after a
"missing" or "wrongkind" case without naming the asset in its output.
Findings are kept under OUT/findings/ with their archive and output; the
summary is OUT/report.txt. The exit code is 1 when there is a finding.
The same seed gives the same cases.
"""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

CUBE_OBJ = """v -0.5 -0.5 -0.5
v 0.5 -0.5 -0.5
v 0.5 0.5 -0.5
v -0.5 0.5 -0.5
v -0.5 -0.5 0.5
v 0.5 -0.5 0.5
v 0.5 0.5 0.5
v -0.5 0.5 0.5
f 1 4 3 2
f 5 6 7 8
f 1 2 6 5
f 2 3 7 6
f 3 4 8 7
f 4 1 5 8
"""

PICTURE_EXTENSIONS = (".png", ".jpg", ".jpeg", ".bmp", ".tga", ".dds", ".hdr", ".exr")

# Property names whose values size or count what a node makes.
SIZE_PROPERTY = re.compile(r"(count|num|size|width|height|depth|grid|resolution|segments|subdiv|"
                           r"iterations|samples|clones|particles|steps|levels|rows|columns|cells|"
                           r"length|history|frames|points|rings|sides)", re.IGNORECASE)
FAR_VALUES = ["1e9", "-1", "inf", "nan", "2147483648", "1e308", "0", "-2147483649"]

PLACEHOLDER = re.compile(rb'(classId|value)="[A-Z][A-Z0-9]*_[A-Z0-9_]+"')

KINDS = ["truncate", "bitflip", "numbers", "cycle", "wrongkind", "missing", "long"]


def read_text(path):
    with open(path, "rb") as f:
        return f.read()


def source_documents():
    docs = []
    player = os.path.join(ROOT, "tests", "data", "player")
    for folder, _, files in sorted(os.walk(player)):
        for name in sorted(files):
            if name.endswith(".script"):
                path = os.path.join(folder, name)
                # Templates that tests complete at run time (classId="FIRST_CLASS",
                # value="PICTURE_PATH") are not documents yet.
                if not PLACEHOLDER.search(read_text(path)):
                    docs.append(path)
    for example in ("demo", "showcase"):
        path = os.path.join(ROOT, "examples", example, "Tessarine.script")
        if os.path.exists(path):
            docs.append(path)
    return docs


def asset_names(document):
    names = re.findall(rb'name="Filename"[^>]*?value="([^"]+)"', document)
    return sorted({n.decode("utf-8", "replace") for n in names})


def stand_in(name, source):
    lower = name.lower()
    if lower.endswith(".obj"):
        return CUBE_OBJ.encode()
    if lower.endswith(PICTURE_EXTENSIONS):
        demo = os.path.join(ROOT, "examples", "demo", "images", "picture.png")
        if lower.endswith(".png") and os.path.exists(demo):
            return read_text(demo)
    # A file beside the document by that name, if the data has one.
    local = os.path.join(os.path.dirname(source), name.replace("\\", "/"))
    if os.path.isfile(local):
        return read_text(local)
    return None


def assets_for(document, source):
    files = {}
    for name in asset_names(document):
        data = stand_in(name, source)
        if data is not None:
            files[name.replace("\\", "/")] = data
    return files


def damage(kind, document, source, rng):
    """The damaged document, its assets and what to look for in the output
    (an asset name that must be recorded, or None)."""
    files = assets_for(document, source)
    expect = None
    if kind == "truncate":
        document = document[:rng.randrange(1, max(2, len(document)))]
    elif kind == "bitflip":
        data = bytearray(document)
        for _ in range(rng.randint(1, 8)):
            at = rng.randrange(len(data))
            data[at] ^= 1 << rng.randrange(8)
        document = bytes(data)
    elif kind == "numbers":
        spots = [m for m in re.finditer(rb'<PRP name="([^"]*)"[^>]*?value="(-?[0-9.e+]+)"', document)
                 if SIZE_PROPERTY.search(m.group(1).decode("utf-8", "replace"))]
        if not spots:
            return None
        m = rng.choice(spots)
        start, end = m.span(2)
        document = document[:start] + rng.choice(FAR_VALUES).encode() + document[end:]
    elif kind == "cycle":
        links = list(re.finditer(rb'<Effect [^>]*guid="([^"]+)"', document))
        children = re.findall(rb'<ChildLink guid="([^"]+)"', document)
        if not links or not children:
            return None
        child = rng.choice(children)
        parent_match = None
        for m in links:
            body_end = document.find(b"</Effect>", m.end())
            if document.find(b'<ChildLink guid="' + child + b'"', m.end(), body_end) >= 0:
                parent_match = m
                break
        child_at = document.find(b'guid="' + child + b'"')
        if parent_match is None or child_at < 0:
            return None
        # Let the child link its parent back, right after the child's opening tag.
        open_end = document.find(b">", child_at) + 1
        document = (document[:open_end] + b'\n<ChildLink guid="' + parent_match.group(1) + b'"/>' +
                    document[open_end:])
    elif kind == "wrongkind":
        names = asset_names(document)
        if not names:
            return None
        name = rng.choice(names)
        key = name.replace("\\", "/")
        if key.lower().endswith(".obj"):
            files[key] = stand_in("x.png", source) or b"\x89PNG\r\n"
        else:
            files[key] = CUBE_OBJ.encode()
        expect = name
    elif kind == "missing":
        names = [n for n in asset_names(document) if n.replace("\\", "/") in files]
        if not names:
            return None
        name = rng.choice(names)
        del files[name.replace("\\", "/")]
        expect = name
    elif kind == "long":
        out = tempfile.NamedTemporaryFile(suffix=".script", delete=False)
        out.close()
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "gen-long-document.py"), out.name,
                        "--nulls", str(rng.choice([5000, 20000])), "--keys", str(rng.choice([20000, 100000]))],
                       check=True)
        document = read_text(out.name)
        os.unlink(out.name)
        files = {}
    return document, files, expect


def pack(folder, document, files):
    archive = os.path.join(folder, "project.zip")
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("Tessarine.script", document)
        for name, data in files.items():
            z.writestr(name, data)
    return archive


def play(player, archive, folder, timeout):
    """(exit code or -signal or None for a hang, seconds, peak MB, output)."""
    out_path = os.path.join(folder, "output.txt")
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    with open(out_path, "wb") as out:
        start = time.monotonic()
        proc = subprocess.Popen([player, "+nosetup", "1", "+nopassword", "+document", archive,
                                 "+automatedtesting", "20", os.path.join(folder, "frames"), "+width", "64",
                                 "+height", "64", "+logfile", os.path.join(folder, "player.log")],
                                stdout=out, stderr=subprocess.STDOUT, env=env, start_new_session=True)
        code = None
        peak_kb = 0
        while True:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid == proc.pid:
                peak_kb = usage.ru_maxrss
                code = os.waitstatus_to_exitcode(status)
                break
            if time.monotonic() - start > timeout:
                os.killpg(proc.pid, signal.SIGKILL)
                _, _, usage = os.wait4(proc.pid, 0)
                peak_kb = usage.ru_maxrss
                break
            time.sleep(0.05)
        seconds = time.monotonic() - start
    output = read_text(out_path).decode("utf-8", "replace")
    log_path = os.path.join(folder, "player.log")
    if os.path.exists(log_path):
        output += "\n--- log ---\n" + read_text(log_path).decode("utf-8", "replace")
    return code, seconds, peak_kb / 1024.0, output


def run_case(args, index, kind, source, made):
    document, files, expect = made
    folder = os.path.join(args.out, "cases", "%03d-%s" % (index, kind))
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    archive = pack(folder, document, files)
    code, seconds, peak, output = play(args.player, archive, folder, args.timeout)
    problems = []
    if code is None:
        problems.append("no end within %d s" % args.timeout)
    elif code < 0:
        problems.append("signal %d" % -code)
    if peak > args.peak_mb:
        problems.append("peak %.0f MB" % peak)
    if expect and code == 0:
        plain = expect.replace("\\", "/")
        if expect not in output and plain not in output and os.path.basename(plain) not in output:
            problems.append("ended 0 without a record of %s" % expect)
    line = "%03d %-9s %-48s exit=%s %.1fs %.0fMB" % (index, kind, os.path.relpath(source, ROOT), code, seconds,
                                                   peak)
    if problems:
        finding = os.path.join(args.out, "findings", os.path.basename(folder))
        shutil.rmtree(finding, ignore_errors=True)
        shutil.copytree(folder, finding)
    shutil.rmtree(folder, ignore_errors=True)
    return line, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--player", default=os.path.join(ROOT, "build", "bin", "tessarine-player"))
    parser.add_argument("--count", type=int, default=240)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "damage-sweep"))
    parser.add_argument("--timeout", type=int, default=60)
    parser.add_argument("--peak-mb", type=float, default=1536)
    parser.add_argument("--only", choices=KINDS)
    args = parser.parse_args()

    docs = source_documents()
    rng = random.Random(args.seed)
    cases = []
    for index in range(args.count):
        kind = args.only or KINDS[index % len(KINDS)]
        for _ in range(100):
            source = rng.choice(docs)
            made = damage(kind, read_text(source), source, random.Random(rng.randrange(1 << 30)))
            if made is not None:
                cases.append((index, kind, source, made))
                break
    os.makedirs(args.out, exist_ok=True)

    lines = []
    findings = 0
    played = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(run_case, args, *case) for case in cases]
        for future in futures:
            line, problems = future.result()
            played += 1
            if problems:
                findings += 1
                line += "  FINDING: " + "; ".join(problems)
            lines.append(line)
            print(line, flush=True)
    summary = "%d cases played, %d findings" % (played, findings)
    print(summary)
    with open(os.path.join(args.out, "report.txt"), "w") as report:
        report.write("\n".join(lines + [summary]) + "\n")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
