#!/usr/bin/env python3
"""Writer and reader of Maya point caches (description XML + IFF data files).

A cache is a description file <name>.xml beside its data files:
  - "OneFile": one data file <name>.mc (format "mcc", FOR4 groups, 32-bit
    chunk sizes) or <name>.mcx (format "mcx", FOR8 groups, 64-bit sizes);
  - "OneFilePerFrame": one data file per written time,
    <name>Frame<q>[Tick<r>].mc / .mcx with q, r = time divided by the time
    per frame (r only when positive).
Every data file starts with a "CACH" group ("VRSN", "STIM", "ETIM"), then
"MYCH" channel groups; a one-file cache starts each group with "TIME".
Each channel is the triple "CHNM" (name + NUL), "SIZE" (element count),
data ("DBLA" double array, "DVCA" double vectors, "INTA" int32 array,
"FBCA" float array, "FVCA" float vectors). Everything is big-endian.

Command line:
  maya_cache.py write LAYOUT.json OUT_FOLDER   write the cache the layout describes
  maya_cache.py read DESCRIPTION.xml         print the cache as JSON
  maya_cache.py selftest                     round-trip every kind

JSON layout (write):
  {"name": "cache",                 base name (default "cache")
   "type": "OneFile" | "OneFilePerFrame",
   "format": "mcc" | "mcx",
   "time_per_frame": 250,           ticks (6000 ticks per second)
   "version": "2.0",                description version text
   "range": [start, end],           optional (default: the channels' range)
   "extra": ["text", ...],
   "stream": false,                 true: sizes unknown, chunks closed by
                                    end marks and groups by "GEND"
   "channels": [{"name": "shapeA", "type": 6 | "FloatVectorArray",
                 "interpretation": "positions",
                 "sampling": "Regular" | "Irregular",   optional
                 "rate": 250, "start": 250, "end": 1000, optional
                 "samples": [[ticks, [values...]], ...]}]}
  Vector types take [[x, y, z], ...] or a flat list. Data type 5 (float
  array) is described as "UnknownData", as the description format has no
  name for it; the reader takes the type from the data chunk then.
"""

import json
import os
import struct
import sys
import xml.etree.ElementTree as ET

TYPE_NAMES = {1: "Double", 2: "DoubleArray", 3: "DoubleVectorArray",
              4: "Int32Array", 6: "FloatVectorArray"}
TYPE_CODES = {v: k for k, v in TYPE_NAMES.items()}
# data type: (tag, struct char, components per element)
DATA_CHUNKS = {2: (b"DBLA", "d", 1), 3: (b"DVCA", "d", 3),
               4: (b"INTA", "i", 1), 5: (b"FBCA", "f", 1),
               6: (b"FVCA", "f", 3)}
TYPE_BY_TAG = {v[0]: k for k, v in DATA_CHUNKS.items()}
GROUP_TAGS = {b"FOR4": 4, b"FORM": 2, b"FOR8": 8, b"CAT4": 4, b"CAT ": 2,
              b"CAT8": 8, b"LIS4": 4, b"LIST": 2, b"LIS8": 8, b"PRO4": 4,
              b"PROP": 2, b"PRO8": 8}


class CacheError(ValueError):
    pass


class Padded(bytes):
    """Data of a chunk of unknown size: its padding is kept, so only a
    prefix of the expected length is meaningful."""


def _fit(data, need, what):
    if len(data) == need or (isinstance(data, Padded) and len(data) >= need
                             and not data[need:].strip(b"\x00")):
        return bytes(data[:need])
    raise CacheError("%s holds %d bytes, not %d" % (what, len(data), need))


def _round_up(n, a):
    return (n + a - 1) // a * a


# ---------------------------------------------------------------------------
# IFF writing: chunks are built in memory, so sizes are always known unless
# the stream form (unknown sizes, end marks) is asked for.

