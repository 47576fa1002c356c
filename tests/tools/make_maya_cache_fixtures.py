#!/usr/bin/env python3
"""Writes the Maya point-cache test caches of tests/data/cache/.

    python3 tests/tools/make_maya_cache_fixtures.py [OUT_FOLDER]

Each cache lives in its own folder with the base name "cache" (description
cache.xml beside its data files). Built with tests/tools/maya_cache.py;
deterministic. tests/data/cache/README.md lists every cache.
"""

import os
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import maya_cache as mc  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.join(HERE, "..", "data", "cache")

# Folders this script owns (emptied and rewritten on every run).
CASES = []


def case(fn):
    CASES.append(fn)
    return fn


def quad(t):
    """4 points of a unit quad lifted by t / 1000 in Z."""
    z = t / 1000.0
    return [[0, 0, z], [1, 0, z], [1, 1, z], [0, 1, z]]


def positions_channel(times, name="pPlaneShape1"):
    return {"name": name, "type": "FloatVectorArray",
            "interpretation": "positions",
            "samples": [[t, quad(t)] for t in times]}


def write(out, folder, layout):
    path = os.path.join(out, folder)
    files = mc.write_cache(dict(layout, name="cache"), path)
    return path, files


@case
def onefile(out):
    for fmt in ("mcc", "mcx"):
        write(out, "onefile_" + fmt, {
            "type": "OneFile", "format": fmt,
            "extra": ["maya 2024 x64", "fixture: one file"],
            "channels": [positions_channel([250, 500, 750, 1000]),
                         {"name": "weights", "type": "DoubleArray",
                          "interpretation": "weights",
                          "samples": [[t, [t / 250.0, 0.5]]
                                      for t in (250, 500, 750, 1000)]}]})


@case
def perframe(out):
    for fmt in ("mcc", "mcx"):
        write(out, "perframe_" + fmt, {
            "type": "OneFilePerFrame", "format": fmt,
            "channels": [positions_channel([250, 500, 750]),
                         {"name": "weights", "type": "DoubleArray",
                          "interpretation": "weights",
                          "samples": [[t, [t / 250.0, 0.5]]
                                      for t in (250, 500, 750)]}]})


@case
def perframe_ticks(out):
    # Frames 1 and 2 and one sub-frame time 625 = frame 2 tick 125: the
    # channel is irregular, the file is cacheFrame2Tick125.mc.
    write(out, "perframe_ticks_mcc", {
        "type": "OneFilePerFrame", "format": "mcc",
        "channels": [positions_channel([250, 500, 625])]})


@case
def all_types(out):
    # One channel of every data type a file can hold, at 0 and 250.
    write(out, "all_types_mcc", {
        "type": "OneFile", "format": "mcc",
        "channels": [
            {"name": "dbl", "type": 2, "interpretation": "weights",
             "samples": [[0, [1.5, -2.25]], [250, [3.0, 4.0]]]},
            {"name": "dvec", "type": 3, "interpretation": "velocity",
             "samples": [[0, [[1, 2, 3]]], [250, [[4, 5, 6]]]]},
            {"name": "ints", "type": 4, "interpretation": "ids",
             "samples": [[0, [1, -1, 2147483647]], [250, [4, 5, 6]]]},
            {"name": "floats", "type": 5, "interpretation": "radius",
             "samples": [[0, [0.5]], [250, [0.75]]]},
            {"name": "fvec", "type": 6, "interpretation": "positions",
             "samples": [[0, [[0, 0, 0], [1, 1, 1]]], [250, [[2, 2, 2], [3, 3, 3]]]]}]})
    write(out, "all_types_mcx", {
        "type": "OneFilePerFrame", "format": "mcx",
        "channels": [
            {"name": "dbl", "type": 2, "samples": [[0, [1.5]], [250, [3.0]]]},
            {"name": "dvec", "type": 3, "samples": [[0, [[1, 2, 3]]], [250, [[4, 5, 6]]]]},
            {"name": "ints", "type": 4, "samples": [[0, [7]], [250, [8]]]},
            {"name": "floats", "type": 5, "samples": [[0, [0.5]], [250, [0.75]]]},
            {"name": "fvec", "type": 6, "samples": [[0, [[0, 0, 0]]], [250, [[1, 1, 1]]]]}]})


