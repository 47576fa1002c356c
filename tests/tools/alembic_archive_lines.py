#!/usr/bin/env python3
"""Prints Alembic archives as comparable lines, read by abc_ogawa.py.

One line per object, per property header and per sample, tab-separated:
  O <full name> <metadata>
  C <object full name>|<property path> <metadata>
  P <object full name>|<property path> <kind> <pod code> <extent> <n> <f> <l> <ts> <metadata>
  S <object full name>|<property path>#<index> <value> <value> ...
Metadata as sorted key=value pairs joined by ';'. Booleans print as 1/0,
floats with repr (exact round trip), strings as they are. The engine's
reader tests print the same lines from their side and compare.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import abc_ogawa  # noqa: E402

CODES = {"bool": 0, "uint8": 1, "int8": 2, "uint16": 3, "int16": 4,
         "uint32": 5, "int32": 6, "uint64": 7, "int64": 8, "float16": 9,
         "float32": 10, "float64": 11, "string": 12, "wstring": 13}


def meta(m):
    return ";".join("%s=%s" % (k, m[k]) for k in sorted(m) if m[k] != "")


def value(v):
    if isinstance(v, bool):
        return "1" if v else "0"
    if isinstance(v, float):
        return repr(v)
    return str(v)


def props(owner, path, ps, out):
    for p in ps:
        q = path + p["name"]
        key = owner + "|" + q
        if p["kind"] == "compound":
            out.append("\t".join(["C", key, meta(p["metadata"])]))
            props(owner, q + "/", p["properties"], out)
            continue
        out.append("\t".join(["P", key, "array" if p["kind"] != "scalar" else "scalar",
                              str(CODES[p["pod"]]), str(p["extent"]), str(p["n"]),
                              str(p["f"]), str(p["l"]), str(p["ts"]), meta(p["metadata"])]))
        for i, s in enumerate(p["samples"]):
            out.append("\t".join(["S", "%s#%d" % (key, i)] + [value(v) for v in s]))


def obj(o, full, out):
    out.append("\t".join(["O", full, meta(o["metadata"])]))
    props(full, "", o["properties"], out)
    for c in o["children"]:
        obj(c, (full if full != "/" else "") + "/" + c["name"], out)


def main(argv):
    out = []
    for path in argv[1:]:
        r, tree = abc_ogawa.read_file(path)
        j = abc_ogawa.to_json(r, tree)
        out.append("F\t" + os.path.basename(path))
        obj(j["top"], "/", out)
    sys.stdout.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