class IffWriter:
    def __init__(self, wide, stream=False):
        self.wide = wide  # False: FOR4 / 32-bit sizes; True: FOR8 / 64-bit
        self.stream = stream
        self.align = 8 if wide else 4
        self.out = bytearray()

    def _header(self, tag, size):
        if self.wide:
            return tag + b"\x00" * 4 + struct.pack(">Q", size)
        return tag + struct.pack(">I", size)

    def chunk(self, tag, data):
        data = bytes(data)
        if not self.stream:
            return self._header(tag, len(data)) + data + \
                b"\x00" * (_round_up(len(data), self.align) - len(data))
        unknown = 0x8000000000000002 if self.wide else 0x80000002
        padded = max(_round_up(len(data), self.align), self.align)
        mark = (b"EOVC" + b"\x00" * 4 + b"\x80" + b"\x00" * 7) if self.wide \
            else (b"EOVC" + b"\x80\x00\x00\x00")
        return self._header(tag, unknown) + data + \
            b"\x00" * (padded - len(data)) + mark

    def group(self, gtype, children):
        tag = b"FOR8" if self.wide else b"FOR4"
        body = gtype + b"".join(children)
        if self.stream:
            unknown = 0x8000000000000002 if self.wide else 0x80000002
            return self._header(tag, unknown) + body + self._header(b"GEND", 0)
        return self._header(tag, len(body)) + body


def be_int(v):
    return struct.pack(">i", v)


def encode_array(dtype, values):
    tag, ch, comps = DATA_CHUNKS[dtype]
    flat = []
    for v in values:
        if isinstance(v, (list, tuple)):
            flat.extend(v)
        else:
            flat.append(v)
    if len(flat) % comps:
        raise CacheError("%d values is not a whole number of vectors" % len(flat))
    if ch == "i":
        flat = [int(v) for v in flat]
    else:
        flat = [float(v) for v in flat]
    return tag, len(flat) // comps, struct.pack(">%d%s" % (len(flat), ch), *flat)


def header_group(w, version, start, end):
    return w.group(b"CACH", [w.chunk(b"VRSN", version.encode("utf-8") + b"\x00"),
                             w.chunk(b"STIM", be_int(start)),
                             w.chunk(b"ETIM", be_int(end))])


def channel_group(w, channels, time=None):
    kids = []
    if time is not None:
        kids.append(w.chunk(b"TIME", be_int(time)))
    for name, dtype, values in channels:
        tag, count, raw = encode_array(dtype, values)
        kids.append(w.chunk(b"CHNM", name.encode("utf-8") + b"\x00"))
        kids.append(w.chunk(b"SIZE", struct.pack(">I", count)))
        kids.append(w.chunk(tag, raw))
    return w.group(b"MYCH", kids)


# ---------------------------------------------------------------------------
# Description XML.

def _xml_attr(v):
    return (str(v).replace("&", "&amp;").replace("<", "&lt;")
            .replace(">", "&gt;").replace('"', "&quot;"))


def _xml_text(v):
    return str(v).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def description_xml(d):
    """d: dict with type (1 or 2), format, range (or None), time_per_frame,
    version, extra, channels (dicts with name, type, interpretation,
    sampling (0/1), rate, start, end)."""
    lines = ['<?xml version="1.0"?>', "<Vodoravo_Cache_File>"]
    ctype = {1: "OneFile", 2: "OneFilePerFrame"}[d["type"]]
    lines.append('  <cacheType Type="%s" Format="%s"/>' % (ctype, _xml_attr(d["format"])))
    if d.get("range") is not None:
        lines.append('  <time Range="%d-%d"/>' % tuple(d["range"]))
    lines.append('  <cacheTimePerFrame TimePerFrame="%d"/>' % d["time_per_frame"])
    lines.append('  <cacheVersion Version="%s"/>' % _xml_attr(d["version"]))
    for e in d.get("extra", []):
        lines.append("  <extra>%s</extra>" % _xml_text(e))
    lines.append("  <Channels>")
    for i, c in enumerate(d["channels"]):
        lines.append(
            '    <channel%d ChannelName="%s" ChannelType="%s" '
            'ChannelInterpretation="%s" SamplingType="%s" SamplingRate="%d" '
            'StartTime="%d" EndTime="%d"/>' % (
                i, _xml_attr(c["name"]), TYPE_NAMES.get(c["type"], "UnknownData"),
                _xml_attr(c.get("interpretation", "")),
                "Regular" if c["sampling"] == 0 else "Irregular",
                c["rate"], c["start"], c["end"]))
    lines.append("  </Channels>")
    lines.append("</Vodoravo_Cache_File>")
    return "\n".join(lines) + "\n"


def _scan_int(text):
    """Decimal integer at the start of text ("%d"-like); None without one."""
    t = text.lstrip()
    i = 0
    if i < len(t) and t[i] in "+-":
        i += 1
    j = i
    while j < len(t) and t[j].isdigit():
        j += 1
    if j == i:
        return None, text
    return int(t[:j]), t[j:]


