#!/usr/bin/env python3
"""Small writer and reader of Alembic archives in the Ogawa layout.

Used to make test fixtures and to cross-check the engine's own Alembic
reader. Standard library only.

Writer model (build in memory, then `Archive.to_bytes()`):

    arc = Archive()
    ts = arc.add_time_sampling(uniform(1.0 / 24.0, start=0.0))
    xf = add_xform(arc.top, "xf", [[("translate", (0, 5, 0))]])
    add_polymesh(xf, "mesh", [{"P": [...], "faceIndices": [...],
                               "faceCounts": [...]}], ts=ts)
    open("out.abc", "wb").write(arc.to_bytes())

Schema helpers: add_xform, add_polymesh (N / uv geometry parameters by
scope, indexed or not, .material.assign), add_material / fill_material,
add_subd, add_curves, add_nupatch, add_points, add_faceset, add_camera,
add_schema_object (any other schema); plain objects via Object.add_child
and Compound.add_scalar / add_array / add_compound. write_with_layout()
also returns the node offsets (for writing deliberately damaged files).

Command line:

    abc_ogawa.py dump FILE.abc          print the object tree and samples
    abc_ogawa.py json FILE.abc          the same as JSON
    abc_ogawa.py write LAYOUT.json OUT    write an archive from a JSON layout
    abc_ogawa.py selftest               check keys and the reference layout

Layout written: samples first (deduplicated archive-wide by key), then
groups from the leaves up, the root group last; the header's root offset
is patched at the end. Sample compaction (first/last changed index) and
the indexed-metadata table follow the reference writer's rules.
"""

import json
import struct
import sys

# ---------------------------------------------------------------------------
# MurmurHash3 x64-128, seed 0: the sample key.

_M64 = (1 << 64) - 1
_C1 = 0x87C37B91114253D5
_C2 = 0x4CF5AD432745937F


def _rotl(x, r):
    return ((x << r) | (x >> (64 - r))) & _M64


def _fmix(k):
    k ^= k >> 33
    k = (k * 0xFF51AFD7ED558CCD) & _M64
    k ^= k >> 33
    k = (k * 0xC4CEB9FE1A85EC53) & _M64
    k ^= k >> 33
    return k


def murmur3_x64_128(data):
    """16-byte sample key of `data` (h1 then h2, little-endian)."""
    data = bytes(data)
    n = len(data)
    h1 = h2 = 0
    nblocks = n // 16
    for i in range(nblocks):
        k1, k2 = struct.unpack_from("<QQ", data, i * 16)
        k1 = (k1 * _C1) & _M64
        k1 = _rotl(k1, 31)
        k1 = (k1 * _C2) & _M64
        h1 ^= k1
        h1 = _rotl(h1, 27)
        h1 = (h1 + h2) & _M64
        h1 = (h1 * 5 + 0x52DCE729) & _M64
        k2 = (k2 * _C2) & _M64
        k2 = _rotl(k2, 33)
        k2 = (k2 * _C1) & _M64
        h2 ^= k2
        h2 = _rotl(h2, 31)
        h2 = (h2 + h1) & _M64
        h2 = (h2 * 5 + 0x38495AB5) & _M64
    tail = data[nblocks * 16:]
    if len(tail) > 8:
        k2 = int.from_bytes(tail[8:], "little")
        k2 = (k2 * _C2) & _M64
        k2 = _rotl(k2, 33)
        k2 = (k2 * _C1) & _M64
        h2 ^= k2
    if len(tail) > 0:
        k1 = int.from_bytes(tail[:8], "little")
        k1 = (k1 * _C1) & _M64
        k1 = _rotl(k1, 31)
        k1 = (k1 * _C2) & _M64
        h1 ^= k1
    h1 ^= n
    h2 ^= n
    h1 = (h1 + h2) & _M64
    h2 = (h2 + h1) & _M64
    h1 = _fmix(h1)
    h2 = _fmix(h2)
    h1 = (h1 + h2) & _M64
    h2 = (h2 + h1) & _M64
    return struct.pack("<QQ", h1, h2)


# ---------------------------------------------------------------------------
# Plain types.

POD = {
    # name: (code, struct char, byte size)
    "bool": (0, "B", 1),
    "uint8": (1, "B", 1),
    "int8": (2, "b", 1),
    "uint16": (3, "H", 2),
    "int16": (4, "h", 2),
    "uint32": (5, "I", 4),
    "int32": (6, "i", 4),
    "uint64": (7, "Q", 8),
    "int64": (8, "q", 8),
    "float16": (9, "e", 2),
    "float32": (10, "f", 4),
    "float64": (11, "d", 8),
    "string": (12, None, None),
    "wstring": (13, None, None),
}
POD_BY_CODE = {v[0]: k for k, v in POD.items()}
POD_NAME = {  # the podName metadata text of geometry parameters
    "bool": "bool_t", "uint8": "uint8_t", "int8": "int8_t",
    "uint16": "uint16_t", "int16": "int16_t", "uint32": "uint32_t",
    "int32": "int32_t", "uint64": "uint64_t", "int64": "int64_t",
    "float16": "float16_t", "float32": "float32_t", "float64": "float64_t",
    "string": "string", "wstring": "wstring",
}

ACYCLIC_TPC = struct.unpack("<d", struct.pack("<Q", 0x7F9FFFFFFFFFFFFF))[0]
EMPTY_GROUP = 0
EMPTY_DATA = 1 << 63
DATA_BIT = 1 << 63


def _flatten(values):
    out = []

    def rec(v):
        if isinstance(v, (list, tuple)):
            for x in v:
                rec(x)
        else:
            out.append(v)
    rec(values)
    return out


def encode_values(pod, values):
    """Bytes of a flat (or nested) list of plain values."""
    if pod == "string":
        out = b""
        for s in _flatten(values):
            b = s.encode("utf-8") if isinstance(s, str) else bytes(s)
            if b"\x00" in b:
                raise ValueError("string holds a zero byte")
            out += b + b"\x00"
        return out
    if pod == "wstring":
        out = b""
        for s in _flatten(values):
            out += b"".join(struct.pack("<I", ord(c)) for c in s)
            out += struct.pack("<I", 0)
        return out
    flat = _flatten(values)
    ch = POD[pod][1]
    if pod == "bool":
        flat = [1 if v else 0 for v in flat]
    return struct.pack("<%d%s" % (len(flat), ch), *flat)