@case
def stream(out):
    # Sizes unknown (as written to a pipe): data chunks end with the
    # "EOVC" mark, groups with "GEND".
    for fmt in ("mcc", "mcx"):
        write(out, "stream_" + fmt, {
            "type": "OneFile", "format": fmt, "stream": True,
            "channels": [positions_channel([250, 500])]})


def _edit_xml(path, old, new):
    with open(os.path.join(path, "cache.xml"), encoding="utf-8") as fh:
        text = fh.read()
    assert old in text, old
    with open(os.path.join(path, "cache.xml"), "w", encoding="utf-8") as fh:
        fh.write(text.replace(old, new))


@case
def description_variants(out):
    # Older root name, no Format attribute (format "mcc"), "regular" in
    # lower case (irregular), no time element.
    path, _ = write(out, "alias_root", {
        "type": "OneFilePerFrame", "format": "mcc",
        "channels": [positions_channel([250, 500])]})
    _edit_xml(path, "Vodoravo_Cache_File", "Alias_Cache_File")
    _edit_xml(path, ' Format="mcc"', "")
    _edit_xml(path, 'SamplingType="Regular"', 'SamplingType="regular"')
    _edit_xml(path, '  <time Range="250-500"/>\n', "")


@case
def malformed_descriptions(out):
    base = {"type": "OneFile", "format": "mcc",
            "channels": [positions_channel([250, 500])]}
    path, _ = write(out, "bad_missing_attribute", base)
    _edit_xml(path, ' EndTime="500"', "")
    path, _ = write(out, "bad_cache_type", base)
    _edit_xml(path, 'Type="OneFile"', 'Type="Sometimes"')
    path, _ = write(out, "bad_root", base)
    _edit_xml(path, "Vodoravo_Cache_File", "Some_Other_File")
    path, _ = write(out, "bad_time_per_frame_zero", base)
    _edit_xml(path, 'TimePerFrame="250"', 'TimePerFrame="0"')
    path, _ = write(out, "bad_xml", base)
    _edit_xml(path, "</Channels>", "</Channel>")


def _one_file(out, folder, groups, wide=False):
    """A one-file cache whose data file is built from raw groups; the
    description names one FloatVectorArray channel "pPlaneShape1" at 250."""
    path = os.path.join(out, folder)
    mc.write_cache({"name": "cache", "type": "OneFile",
                    "format": "mcx" if wide else "mcc",
                    "channels": [positions_channel([250])]}, path)
    with open(os.path.join(path, "cache." + ("mcx" if wide else "mc")), "wb") as fh:
        fh.write(groups)
    return path