def read_description(path):
    try:
        root = ET.parse(path).getroot()
    except (ET.ParseError, OSError) as e:
        raise CacheError("cannot parse %s: %s" % (path, e))
    if root.tag not in ("Vodoravo_Cache_File", "Alias_Cache_File"):
        raise CacheError("unexpected root element %s" % root.tag)
    d = {"type": 2, "format": "mcc", "range": None, "time_per_frame": 250,
         "version": "", "extra": [], "channels": []}

    def need(el, attr):
        v = el.get(attr)
        if v is None:
            raise CacheError("%s lacks %s" % (el.tag, attr))
        return v
    for el in root:
        if el.tag == "cacheType":
            t = need(el, "Type")
            if t not in ("OneFile", "OneFilePerFrame"):
                raise CacheError("unknown cache type %s" % t)
            d["type"] = 1 if t == "OneFile" else 2
            d["format"] = el.get("Format", "mcc")
        elif el.tag == "cacheVersion":
            d["version"] = need(el, "Version")
        elif el.tag == "time":
            a, rest = _scan_int(need(el, "Range"))
            if a is None or not rest.startswith("-"):
                raise CacheError("bad Range")
            b, _ = _scan_int(rest[1:])
            if b is None:
                raise CacheError("bad Range")
            d["range"] = [a, b]
        elif el.tag == "cacheTimePerFrame":
            v, _ = _scan_int(need(el, "TimePerFrame"))
            if v is None or v <= 0:
                raise CacheError("bad TimePerFrame")
            d["time_per_frame"] = v
        elif el.tag == "extra":
            d["extra"].append("".join(el.itertext()))
        elif el.tag == "Channels":
            for c in el:
                rec = {"name": need(c, "ChannelName"),
                       "type": TYPE_CODES.get(need(c, "ChannelType"), 0),
                       "interpretation": need(c, "ChannelInterpretation"),
                       "sampling": 0 if need(c, "SamplingType") == "Regular" else 1}
                for key, attr in (("rate", "SamplingRate"), ("start", "StartTime"),
                                  ("end", "EndTime")):
                    v, _ = _scan_int(need(c, attr))
                    if v is None:
                        raise CacheError("bad %s" % attr)
                    rec[key] = v
                d["channels"].append(rec)
    return d


# ---------------------------------------------------------------------------
# Cache writing.

def frame_file_name(base, t, tpf, ext):
    q = int(t / tpf)  # truncate toward zero
    r = t - q * tpf
    return "%sFrame%d%s.%s" % (base, q, ("Tick%d" % r) if r > 0 else "", ext)


def _channel_type(v):
    if isinstance(v, str):
        if v not in TYPE_CODES:
            raise CacheError("unknown channel type %s" % v)
        return TYPE_CODES[v]
    return int(v)


def _timeline(times, tpf):
    """(sampling, rate, start, end) a channel with these sample times has."""
    ts = sorted(set(times))
    if not ts:
        return 0, tpf, 0, -1
    if len(ts) == 1:
        return 0, tpf, ts[0], ts[0]
    steps = {b - a for a, b in zip(ts, ts[1:])}
    if len(steps) == 1:
        return 0, steps.pop(), ts[0], ts[-1]
    return 1, tpf, ts[0], ts[-1]