def decode_values(pod, raw, count=None):
    if pod == "string":
        parts = raw.split(b"\x00")
        if raw.endswith(b"\x00"):
            parts = parts[:-1]
        strs = [p.decode("utf-8", "replace") for p in parts]
        if count is not None:
            strs = (strs + [""] * count)[:count]
        return strs
    if pod == "wstring":
        units = struct.unpack("<%dI" % (len(raw) // 4), raw[: len(raw) // 4 * 4])
        strs, cur = [], []
        for u in units:
            if u == 0:
                strs.append("".join(chr(c) for c in cur))
                cur = []
            else:
                cur.append(u)
        if count is not None:
            strs = (strs + [""] * count)[:count]
        return strs
    ch, size = POD[pod][1], POD[pod][2]
    if len(raw) % size:
        raise ValueError("value bytes are not a whole number of values")
    vals = list(struct.unpack("<%d%s" % (len(raw) // size, ch), raw))
    if pod == "bool":
        vals = [bool(v) for v in vals]
    return vals


def serialize_metadata(md):
    if not md:
        return ""
    if isinstance(md, str):
        return md
    parts = []
    for k in sorted(md.keys(), key=lambda s: s.encode("utf-8")):
        v = md[k]
        if v is None or v == "":
            continue
        v = str(v)
        if any(c in k + v for c in ";="):
            raise ValueError("metadata text holds ';' or '='")
        parts.append("%s=%s" % (k, v))
    return ";".join(parts)


def parse_metadata(text):
    md = {}
    if not text:
        return md
    for piece in text.split(";"):
        if "=" not in piece:
            break
        k, v = piece.split("=", 1)
        md.setdefault(k, v)
    return md


# ---------------------------------------------------------------------------
# Time samplings.

class TimeSampling:
    def __init__(self, time_per_cycle, times):
        self.tpc = float(time_per_cycle)
        self.times = [float(t) for t in times]
        if not self.times:
            raise ValueError("a time sampling needs at least one stored time")

    def kind(self):
        if self.tpc == ACYCLIC_TPC:
            return "acyclic"
        return "uniform" if len(self.times) == 1 else "cyclic"

    def time_of(self, i):
        k = self.kind()
        if k == "acyclic":
            return self.times[i]
        if k == "uniform":
            return self.times[0] + self.tpc * i
        n = len(self.times)
        return self.times[i % n] + self.tpc * (i // n)


def uniform(time_per_sample, start=0.0):
    return TimeSampling(time_per_sample, [start])


def cyclic(time_per_cycle, times):
    return TimeSampling(time_per_cycle, times)


def acyclic(times):
    return TimeSampling(ACYCLIC_TPC, times)


# ---------------------------------------------------------------------------
# Object model.

class Property:
    def __init__(self, name, metadata=None):
        if not name or "/" in name:
            raise ValueError("bad property name %r" % name)
        self.name = name
        self.metadata = metadata or {}


class Compound(Property):
    kind = "compound"

    def __init__(self, name="", metadata=None):
        self.name = name
        self.metadata = metadata or {}
        self.props = []

    def _add(self, p):
        if any(q.name == p.name for q in self.props):
            raise ValueError("duplicate property %r" % p.name)
        self.props.append(p)
        return p

    def add_compound(self, name, metadata=None):
        return self._add(Compound(name, metadata))

    def add_scalar(self, name, pod, extent=1, ts=0, metadata=None,
                   samples=None):
        p = self._add(ValueProperty("scalar", name, pod, extent, ts, metadata))
        for s in samples or []:
            p.add_sample(s)
        return p

    def add_array(self, name, pod, extent=1, ts=0, metadata=None,
                  samples=None):
        p = self._add(ValueProperty("array", name, pod, extent, ts, metadata))
        for s in samples or []:
            p.add_sample(s)
        return p

    def get(self, name):
        for p in self.props:
            if p.name == name:
                return p
        return None


class ValueProperty(Property):
    def __init__(self, kind, name, pod, extent, ts, metadata):
        super().__init__(name, metadata)
        if pod not in POD:
            raise ValueError("unknown plain type %r" % pod)
        if not 1 <= extent <= 255:
            raise ValueError("extent out of range")
        self.kind = kind
        self.pod = pod
        self.extent = extent
        self.ts = ts
        self.samples = []  # (value bytes, element count)

    def add_sample(self, values):
        flat = _flatten(values)
        if len(flat) % self.extent:
            raise ValueError("%s: %d values is not a whole number of elements"
                             % (self.name, len(flat)))
        count = len(flat) // self.extent
        if self.kind == "scalar" and count != 1:
            raise ValueError("%s: a scalar sample is one element" % self.name)
        self.samples.append((encode_values(self.pod, flat), count))
        return self

    def add_raw_sample(self, raw, count):
        self.samples.append((bytes(raw), count))
        return self


class Object:
    def __init__(self, name, metadata=None):
        self.name = name
        self.metadata = metadata or {}
        self.props = Compound()
        self.children = []

    def add_child(self, name, metadata=None):
        if not name or "/" in name:
            raise ValueError("bad object name %r" % name)
        if any(c.name == name for c in self.children):
            raise ValueError("duplicate object %r" % name)
        o = Object(name, metadata)
        self.children.append(o)
        return o

    def child(self, name):
        for c in self.children:
            if c.name == name:
                return c
        return None


class Archive:
    def __init__(self, metadata=None, library_version=10812,
                 format_version=0):
        if metadata is None:
            metadata = {"_ai_AlembicVersion": "Alembic 1.8.12"}
        self.metadata = metadata
        self.library_version = library_version
        self.format_version = format_version
        self.time_samplings = [uniform(1.0, 0.0)]
        self.top = Object("ABC")
        # Force a max-sample count per sampling index (else computed).
        self.max_counts = {}

    def add_time_sampling(self, ts):
        for i, t in enumerate(self.time_samplings):
            if t.tpc == ts.tpc and t.times == ts.times:
                return i
        self.time_samplings.append(ts)
        return len(self.time_samplings) - 1

    def to_bytes(self, compact=True, index_metadata=True, frozen=True,
                 sample_keys=True):
        """The archive's bytes. compact: store samples by first/last
        changed index; index_metadata: use the indexed-metadata table;
        frozen: mark the file cleanly closed; sample_keys: compute the
        MurmurHash3 keys (False writes zero keys, much faster for large
        archives; readers never check keys)."""
        return _Serializer(self, compact, index_metadata,
                           sample_keys).run(frozen)


class _Serializer:
    def __init__(self, arc, compact, index_metadata, sample_keys=True):
        self.arc = arc
        self.compact = compact
        self.index_metadata = index_metadata
        self.sample_keys = sample_keys
        self.buf = bytearray(b"Ogawa\x00\x00\x01" + b"\x00" * 8)
        self.dedup = {}
        self.md_table = []  # serialized strings, index = position + 1
        self.slots = {}  # id(prop) -> list of slot refs
        self.layout = {}  # path -> offset (for tests that patch files)
        self.max_counts = [0] * len(arc.time_samplings)

    # -- container ----------------------------------------------------------
    def data(self, payload):
        payload = bytes(payload)
        if not payload:
            return EMPTY_DATA
        off = len(self.buf)
        self.buf += struct.pack("<Q", len(payload)) + payload
        return off | DATA_BIT

    def group(self, refs):
        if not refs:
            return EMPTY_GROUP
        off = len(self.buf)
        self.buf += struct.pack("<Q", len(refs))
        for r in refs:
            self.buf += struct.pack("<Q", r)
        return off

    def sample_data(self, raw, is_string):
        if not raw:
            return EMPTY_DATA
        dk = (raw, is_string)
        if dk not in self.dedup:
            key = murmur3_x64_128(raw) if self.sample_keys else b"\x00" * 16
            self.dedup[dk] = self.data(key + raw)
        return self.dedup[dk]

    def md_index(self, text):
        """(index byte, inline text or None)."""
        if not text:
            return 0, None
        b = text.encode("utf-8")
        if self.index_metadata and len(b) < 256:
            if text in self.md_table:
                return self.md_table.index(text) + 1, None
            if len(self.md_table) < 254:
                self.md_table.append(text)
                return len(self.md_table), None
        return 255, text

    # -- pass 1: sample blocks ---------------------------------------------
    def write_samples(self, obj, path):
        self._samples_compound(obj.props, path)
        for c in obj.children:
            self.write_samples(c, path.rstrip("/") + "/" + c.name)

    def _samples_compound(self, comp, path):
        for p in comp.props:
            if p.kind == "compound":
                self._samples_compound(p, path)
            else:
                self._samples_prop(p)

    def _plan(self, p):
        """n, f, l and the sample indices to store."""
        n = len(p.samples)
        if n == 0:
            return 0, 0, 0, []
        raws = [s[0] for s in p.samples]
        if not self.compact:
            if n == 1:
                return 1, 0, 0, [0]
            return n, 1, n - 1, list(range(n))
        f = next((i for i in range(1, n) if raws[i] != raws[0]), 0)
        l = 0
        for i in range(n - 1, 0, -1):
            if raws[i] != raws[i - 1]:
                l = i
                break
        if f == 0:
            return n, 0, 0, [0]
        return n, f, l, [0] + list(range(f, l + 1))

    def _samples_prop(self, p):
        n, f, l, stored = self._plan(p)
        is_string = p.pod in ("string", "wstring")
        refs = []
        for i in stored:
            raw, count = p.samples[i]
            if p.kind == "scalar":
                refs.append(self.sample_data(raw, is_string))
            else:
                if count == 0:
                    refs.append(EMPTY_DATA)
                else:
                    refs.append(self.sample_data(raw, is_string))
                if is_string:
                    refs.append(self.data(struct.pack("<Q", count)))
                else:
                    refs.append(EMPTY_DATA)
        self.slots[id(p)] = (n, f, l, refs)
        if p.ts >= len(self.max_counts):
            raise ValueError("%s: time sampling %d does not exist"
                             % (p.name, p.ts))
        eff = 1 if f == 0 and n > 0 else n
        self.max_counts[p.ts] = max(self.max_counts[p.ts], eff)

    # -- pass 2: groups, leaves first --------------------------------------
    def write_object(self, obj, path):
        top = self.write_compound(obj.props, path)
        child_refs = []
        records = b""
        for c in obj.children:
            cpath = ("" if path == "/" else path) + "/" + c.name
            child_refs.append(self.write_object(c, cpath))
        for c in obj.children:
            name = c.name.encode("utf-8")
            idx, inline = self.md_index(serialize_metadata(c.metadata))
            records += struct.pack("<I", len(name)) + name + bytes([idx])
            if inline is not None:
                b = inline.encode("utf-8")
                records += struct.pack("<I", len(b)) + b
        hdr = self.data(records + b"\x00" * 32)
        off = self.group([top] + child_refs + [hdr])
        self.layout[path] = off
        return off

    def write_compound(self, comp, path, sep=":"):
        if not comp.props:
            return EMPTY_GROUP
        refs = []
        for p in comp.props:
            ppath = path + sep + p.name
            if p.kind == "compound":
                refs.append(self.write_compound(p, ppath, "/"))
            else:
                n, f, l, srefs = self.slots[id(p)]
                refs.append(self.group(srefs))
            self.layout[ppath] = refs[-1]
        records = b"".join(self.record(p) for p in comp.props)
        refs.append(self.data(records))
        return self.group(refs)

    def record(self, p):
        md = serialize_metadata(p.metadata)
        idx, inline = self.md_index(md)
        name = p.name.encode("utf-8")
        mdb = md.encode("utf-8")
        if p.kind == "compound":
            vals = [len(mdb), len(name)]
            info = 0
        else:
            n, f, l, _ = self.slots[id(p)]
            vals = [len(mdb), len(name), n, p.ts]
            ptype = 1 if p.kind == "scalar" else 2
            if p.kind == "array" and all(c == 1 for _, c in p.samples):
                ptype = 3
            info = ptype | (POD[p.pod][0] << 4) | (p.extent << 12)
            if p.ts != 0:
                info |= 0x100
            if f == 0 and l == 0:
                info |= 0x800
            elif f != 1 or l != n - 1:
                info |= 0x200
            if p.kind == "scalar" or p.extent == 1:
                info |= 0x400
        m = max(vals)
        hint = 0 if m < 256 else (1 if m < 65536 else 2)
        fmt = "<" + "BHI"[hint]
        info |= hint << 2
        info |= idx << 20
        out = struct.pack("<I", info)
        if p.kind != "compound":
            out += struct.pack(fmt, n)
            if info & 0x200:
                out += struct.pack(fmt, f) + struct.pack(fmt, l)
            if info & 0x100:
                out += struct.pack(fmt, p.ts)
        out += struct.pack(fmt, len(name)) + name
        if inline is not None:
            out += struct.pack(fmt, len(mdb)) + mdb
        return out

    def run(self, frozen):
        arc = self.arc
        v0 = self.data(struct.pack("<i", arc.format_version))
        v1 = self.data(struct.pack("<i", arc.library_version))
        self.write_samples(arc.top, "/")
        top = self.write_object(arc.top, "/")
        amd = self.data(serialize_metadata(arc.metadata).encode("utf-8"))
        table = b""
        for i, ts in enumerate(arc.time_samplings):
            mc = arc.max_counts.get(i, self.max_counts[i])
            table += struct.pack("<IdI", mc, ts.tpc, len(ts.times))
            table += b"".join(struct.pack("<d", t) for t in ts.times)
        tsd = self.data(table)
        mdt = self.data(b"".join(bytes([len(s.encode("utf-8"))]) + s.encode("utf-8")
                                 for s in self.md_table))
        root = self.group([v0, v1, top, amd, tsd, mdt])
        self.layout["root"] = root
        struct.pack_into("<Q", self.buf, 8, root)
        if frozen:
            self.buf[5] = 0xFF
        return bytes(self.buf)


def write_with_layout(arc, **kw):
    """(bytes, layout) where layout maps object paths, property paths
    ('/obj:.geom/P') and 'root' to their node references."""
    s = _Serializer(arc, kw.get("compact", True), kw.get("index_metadata", True),
                    kw.get("sample_keys", True))
    data = s.run(kw.get("frozen", True))
    return data, s.layout


# ---------------------------------------------------------------------------
# Schemas.

XFORM_OPS = {"scale": (0, 3), "translate": (1, 3), "rotate": (2, 4),
             "matrix": (3, 16), "rotateX": (4, 1), "rotateY": (5, 1),
             "rotateZ": (6, 1)}

_IDENTITY16 = [1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0]


def _is_identity_op(kind, vals):
    if kind == "scale":
        return list(vals) == [1, 1, 1]
    if kind == "translate":
        return list(vals) == [0, 0, 0]
    if kind == "rotate":
        return vals[3] == 0
    if kind in ("rotateX", "rotateY", "rotateZ"):
        return vals[0] == 0
    if kind == "matrix":
        return [float(v) for v in vals] == _IDENTITY16
    return False


def add_xform(parent, name, samples, ts=0, inherits=True, hints=None):
    """Transform object. `samples` is a list (one per time sample) of
    operation lists [(kind, channel values), ...]; every sample has the same
    operation kinds. `inherits` is a bool or a list of bools per sample."""
    obj = parent.add_child(name, {
        "schema": "AbcGeom_Xform_v3",
        "schemaObjTitle": "AbcGeom_Xform_v3:.xform"})
    c = obj.props.add_compound(".xform", {"schema": "AbcGeom_Xform_v3"})
    n = len(samples)
    inh = inherits if isinstance(inherits, list) else [inherits] * n
    c.add_scalar(".inherits", "bool", 1, ts, samples=[[bool(v)] for v in inh])
    if n == 0:
        return obj
    kinds = [k for k, _ in samples[0]]
    for s in samples:
        if [k for k, _ in s] != kinds:
            raise ValueError("every xform sample needs the same operations")
    if kinds:
        hints = hints or [0] * len(kinds)
        c.add_scalar(".ops", "uint8", len(kinds), 0,
                     samples=[[(XFORM_OPS[k][0] << 4) | h
                               for k, h in zip(kinds, hints)]])
        nch = sum(XFORM_OPS[k][1] for k in kinds)
        rows = []
        for s in samples:
            row = []
            for k, v in s:
                v = list(_flatten(v))
                if len(v) != XFORM_OPS[k][1]:
                    raise ValueError("%s takes %d channels" % (k, XFORM_OPS[k][1]))
                row += [float(x) for x in v]
            rows.append(row)
        if nch <= 255:
            c.add_scalar(".vals", "float64", nch, ts, samples=rows)
        else:
            c.add_array(".vals", "float64", 1, ts, samples=rows)
        if any(not all(_is_identity_op(k, v) for k, v in s) for s in samples):
            c.add_scalar("isNotConstantIdentity", "bool", 1, 0, samples=[[True]])
    return obj


def _bounds(points):
    if not points:
        m = sys.float_info.max
        return [m, m, m, -m, -m, -m]
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    zs = [p[2] for p in points]
    return [min(xs), min(ys), min(zs), max(xs), max(ys), max(zs)]


def _as_points(flat_or_nested, width):
    flat = _flatten(flat_or_nested)
    return [tuple(flat[i:i + width]) for i in range(0, len(flat), width)]


def geom_param_metadata(pod, extent, scope, interpretation=None, extra=None):
    md = {"isGeomParam": "true", "geoScope": scope,
          "podName": POD_NAME[pod], "podExtent": str(extent),
          "arrayExtent": "1"}
    if interpretation:
        md["interpretation"] = interpretation
    md.update(extra or {})
    return md


def add_geom_param(comp, name, pod, extent, scope, interpretation, ts,
                   samples, indexed=False, extra_md=None):
    """Geometry parameter. `samples`: list of values (not indexed) or of
    (values, indices) pairs (indexed)."""
    md = geom_param_metadata(pod, extent, scope, interpretation, extra_md)
    if not indexed:
        return comp.add_array(name, pod, extent, ts, md, samples=samples)
    gc = comp.add_compound(name, md)
    gc.add_array(".vals", pod, extent, ts, md, samples=[s[0] for s in samples])
    gc.add_array(".indices", "uint32", 1, ts, {}, samples=[s[1] for s in samples])
    return gc


def add_polymesh(parent, name, samples, ts=0, normals=None, uvs=None,
                 velocities=None, material_assign=None, visible=None):
    """Polygon mesh. `samples`: list of dicts with "P" (points),
    "faceIndices", "faceCounts". `normals` / `uvs`: dicts with "scope"
    ("vtx", "fvr", "uni", "var", "con"), "samples" (list of values, or of
    (values, indices) when "indexed" is true) and optional "ts", "indexed",
    "metadata"."""
    obj = parent.add_child(name, {
        "schema": "AbcGeom_PolyMesh_v1",
        "schemaBaseType": "AbcGeom_GeomBase_v1",
        "schemaObjTitle": "AbcGeom_PolyMesh_v1:.geom"})
    if visible is not None:
        obj.props.add_scalar("visible", "int8", 1, 0, samples=[[visible]])
    if material_assign is not None:
        obj.props.add_scalar(".material.assign", "string", 1, 0,
                             samples=[[material_assign]])
    g = obj.props.add_compound(".geom", {
        "schema": "AbcGeom_PolyMesh_v1",
        "schemaBaseType": "AbcGeom_GeomBase_v1"})
    g.add_scalar(".selfBnds", "float64", 6, ts, {"interpretation": "box"},
                 samples=[_bounds(_as_points(s["P"], 3)) for s in samples])
    g.add_array("P", "float32", 3, ts,
                {"geoScope": "vtx", "interpretation": "point"},
                samples=[s["P"] for s in samples])
    g.add_array(".faceIndices", "int32", 1, ts,
                samples=[s["faceIndices"] for s in samples])
    g.add_array(".faceCounts", "int32", 1, ts,
                samples=[s["faceCounts"] for s in samples])
    if velocities is not None:
        g.add_array(".velocities", "float32", 3, ts,
                    {"interpretation": "vector"}, samples=velocities)
    for pname, layout, ext, interp in (("N", normals, 3, "normal"),
                                      ("uv", uvs, 2, "vector")):
        if layout is None:
            continue
        add_geom_param(g, pname, "float32", ext, layout.get("scope", "fvr"),
                       interp, layout.get("ts", ts), layout["samples"],
                       layout.get("indexed", False), layout.get("metadata"))
    return obj


GEOM_BASE = "AbcGeom_GeomBase_v1"


def add_schema_object(parent, name, title, compound=".geom", base=GEOM_BASE):
    """An object of any schema: object metadata (schema, schemaBaseType,
    schemaObjTitle) and the empty schema compound, returned as
    (object, compound) for the caller to fill."""
    md = {"schema": title, "schemaObjTitle": "%s:%s" % (title, compound)}
    cmd = {"schema": title}
    if base:
        md["schemaBaseType"] = base
        cmd["schemaBaseType"] = base
    obj = parent.add_child(name, md)
    return obj, obj.props.add_compound(compound, cmd)


def add_subd(parent, name, samples, ts=0, scheme=None):
    """Subdivision surface; samples as for add_polymesh."""
    obj, g = add_schema_object(parent, name, "AbcGeom_SubD_v1")
    g.add_scalar(".selfBnds", "float64", 6, ts, {"interpretation": "box"},
                 samples=[_bounds(_as_points(s["P"], 3)) for s in samples])
    g.add_array("P", "float32", 3, ts,
                {"geoScope": "vtx", "interpretation": "point"},
                samples=[s["P"] for s in samples])
    g.add_array(".faceIndices", "int32", 1, ts,
                samples=[s["faceIndices"] for s in samples])
    g.add_array(".faceCounts", "int32", 1, ts,
                samples=[s["faceCounts"] for s in samples])
    if scheme is not None:
        g.add_scalar(".scheme", "string", 1, ts, samples=[[scheme]] * len(samples))
    return obj


def add_curves(parent, name, points, counts, ts=0, curve_type=1):
    """Curves: `points` is a list of samples (flat or nested points),
    `counts` the points per curve; linear (1) or cubic (0) non-periodic."""
    obj, g = add_schema_object(parent, name, "AbcGeom_Curve_v2")
    g.add_scalar(".selfBnds", "float64", 6, ts, {"interpretation": "box"},
                 samples=[_bounds(_as_points(p, 3)) for p in points])
    g.add_array("P", "float32", 3, ts,
                {"geoScope": "vtx", "interpretation": "point"}, samples=points)
    g.add_array("nVertices", "int32", 1, ts, samples=[counts] * len(points))
    g.add_scalar("curveBasisAndType", "uint8", 4, ts,
                 samples=[[curve_type, 0, 0, 0]] * len(points))
    return obj


def add_nupatch(parent, name, points, nu, nv, order=4, ts=0):
    """NURBS patch with uniform clamped knots."""
    obj, g = add_schema_object(parent, name, "AbcGeom_NuPatch_v2")
    g.add_scalar(".selfBnds", "float64", 6, ts, {"interpretation": "box"},
                 samples=[_bounds(_as_points(p, 3)) for p in points])
    g.add_array("P", "float32", 3, ts,
                {"geoScope": "vtx", "interpretation": "point"}, samples=points)
    k = len(points)

    def knots(n):
        inner = n - order
        return [0.0] * order + [float(i + 1) for i in range(inner)] + \
            [float(inner + 1)] * order
    for pname, v in (("nu", nu), ("nv", nv), ("uOrder", order), ("vOrder", order)):
        g.add_scalar(pname, "int32", 1, ts, samples=[[v]] * k)
    g.add_array("uKnot", "float32", 1, ts, samples=[knots(nu)] * k)
    g.add_array("vKnot", "float32", 1, ts, samples=[knots(nv)] * k)
    return obj


def add_points(parent, name, points, ts=0):
    obj, g = add_schema_object(parent, name, "AbcGeom_Points_v1")
    g.add_scalar(".selfBnds", "float64", 6, ts, {"interpretation": "box"},
                 samples=[_bounds(_as_points(p, 3)) for p in points])
    g.add_array("P", "float32", 3, ts,
                {"geoScope": "var", "interpretation": "point"}, samples=points)
    g.add_array(".pointIds", "uint64", 1, ts, {"geoScope": "var"},
                samples=[list(range(len(_as_points(p, 3)))) for p in points])
    return obj


def add_faceset(mesh, name, faces, exclusive=None):
    obj, g = add_schema_object(mesh, name, "AbcGeom_FaceSet_v1", ".faceset")
    g.add_scalar(".selfBnds", "float64", 6, 0, {"interpretation": "box"},
                 samples=[_bounds([])])
    g.add_array(".faces", "int32", 1, 0, samples=[faces])
    if exclusive is not None:
        g.add_scalar(".facesExclusive", "uint32", 1, 0, samples=[[exclusive]])
    return obj


def add_camera(parent, name, focal_lengths, ts=0):
    obj, g = add_schema_object(parent, name, "AbcGeom_Camera_v1", ".geom", None)
    core = [35, 3.6, 0, 2.4, 0, 1, 0, 0, 0, 0, 5.6, 5, 0, 1 / 48.0, 0.1, 100000]
    g.add_scalar(".core", "float64", 16, ts,
                 samples=[[f] + core[1:] for f in focal_lengths])
    return obj


def _put_param(comp, name, value):
    """One material parameter from a Python value: bool, int, float, str,
    or a list of 2-4 floats (treated as a float vector / colour)."""
    if isinstance(value, bool):
        comp.add_scalar(name, "bool", 1, samples=[[value]])
    elif isinstance(value, int):
        comp.add_scalar(name, "int32", 1, samples=[[value]])
    elif isinstance(value, float):
        comp.add_scalar(name, "float32", 1, samples=[[value]])
    elif isinstance(value, str):
        comp.add_scalar(name, "string", 1, samples=[[value]])
    elif isinstance(value, (list, tuple)):
        interp = {3: "rgb", 4: "rgba", 2: "vector"}.get(len(value))
        comp.add_scalar(name, "float32", len(value),
                        metadata={"interpretation": interp} if interp else None,
                        samples=[list(value)])
    elif isinstance(value, dict):  # {"pod":, "extent":, "value":, "array":}
        if value.get("array"):
            comp.add_array(name, value["pod"], value.get("extent", 1),
                           metadata=value.get("metadata"),
                           samples=[value["value"]])
        else:
            comp.add_scalar(name, value["pod"], value.get("extent", 1),
                            metadata=value.get("metadata"),
                            samples=[value["value"]])
    else:
        raise ValueError("unsupported parameter value %r" % (value,))


def add_material(parent, name, shaders=None, params=None, terminals=None,
                 nodes=None, interface=None, interface_params=None):
    """Material object. shaders: {"target.shaderType": shader name};
    params: {"target.shaderType": {param: value}}; terminals:
    {"target.shaderType": "node[.output]"}; nodes: {node name: {"target":,
    "type":, "params": {..}, "connections": {input: "node[.output]"}}};
    interface: {name: "node.param"}; interface_params: {name: value}."""
    obj = parent.add_child(name, {
        "schema": "AbcMaterial_Material_v1",
        "schemaObjTitle": "AbcMaterial_Material_v1:.material"})
    fill_material(obj.props.add_compound(
        ".material", {"schema": "AbcMaterial_Material_v1"}),
        shaders, params, terminals, nodes, interface, interface_params)
    return obj


def fill_material(m, shaders=None, params=None, terminals=None, nodes=None,
                  interface=None, interface_params=None):
    def pairs(d):
        out = []
        for k in sorted(d):
            out += [k, d[k]]
        return out
    if shaders:
        m.add_array(".shaderNames", "string", 1, samples=[pairs(shaders)])
    for key in sorted(params or {}):
        pc = m.add_compound(key + ".params")
        for pn, pv in params[key].items():
            _put_param(pc, pn, pv)
    if terminals:
        m.add_array(".terminals", "string", 1, samples=[pairs(terminals)])
    if nodes:
        nc = m.add_compound(".nodes")
        for nn, nd in nodes.items():
            c = nc.add_compound(nn)
            c.add_scalar("target", "string", 1, samples=[[nd.get("target", "")]])
            c.add_scalar("type", "string", 1, samples=[[nd.get("type", "")]])
            if nd.get("params"):
                pc = c.add_compound("params")
                for pn, pv in nd["params"].items():
                    _put_param(pc, pn, pv)
            if nd.get("connections"):
                c.add_array(".connections", "string", 1,
                            samples=[pairs(nd["connections"])])
    if interface:
        m.add_array(".interface", "string", 1, samples=[pairs(interface)])
    if interface_params:
        ic = m.add_compound(".interfaceParams")
        for pn, pv in interface_params.items():
            _put_param(ic, pn, pv)
    return m


# ---------------------------------------------------------------------------
# Reader (for self-checks and dumps). Strict: raises ValueError on any
# malformed structure.

class ReadError(ValueError):
    pass


class Reader:
    def __init__(self, data):
        self.d = bytes(data)
        d = self.d
        if len(d) < 16 or d[:5] != b"Ogawa":
            raise ReadError("not an Ogawa archive")
        if d[5] != 0xFF:
            raise ReadError("archive was not cleanly closed")
        if d[6:8] != b"\x00\x01":
            raise ReadError("unsupported container version")
        root = struct.unpack_from("<Q", d, 8)[0]
        rc = self.group(root)
        if len(rc) < 6:
            raise ReadError("root group has fewer than 6 children")
        kinds = [bool(r & DATA_BIT) for r in rc[:6]]
        if kinds != [True, True, False, True, True, True]:
            raise ReadError("root children have the wrong kinds")
        v0 = self.data(rc[0])
        v1 = self.data(rc[1])
        if len(v0) != 4 or struct.unpack("<i", v0)[0] != 0:
            raise ReadError("bad archive version")
        self.library_version = struct.unpack("<i", v1)[0] if len(v1) == 4 else 0
        if self.library_version < 9999:
            raise ReadError("bad library version")
        self.metadata = parse_metadata(self.data(rc[3]).decode("utf-8"))
        self.time_samplings = self._ts_table(self.data(rc[4]))
        self.md_table = [""]
        t = self.data(rc[5])
        i = 0
        while i < len(t):
            L = t[i]
            if i + 1 + L > len(t):
                raise ReadError("indexed metadata overruns its block")
            self.md_table.append(t[i + 1:i + 1 + L].decode("utf-8"))
            i += 1 + L
        self.top_ref = rc[2]

    # container
    def _check(self, off, size):
        if off < 16 or off + size > len(self.d):
            raise ReadError("block at %d outside the file" % off)

    def data(self, ref):
        if not ref & DATA_BIT:
            raise ReadError("expected data, found a group")
        off = ref & ~DATA_BIT
        if off == 0:
            return b""
        if off == 0x7FFFFFFFFFFFFFFF:
            raise ReadError("sentinel reference")
        self._check(off, 8)
        n = struct.unpack_from("<Q", self.d, off)[0]
        self._check(off, 8 + n)
        return self.d[off + 8:off + 8 + n]

    def group(self, ref):
        if ref & DATA_BIT:
            raise ReadError("expected a group, found data")
        if ref == 0:
            return []
        if ref == 0x7FFFFFFFFFFFFFFF:
            raise ReadError("sentinel reference")
        self._check(ref, 8)
        c = struct.unpack_from("<Q", self.d, ref)[0]
        if c > len(self.d) // 8:
            raise ReadError("group count too large")
        self._check(ref, 8 + 8 * c)
        return list(struct.unpack_from("<%dQ" % c, self.d, ref + 8))

    def _ts_table(self, t):
        out, i = [], 0
        while i < len(t):
            if len(t) - i < 16:
                raise ReadError("time sampling record truncated")
            mc, tpc, k = struct.unpack_from("<IdI", t, i)
            i += 16
            if k == 0 or i + 8 * k > len(t):
                raise ReadError("bad time sampling record")
            times = list(struct.unpack_from("<%dd" % k, t, i))
            i += 8 * k
            ts = TimeSampling(tpc, times)
            ts.max_count = mc
            out.append(ts)
        if not out:
            raise ReadError("empty time-sampling table")
        return out

    def _md(self, idx, inline):
        if idx == 255:
            return parse_metadata(inline)
        if idx >= len(self.md_table):
            raise ReadError("metadata index past the table")
        return parse_metadata(self.md_table[idx])

    # objects
    def read_object(self, ref, name="ABC", metadata=None, depth=0,
                    seen=None):
        if depth > 256:
            raise ReadError("objects nested too deeply")
        seen = set() if seen is None else seen
        if ref in seen:
            raise ReadError("object group cycle")
        seen = seen | {ref}
        ch = self.group(ref)
        out = {"name": name, "metadata": metadata if metadata is not None
               else self.metadata, "properties": [], "children": []}
        if len(ch) < 2:
            raise ReadError("object group has fewer than 2 children")
        recs = []
        if ch[-1] & DATA_BIT:
            hb = self.data(ch[-1])
            if len(hb) > 32:
                hb = hb[:-32]
                i = 0
                while i < len(hb):
                    if i + 4 > len(hb):
                        raise ReadError("object record truncated")
                    nl = struct.unpack_from("<I", hb, i)[0]
                    i += 4
                    if nl == 0 or i + nl + 1 > len(hb):
                        raise ReadError("bad object name")
                    nm = hb[i:i + nl].decode("utf-8")
                    i += nl
                    idx = hb[i]
                    i += 1
                    inline = ""
                    if idx == 255:
                        if i + 4 > len(hb):
                            raise ReadError("object record truncated")
                        ml = struct.unpack_from("<I", hb, i)[0]
                        i += 4
                        if i + ml > len(hb):
                            raise ReadError("object metadata overruns")
                        inline = hb[i:i + ml].decode("utf-8")
                        i += ml
                    recs.append((nm, self._md(idx, inline)))
        if len(recs) + 2 != len(ch):
            raise ReadError("object child count does not match its records")
        if not ch[0] & DATA_BIT:
            out["properties"] = self.read_compound(ch[0], depth + 1)
        for i, (nm, md) in enumerate(recs):
            out["children"].append(self.read_object(ch[i + 1], nm, md,
                                                    depth + 1, seen))
        return out

    def read_compound(self, ref, depth=0, seen=frozenset()):
        if depth > 256:
            raise ReadError("compounds nested too deeply")
        if ref in seen:
            raise ReadError("compound group cycle")
        seen = seen | {ref}
        ch = self.group(ref)
        if not ch:
            return []
        if not ch[-1] & DATA_BIT:
            raise ReadError("compound without a headers block")
        hb = self.data(ch[-1])
        props = []
        i = 0
        while i < len(hb):
            if i + 4 > len(hb):
                raise ReadError("property record truncated")
            info = struct.unpack_from("<I", hb, i)[0]
            i += 4
            ptype = info & 3
            hint = (info >> 2) & 3
            if hint == 3:
                raise ReadError("bad size hint")
            w = (1, 2, 4)[hint]
            fmt = "<" + "BHI"[hint]

            def take():
                nonlocal i
                if i + w > len(hb):
                    raise ReadError("property record truncated")
                v = struct.unpack_from(fmt, hb, i)[0]
                i += w
                return v
            p = {"kind": ("compound", "scalar", "array", "array")[ptype]}
            if ptype:
                code = (info >> 4) & 15
                if code >= 14:
                    raise ReadError("bad plain type")
                p["pod"] = POD_BY_CODE[code]
                p["extent"] = (info >> 12) & 255
                if p["extent"] == 0:
                    raise ReadError("extent 0")
                n = take()
                if info & 0x200:
                    f, l = take(), take()
                elif info & 0x800:
                    f = l = 0
                else:
                    f, l = 1, n - 1
                t = take() if info & 0x100 else 0
                if t >= len(self.time_samplings):
                    raise ReadError("time sampling index past the table")
                if f > l or (n > 0 and l >= n):
                    raise ReadError("bad changed indices")
                p.update(n=n, f=f, l=l, ts=t, info=info)
            nl = take()
            if nl == 0 or i + nl > len(hb):
                raise ReadError("bad property name")
            p["name"] = hb[i:i + nl].decode("utf-8")
            i += nl
            idx = (info >> 20) & 255
            inline = ""
            if idx == 255:
                ml = take()
                if i + ml > len(hb):
                    raise ReadError("property metadata overruns")
                inline = hb[i:i + ml].decode("utf-8")
                i += ml
            p["metadata"] = self._md(idx, inline)
            props.append(p)
        if len(props) + 1 != len(ch):
            raise ReadError("property count does not match the compound")
        for j, p in enumerate(props):
            if p["kind"] == "compound":
                p["properties"] = self.read_compound(ch[j], depth + 1, seen)
            else:
                p["samples"] = self.read_samples(p, ch[j])
        return props

    def read_samples(self, p, ref):
        ch = self.group(ref)
        n, f, l = p["n"], p["f"], p["l"]
        nslots = 0 if n == 0 else (1 if f == 0 and l == 0 else l - f + 2)
        per = 1 if p["kind"] == "scalar" else 2
        if len(ch) < nslots * per:
            raise ReadError("%s: missing slots" % p["name"])
        out = []
        pod, ext = p["pod"], p["extent"]
        for i in range(n):
            if f == 0 and l == 0:
                slot = 0
            elif i < f:
                slot = 0
            elif i >= l:
                slot = l - f + 1
            else:
                slot = i - f + 1
            raw = self.data(ch[slot * per])
            vals = raw[16:] if len(raw) >= 16 else b""
            if p["kind"] == "scalar":
                if pod in ("string", "wstring"):
                    out.append(decode_values(pod, vals, ext))
                else:
                    if len(vals) != POD[pod][2] * ext:
                        raise ReadError("%s: scalar sample of wrong size"
                                        % p["name"])
                    out.append(decode_values(pod, vals))
            else:
                dims = self.data(ch[slot * per + 1])
                if pod in ("string", "wstring"):
                    if len(dims) < 8 or len(dims) % 8:
                        raise ReadError("string array without dimensions")
                    cnt = 1
                    for dv in struct.unpack("<%dQ" % (len(dims) // 8), dims):
                        cnt *= dv
                    out.append(decode_values(pod, vals, cnt * ext))
                else:
                    esz = POD[pod][2] * ext
                    if len(vals) % esz:
                        raise ReadError("%s: array bytes not whole elements"
                                        % p["name"])
                    out.append(decode_values(pod, vals))
        return out

    def tree(self):
        return self.read_object(self.top_ref)


def read_file(path):
    with open(path, "rb") as fh:
        r = Reader(fh.read())
    return r, r.tree()


def _dump(obj, path, lines, indent=""):
    md = serialize_metadata(obj["metadata"])
    lines.append("%sobject %s  {%s}" % (indent, path, md))
    _dump_props(obj["properties"], lines, indent + "  ")
    for c in obj["children"]:
        _dump(c, ("" if path == "/" else path) + "/" + c["name"], lines,
              indent + "  ")


def _fmt_vals(v, limit=12):
    def one(x):
        if isinstance(x, float):
            return repr(x)
        return json.dumps(x) if isinstance(x, str) else str(x)
    s = ", ".join(one(x) for x in v[:limit])
    if len(v) > limit:
        s += ", ... (%d values)" % len(v)
    return "[" + s + "]"


def _dump_props(props, lines, indent):
    for p in props:
        md = serialize_metadata(p["metadata"])
        if p["kind"] == "compound":
            lines.append("%scompound %s  {%s}" % (indent, p["name"], md))
            _dump_props(p["properties"], lines, indent + "  ")
        else:
            kind = p["kind"]
            if p["info"] & 3 == 3:
                kind = "array(one element)"
            lines.append("%s%s %s %s[%d] n=%d f=%d l=%d ts=%d  {%s}" % (
                indent, kind, p["name"], p["pod"], p["extent"], p["n"],
                p["f"], p["l"], p["ts"], md))
            shown = list(enumerate(p["samples"]))
            if len(shown) > 8:
                shown = shown[:6] + [None] + shown[-1:]
            for e in shown:
                if e is None:
                    lines.append("%s  ..." % indent)
                else:
                    lines.append("%s  %d: %s" % (indent, e[0], _fmt_vals(e[1])))


def dump_text(r, tree):
    lines = ["library version %d" % r.library_version,
             "archive metadata {%s}" % serialize_metadata(r.metadata)]
    for i, ts in enumerate(r.time_samplings):
        lines.append("time sampling %d: %s tpc=%r times=%r max=%d" % (
            i, ts.kind(), ts.tpc, ts.times, ts.max_count))
    _dump(tree, "/", lines)
    return "\n".join(lines)


def to_json(r, tree):
    def strip(p):
        q = dict(p)
        q.pop("info", None)
        if "properties" in q:
            q["properties"] = [strip(x) for x in q["properties"]]
        return q

    def obj(o):
        return {"name": o["name"], "metadata": o["metadata"],
                "properties": [strip(p) for p in o["properties"]],
                "children": [obj(c) for c in o["children"]]}
    return {"library_version": r.library_version, "metadata": r.metadata,
            "time_samplings": [{"kind": t.kind(), "time_per_cycle": t.tpc,
                                "times": t.times, "max_count": t.max_count}
                               for t in r.time_samplings],
            "top": obj(tree)}


# ---------------------------------------------------------------------------
# JSON layout writer:
# {"metadata": {...}, "time_samplings": [{"uniform": [dt, start]} |
#   {"cyclic": [tpc, [times]]} | {"acyclic": [times]}],   (indices from 1)
#  "objects": [{"type": "xform", "name":, "samples": [[["translate",
#       [x,y,z]], ...], ...], "ts":, "inherits":, "children": [...]},
#     {"type": "mesh", "name":, "samples": [{"P":, "faceIndices":,
#       "faceCounts":}], "ts":, "normals":, "uvs":, "material_assign":},
#     {"type": "material", "name":, "shaders":, "params":, "terminals":,
#       "nodes":, "interface":, "interface_params":},
#     {"type": "object", "name":, "metadata":, "properties": [
#       {"kind": "scalar"|"array"|"compound", "name":, "pod":, "extent":,
#        "ts":, "metadata":, "samples": [...], "properties": [...]}]}]}

def _spec_props(comp, props):
    for p in props:
        if p["kind"] == "compound":
            _spec_props(comp.add_compound(p["name"], p.get("metadata")),
                        p.get("properties", []))
        elif p["kind"] == "scalar":
            comp.add_scalar(p["name"], p["pod"], p.get("extent", 1),
                            p.get("ts", 0), p.get("metadata"), p["samples"])
        else:
            comp.add_array(p["name"], p["pod"], p.get("extent", 1),
                           p.get("ts", 0), p.get("metadata"), p["samples"])


def _spec_object(parent, o):
    t = o.get("type", "object")
    if t == "xform":
        samples = [[(k, v) for k, v in s] for s in o.get("samples", [[]])]
        obj = add_xform(parent, o["name"], samples, o.get("ts", 0),
                        o.get("inherits", True))
    elif t == "mesh":
        obj = add_polymesh(parent, o["name"], o["samples"], o.get("ts", 0),
                           o.get("normals"), o.get("uvs"),
                           material_assign=o.get("material_assign"))
    elif t == "material":
        obj = add_material(parent, o["name"], o.get("shaders"),
                           o.get("params"), o.get("terminals"),
                           o.get("nodes"), o.get("interface"),
                           o.get("interface_params"))
    else:
        obj = parent.add_child(o["name"], o.get("metadata"))
        _spec_props(obj.props, o.get("properties", []))
    for c in o.get("children", []):
        _spec_object(obj, c)
    return obj


def archive_from_layout(layout):
    arc = Archive(layout.get("metadata"))
    for ts in layout.get("time_samplings", []):
        if "uniform" in ts:
            arc.time_samplings.append(uniform(*ts["uniform"]))
        elif "cyclic" in ts:
            arc.time_samplings.append(cyclic(*ts["cyclic"]))
        else:
            arc.time_samplings.append(acyclic(ts["acyclic"]))
    for o in layout.get("objects", []):
        _spec_object(arc.top, o)
    return arc


# ---------------------------------------------------------------------------
# Self-check against the layout document's worked example and key vectors.

WORKED_EXAMPLE_SIZE = 731


def worked_example():
    arc = Archive()
    add_xform(arc.top, "xf", [[("translate", (1, 2, 3))]])
    return arc.to_bytes()


def selftest():
    vectors = [
        (b"\x00", "b55cff6ee5ab10468335f878aa2d6251"),
        (b"\x01", "16fe7483905cce7a85670e43e4678877"),
        (b"\x30", "80a346d5bedec92a095e873ce5e98d3a"),
        (b"\x10", "03723414eef19cc12f17d39bad9fba32"),
        (struct.pack("<3d", 1, 2, 3), "715f49c2e26036e859c9a5bb9c4ffd7a"),
        (struct.pack("<16d", *_IDENTITY16), "09053870b0b9836616151d2fe8c23db9"),
        (b"", "00" * 16),
    ]
    for raw, want in vectors:
        got = murmur3_x64_128(raw).hex()
        assert got == want, (raw, got, want)
    data = worked_example()
    assert len(data) == WORKED_EXAMPLE_SIZE, len(data)
    expect = {  # offset: bytes, from the annotated listing
        0x000: bytes.fromhex("4f67617761ff0001a302000000000000"),
        0x028: bytes.fromhex("1100000000000000") +
        bytes.fromhex("16fe7483905cce7a85670e43e4678877") + b"\x01",
        0x0CA: bytes.fromhex("3f00000000000000" "011c00000109") + b".inherits" +
        bytes.fromhex("111c00000104") + b".ops" +
        bytes.fromhex("b13c00000105") + b".vals" +
        bytes.fromhex("011c00000115") + b"isNotConstantIdentity",
        0x111: bytes.fromhex("0500000000000000" "8a00000000000000"
                             "9a00000000000000" "aa00000000000000"
                             "ba00000000000000" "ca00000000000080"),
        0x141: bytes.fromhex("0b00000000000000" "00001000" "06") + b".xform",
        0x1AC: bytes.fromhex("2700000000000000" "02000000") + b"xf\x02",
        0x1FB: bytes.fromhex("2100000000000000") +
        b"_ai_AlembicVersion=Alembic 1.8.12",
        0x224: bytes.fromhex("1800000000000000" "01000000"
                             "000000000000f03f" "01000000"
                             "0000000000000000"),
        0x244: bytes.fromhex("5700000000000000 17".replace(" ", "")) +
        b"schema=AbcGeom_Xform_v3" + b"\x3e" +
        b"schema=AbcGeom_Xform_v3;schemaObjTitle=AbcGeom_Xform_v3:.xform",
        0x2A3: bytes.fromhex("0600000000000000" "1000000000000080"
                             "1c00000000000080" "db01000000000000"
                             "fb01000000000080" "2402000000000080"
                             "4402000000000080"),
    }
    for off, want in expect.items():
        got = data[off:off + len(want)]
        assert got == want, "offset 0x%x: %s != %s" % (off, got.hex(), want.hex())
    # Information words of the four transform properties.
    infos = [0x1C01, 0x1C11, 0x3CB1, 0x1C01]
    r = Reader(data)
    tree = r.tree()
    xf = tree["children"][0]
    assert xf["name"] == "xf"
    xform = xf["properties"][0]
    assert [p["info"] for p in xform["properties"]] == infos
    vals = [p for p in xform["properties"] if p["name"] == ".vals"][0]
    assert vals["samples"] == [[1.0, 2.0, 3.0]]
    # Round trip of a richer archive.
    arc = Archive()
    ts = arc.add_time_sampling(uniform(1.0 / 24.0))
    cy = arc.add_time_sampling(cyclic(1.0, [0.0, 0.25]))
    ac = arc.add_time_sampling(acyclic([0.0, 0.5, 2.0]))
    xf = add_xform(arc.top, "xf", [[("translate", (0, y, 0))] for y in (0, 1, 1)],
                   ts=ac)
    pts = [[0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0]]
    samples = [{"P": [v * s for v in pts[0]], "faceIndices": [0, 1, 2, 3],
                "faceCounts": [4]} for s in (1, 1, 2, 2, 3, 3)]
    add_polymesh(xf, "m", samples, ts=ts,
                 normals={"scope": "vtx", "samples": [[0, 0, 1] * 4]},
                 uvs={"scope": "fvr", "indexed": True,
                      "samples": [([0, 0, 1, 0, 1, 1, 0, 1], [0, 1, 2, 3])]})
    add_material(arc.top, "mat", shaders={"arnold.surface": "standard"},
                 params={"arnold.surface": {"base_color": [1.0, 0.5, 0.25]}})
    c = arc.top.add_child("other")
    c.props.add_array("names", "string", 1, cy, samples=[["a", "bc"], [], ["d"]])
    c.props.add_scalar("w", "wstring", 1, 0, samples=[["h\u00e9"]])
    data = arc.to_bytes()
    r = Reader(data)
    t = r.tree()
    m = t["children"][0]["children"][0]
    geom = m["properties"][0]
    P = [p for p in geom["properties"] if p["name"] == "P"][0]
    assert (P["n"], P["f"], P["l"]) == (6, 2, 4), (P["n"], P["f"], P["l"])
    assert P["samples"][5] == [float(v * 3) for v in pts[0]]
    names = t["children"][2]["properties"][0]
    assert names["samples"] == [["a", "bc"], [], ["d"]]
    assert [ts.kind() for ts in r.time_samplings] == [
        "uniform", "uniform", "cyclic", "acyclic"]
    print("abc_ogawa selftest: ok")


def main(argv):
    if len(argv) >= 2 and argv[1] == "selftest":
        selftest()
        return 0
    if len(argv) == 3 and argv[1] in ("dump", "json"):
        try:
            r, tree = read_file(argv[2])
        except (ValueError, struct.error, UnicodeDecodeError) as e:
            print("error: %s" % e, file=sys.stderr)
            return 1
        if argv[1] == "dump":
            print(dump_text(r, tree))
        else:
            print(json.dumps(to_json(r, tree), indent=1))
        return 0
    if len(argv) == 4 and argv[1] == "write":
        with open(argv[2]) as fh:
            layout = json.load(fh)
        data = archive_from_layout(layout).to_bytes()
        with open(argv[3], "wb") as fh:
            fh.write(data)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