@case
def malformed_data(out):
    w = mc.IffWriter(False)
    hdr = mc.header_group(w, "0.1", 0, 1)

    def chan(size, tag, raw):
        return [w.chunk(b"CHNM", b"pPlaneShape1\x00"),
                w.chunk(b"SIZE", struct.pack(">I", size)), w.chunk(tag, raw)]
    eleven = struct.pack(">33f", *range(33))
    # SIZE says 10 vectors, FVCA holds 132 bytes (11 vectors).
    _one_file(out, "bad_fvca_size", hdr + w.group(
        b"MYCH", [w.chunk(b"TIME", mc.be_int(250))] + chan(10, b"FVCA", eleven)))
    # SIZE says 2^31 vectors, FVCA holds 12 bytes.
    _one_file(out, "bad_size_huge", hdr + w.group(
        b"MYCH", [w.chunk(b"TIME", mc.be_int(250))] +
        chan(0x80000000, b"FVCA", struct.pack(">3f", 1, 2, 3))))
    good = hdr + w.group(b"MYCH", [w.chunk(b"TIME", mc.be_int(250))] +
                         chan(1, b"FVCA", struct.pack(">3f", 1, 2, 3)))
    # Data file cut in the middle of the channel group.
    _one_file(out, "bad_truncated", good[:len(good) - 10])
    # The FVCA chunk declares more bytes than its group holds.
    bad = bytearray(good)
    pos = bad.rfind(b"FVCA")
    struct.pack_into(">I", bad, pos + 4, 0x10000)
    _one_file(out, "bad_chunk_past_group", bytes(bad))
    # The channel group declares more bytes than the file holds.
    bad = bytearray(good)
    pos = bad.find(b"FOR4", 8)
    struct.pack_into(">I", bad, pos + 4, 0x7FFFFFF0)
    _one_file(out, "bad_group_past_end", bytes(bad))
    # First chunk is not a group.
    _one_file(out, "bad_not_group", w.chunk(b"ABCD", b"1234") + good)
    # Group tag with an unsupported width digit.
    _one_file(out, "bad_group_width", b"FOR2" + good[4:])
    # A PROP group directly inside a FORM group.
    _one_file(out, "bad_prop_in_form", hdr + w.group(
        b"MYCH", [b"PRO4" + struct.pack(">I", 4) + b"MYCH"]))
    # An unknown size that never finds its end mark.
    _one_file(out, "bad_missing_end_mark", hdr + b"FOR4" + struct.pack(">I", 0x80000002) +
              b"MYCH" + b"CHNM" + struct.pack(">I", 0x80000002) + b"pPlaneShape1\x00\x00\x00\x00")
    # Header group without "ETIM".
    _one_file(out, "bad_header", w.group(b"CACH", [
        w.chunk(b"VRSN", b"0.1\x00"), w.chunk(b"STIM", mc.be_int(0))]) + good[len(hdr):])
    # 64-bit file whose FVCA size word is 2^62.
    w8 = mc.IffWriter(True)
    hdr8 = mc.header_group(w8, "0.1", 0, 1)
    good8 = hdr8 + w8.group(b"MYCH", [
        w8.chunk(b"TIME", mc.be_int(250)), w8.chunk(b"CHNM", b"pPlaneShape1\x00"),
        w8.chunk(b"SIZE", struct.pack(">I", 1)), w8.chunk(b"FVCA", struct.pack(">3f", 1, 2, 3))])
    bad = bytearray(good8)
    pos = bad.rfind(b"FVCA")
    struct.pack_into(">Q", bad, pos + 8, 1 << 62)
    _one_file(out, "bad_size_huge_mcx", bytes(bad), wide=True)


def main(argv):
    out = argv[1] if len(argv) > 1 else DEFAULT_OUT
    os.makedirs(out, exist_ok=True)
    # Start every case folder afresh (other files in OUT are left alone).
    for entry in os.listdir(out):
        p = os.path.join(out, entry)
        if os.path.isdir(p) and os.path.exists(os.path.join(p, "cache.xml")):
            shutil.rmtree(p)
    for fn in CASES:
        fn(out)
    # Valid caches read back with the Python reader, malformed ones fail.
    for entry in sorted(os.listdir(out)):
        x = os.path.join(out, entry, "cache.xml")
        if not os.path.exists(x):
            continue
        try:
            mc.read_cache(x)
            ok = True
        except (mc.CacheError, struct.error):
            ok = False
        if ok == entry.startswith("bad_"):
            raise SystemExit("%s: read %s" % (entry, "succeeded" if ok else "failed"))
    if shutil.which("xmllint"):
        for entry in sorted(os.listdir(out)):
            x = os.path.join(out, entry, "cache.xml")
            if os.path.exists(x) and entry != "bad_xml":
                subprocess.check_call(["xmllint", "--noout", x])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