def write_cache(layout, folder):
    """Writes the cache; returns the list of files written."""
    name = layout.get("name", "cache")
    ctype = layout.get("type", "OneFile")
    ctype = {"OneFile": 1, "OneFilePerFrame": 2, 1: 1, 2: 2}[ctype]
    fmt = layout.get("format", "mcc")
    wide = fmt == "mcx"
    ext = "mcx" if wide else "mc"
    tpf = int(layout.get("time_per_frame", 250))
    if tpf <= 0:
        raise CacheError("the time per frame must be positive")
    stream = bool(layout.get("stream", False))
    hver = layout.get("header_version", "0.1")
    chans = []
    for c in layout.get("channels", []):
        dtype = _channel_type(c["type"])
        if dtype not in DATA_CHUNKS:
            raise CacheError("data type %d cannot be written to a file" % dtype)
        samples = [(int(t), v) for t, v in c.get("samples", [])]
        sampling, rate, start, end = _timeline([t for t, _ in samples], tpf)
        if "sampling" in c:
            sampling = 0 if c["sampling"] in ("Regular", 0) else 1
        chans.append({"name": c["name"], "type": dtype,
                      "interpretation": c.get("interpretation", ""),
                      "sampling": sampling, "rate": int(c.get("rate", rate)),
                      "start": int(c.get("start", start)),
                      "end": int(c.get("end", end)), "samples": samples})
    times = sorted({t for c in chans for t, _ in c["samples"]})
    rng = layout.get("range")
    if rng is None and times:
        rng = [min(c["start"] for c in chans), max(c["end"] for c in chans)]
    os.makedirs(folder, exist_ok=True)
    written = []
    w = IffWriter(wide, stream)

    def frame(t):
        return [(c["name"], c["type"], v) for c in chans
                for st, v in c["samples"] if st == t]
    if ctype == 1:
        data = header_group(w, hver, 0, 1)
        for t in times:
            data += channel_group(w, frame(t), t)
        path = os.path.join(folder, "%s.%s" % (name, ext))
        with open(path, "wb") as fh:
            fh.write(data)
        written.append(path)
    else:
        for t in times:
            data = header_group(w, hver, t, t) + channel_group(w, frame(t))
            path = os.path.join(folder, frame_file_name(name, t, tpf, ext))
            with open(path, "wb") as fh:
                fh.write(data)
            written.append(path)
    desc = {"type": ctype, "format": fmt, "range": rng, "time_per_frame": tpf,
            "version": layout.get("version", "2.0"),
            "extra": layout.get("extra", []), "channels": chans}
    path = os.path.join(folder, name + ".xml")
    with open(path, "w", encoding="utf-8") as fh:
        fh.write(description_xml(desc))
    written.insert(0, path)
    return written


# ---------------------------------------------------------------------------
# IFF reading (strict: sizes are checked against the bytes present).

class IffReader:
    def __init__(self, data):
        self.d = bytes(data)
        if len(self.d) < 4:
            raise CacheError("file shorter than a chunk tag")
        first = self.d[:4]
        if first == b"FOR4":
            self.wide = False
        elif first == b"FOR8":
            self.wide = True
        else:
            raise CacheError("data file does not start with FOR4 or FOR8")
        self.hsize = 16 if self.wide else 8

    def _header(self, pos, end):
        if pos + self.hsize > end:
            raise CacheError("chunk header past the end at %d" % pos)
        tag = self.d[pos:pos + 4]
        if self.wide:
            size = struct.unpack_from(">Q", self.d, pos + 8)[0]
            unknown = (size >> 32) == 0x80000000 and (size & 0xFFFFFFFF) <= 3
        else:
            size = struct.unpack_from(">I", self.d, pos + 4)[0]
            unknown = 0x80000000 <= size <= 0x80000003
        return tag, size, unknown

    def _end_mark(self):
        return (b"EOVC" + b"\x00" * 4 + b"\x80" + b"\x00" * 7) if self.wide \
            else b"EOVC\x80\x00\x00\x00"

    def chunks(self, pos, end, align, depth=0, parent=None):
        """Yields (tag, data or (type, children)) for the chunks in
        [pos, end)."""
        if depth > 16:
            raise CacheError("groups nested too deeply")
        out = []
        while pos < end:
            tag, size, unknown = self._header(pos, end)
            body = pos + self.hsize
            if tag == b"GEND":
                return out, body
            if tag in GROUP_TAGS:
                if tag[:3] == b"PRO" and (parent is None or parent[:3] != b"LIS"):
                    raise CacheError("PROP group outside a LIST group")
                galign = max(align, GROUP_TAGS[tag])
                if unknown:
                    gtype = self.d[body:body + 4]
                    kids, after = self.chunks(body + 4, end, galign, depth + 1, tag)
                    out.append((tag, (gtype, kids)))
                    pos = after
                    continue
                if body + size > end or size < 4:
                    raise CacheError("group %s size %d runs past its parent"
                                     % (tag, size))
                gtype = self.d[body:body + 4]
                kids, _ = self.chunks(body + 4, body + size, galign, depth + 1,
                                      tag)
                out.append((tag, (gtype, kids)))
                pos = body + _round_up(size, align)
                continue
            if tag[:3] in (b"FOR", b"CAT", b"LIS", b"PRO") and tag[3:].isdigit():
                raise CacheError("unsupported group width %r" % tag)
            if unknown:
                mark = self._end_mark()
                q = body
                while True:
                    if q + len(mark) > end:
                        raise CacheError("end mark of %r missing" % tag)
                    if self.d[q:q + len(mark)] == mark:
                        break
                    q += 4
                out.append((tag, Padded(self.d[body:q])))
                pos = q + len(mark)
                continue
            if body + size > end:
                raise CacheError("chunk %r size %d runs past its parent"
                                 % (tag, size))
            out.append((tag, self.d[body:body + size]))
            pos = body + min(_round_up(size, align), end - body)
        return out, pos

    def top(self):
        groups, _ = self.chunks(0, len(self.d), 2)
        for tag, v in groups:
            if tag not in GROUP_TAGS:
                raise CacheError("top-level chunk %r is not a group" % tag)
        return groups


def _cstr(data):
    return data.split(b"\x00", 1)[0].decode("utf-8", "replace")


def _be_i32(tag, data):
    return struct.unpack(">i", _fit(data, 4, tag))[0]


def decode_array(tag, count, data):
    dtype = TYPE_BY_TAG.get(tag)
    if dtype is None:
        raise CacheError("unknown data chunk %r" % tag)
    _, ch, comps = DATA_CHUNKS[dtype]
    data = _fit(data, count * comps * 4 * (2 if ch == "d" else 1), tag.decode())
    flat = list(struct.unpack(">%d%s" % (count * comps, ch), data))
    if comps == 3:
        flat = [flat[i:i + 3] for i in range(0, len(flat), 3)]
    return dtype, flat


def read_data_file(path):
    with open(path, "rb") as fh:
        r = IffReader(fh.read())
    groups = r.top()
    if not groups or groups[0][1][0] != b"CACH":
        raise CacheError("%s: no CACH header group" % path)
    hdr = {}
    for tag, data in groups[0][1][1]:
        hdr[tag] = data
    for t in (b"VRSN", b"STIM", b"ETIM"):
        if t not in hdr:
            raise CacheError("%s: header lacks %s" % (path, t.decode()))
    out = {"file": os.path.basename(path), "wide": r.wide,
           "version": _cstr(hdr[b"VRSN"]), "start": _be_i32("STIM", hdr[b"STIM"]),
           "end": _be_i32("ETIM", hdr[b"ETIM"]), "groups": []}
    for tag, (gtype, kids) in groups[1:]:
        if gtype != b"MYCH":
            continue
        g = {"channels": []}
        i = 0
        if kids and kids[0][0] == b"TIME":
            g["time"] = _be_i32("TIME", kids[0][1])
            i = 1
        while i < len(kids):
            if kids[i][0] != b"CHNM":
                i += 1
                continue
            if i + 2 >= len(kids) or kids[i + 1][0] != b"SIZE":
                raise CacheError("%s: channel without SIZE and data" % path)
            count = struct.unpack(">I", _fit(kids[i + 1][1], 4, "SIZE"))[0]
            dtype, vals = decode_array(kids[i + 2][0], count, kids[i + 2][1])
            g["channels"].append({"name": _cstr(kids[i][1]), "type": dtype,
                                  "count": count, "values": vals})
            i += 3
        out["groups"].append(g)
    return out


def _frame_time(rest, tpf):
    if "Tick" in rest:
        ft, tt = rest.split("Tick", 1)
    else:
        ft, tt = rest, "0"
    f, _ = _scan_int(ft)
    t, _ = _scan_int(tt)
    if f is None:
        return None
    return f * tpf + (t or 0)


def read_cache(xml_path):
    d = read_description(xml_path)
    folder = os.path.dirname(os.path.abspath(xml_path))
    base = os.path.basename(xml_path)
    base = base[:-4] if base.lower().endswith(".xml") else base
    ext = "mcx" if d["format"] == "mcx" else "mc"
    files = []
    if d["type"] == 1:
        files.append(os.path.join(folder, "%s.%s" % (base, ext)))
    else:
        found = []
        prefix = base + "Frame"
        for entry in os.listdir(folder):
            if entry.startswith(prefix) and entry.endswith("." + ext):
                t = _frame_time(entry[len(prefix):], d["time_per_frame"])
                if t is not None:
                    found.append((t, entry))
        for t, entry in sorted(found):
            files.append(os.path.join(folder, entry))
    data = []
    for f in files:
        df = read_data_file(f)
        if d["type"] == 2:
            t = df["start"]
            for g in df["groups"]:
                g["time"] = t
        data.append(df)
    # Data type 5 has no description name: take it from the data chunks.
    for i, c in enumerate(d["channels"]):
        if c["type"] == 0:
            for df in data:
                for g in df["groups"]:
                    for ch in g["channels"]:
                        if ch["name"] == c["name"]:
                            c["data_type_in_file"] = ch["type"]
    return {"description": d, "files": data}


# ---------------------------------------------------------------------------

def selftest():
    import tempfile
    import shutil
    import subprocess
    tmp = tempfile.mkdtemp()
    try:
        # The layout example: FOR4 with one 5-byte chunk.
        w = IffWriter(False)
        g = w.group(b"TEST", [w.chunk(b"ABCD", b"12345")])
        assert g == b"FOR4" + struct.pack(">I", 20) + b"TESTABCD" + \
            struct.pack(">I", 5) + b"12345\x00\x00\x00", g
        descriptions = []
        w8 = IffWriter(True)
        c8 = w8.chunk(b"ABCD", b"12345")
        assert len(c8) == 16 + 8 and c8[8:16] == struct.pack(">Q", 5)
        for fmt in ("mcc", "mcx"):
            for ctype in ("OneFile", "OneFilePerFrame"):
                for stream in (False, True):
                    layout = {"name": "c", "type": ctype, "format": fmt,
                            "stream": stream, "extra": ["a & b"],
                            "channels": [
                                {"name": "pts", "type": 6, "interpretation": "positions",
                                 "samples": [[t, [[t, 1, 2], [3, 4, 5]]] for t in (250, 500, 625)]},
                                {"name": "d", "type": "DoubleArray",
                                 "samples": [[250, [1.5]], [500, [2.5]]]},
                                {"name": "dv", "type": 3, "samples": [[250, [1, 2, 3]]]},
                                {"name": "i", "type": 4, "samples": [[500, [7, -8]]]},
                                {"name": "f", "type": 5, "samples": [[625, [0.5]]]}]}
                    out = os.path.join(tmp, "%s_%s_%d" % (fmt, ctype, stream))
                    files = write_cache(layout, out)
                    descriptions.append(files[0])
                    back = read_cache(files[0])
                    d = back["description"]
                    assert d["type"] == (1 if ctype == "OneFile" else 2)
                    assert d["format"] == fmt and d["extra"] == ["a & b"]
                    assert [c["type"] for c in d["channels"]] == [6, 2, 3, 4, 0]
                    assert d["channels"][0]["sampling"] == 1  # 250, 500, 625
                    assert d["channels"][1]["rate"] == 250
                    vals = {}
                    for df in back["files"]:
                        assert df["wide"] == (fmt == "mcx")
                        for g in df["groups"]:
                            for ch in g["channels"]:
                                vals[(g["time"], ch["name"])] = ch["values"]
                    assert vals[(625, "pts")] == [[625.0, 1.0, 2.0], [3.0, 4.0, 5.0]]
                    assert vals[(500, "i")] == [7, -8]
                    assert vals[(625, "f")] == [0.5]
                    assert len(vals) == 8, vals
                    if ctype == "OneFilePerFrame":
                        names = sorted(os.path.basename(f) for f in files[1:])
                        e = "mcx" if fmt == "mcx" else "mc"
                        assert names == sorted(["cFrame1.%s" % e, "cFrame2.%s" % e,
                                                "cFrame2Tick125.%s" % e]), names
        if shutil.which("xmllint"):
            subprocess.check_call(["xmllint", "--noout"] + descriptions)
        print("maya_cache selftest: ok")
    finally:
        shutil.rmtree(tmp)


def main(argv):
    if len(argv) == 2 and argv[1] == "selftest":
        selftest()
        return 0
    if len(argv) == 4 and argv[1] == "write":
        with open(argv[2]) as fh:
            layout = json.load(fh)
        try:
            for f in write_cache(layout, argv[3]):
                print(f)
        except CacheError as e:
            print("error: %s" % e, file=sys.stderr)
            return 1
        return 0
    if len(argv) == 3 and argv[1] == "read":
        try:
            print(json.dumps(read_cache(argv[2]), indent=1))
        except (CacheError, OSError, struct.error) as e:
            print("error: %s" % e, file=sys.stderr)
            return 1
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
