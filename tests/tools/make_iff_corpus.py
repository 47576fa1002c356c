#!/usr/bin/env python3
"""Writes the corpus of the iff_chunks fuzz target (fuzz/corpus/iff_chunks/): valid IFF chunk files in the
32-bit ("FOR4", "FORM", "LIS4"/"PRO4") and 64-bit ("FOR8") forms, a group written to a stream (unknown sizes,
end marks, "GEND"), and malformed inputs: sizes past their group or the file, negative sizes, deep nesting,
unsupported width digits, compressed-looking bytes, truncation."""
import os
import struct
import sys

def c4(tag, data, size=None):
    return tag + struct.pack(">I", len(data) if size is None else size) + data + b"\0" * (-len(data) % 4)

def g4(tag, kind, children, size=None):
    body = kind + b"".join(children)
    return tag + struct.pack(">I", len(body) if size is None else size) + body

def c8(tag, data, size=None):
    return tag + b"\0" * 4 + struct.pack(">Q", len(data) if size is None else size) + data + b"\0" * (-len(data) % 8)

def g8(tag, kind, children, size=None):
    body = kind + b"".join(children)
    return tag + b"\0" * 4 + struct.pack(">Q", len(body) if size is None else size) + body + b"\0" * (-len(body) % 8)

CASES = {
    "valid_for4_cache.iff": g4(b"FOR4", b"CACH", [c4(b"VRSN", b"0.1\0"), c4(b"STIM", struct.pack(">I", 250))])
    + g4(b"FOR4", b"MYCH", [c4(b"TIME", struct.pack(">I", 250)), c4(b"CHNM", b"pts\0"), c4(b"SIZE", struct.pack(">I", 2)),
                             c4(b"FVCA", struct.pack(">6f", 1, 2, 3, 4, 5, 6))]),
    "valid_for8_cache.iff": g8(b"FOR8", b"CACH", [c8(b"VRSN", b"0.1\0")])
    + g8(b"FOR8", b"MYCH", [c8(b"CHNM", b"pts\0"), c8(b"SIZE", struct.pack(">I", 1)), c8(b"DVCA", struct.pack(">3d", 1, 2, 3))]),
    "valid_list_prop.iff": g4(b"LIS4", b"LIST", [g4(b"PRO4", b"PROP", [c4(b"ABCD", b"abc")]), g4(b"FOR4", b"INNR", [c4(b"EFGH", b"12345")])]),
    "valid_form_odd.iff": g4(b"FORM", b"TYPE", [b"ABCD" + struct.pack(">I", 5) + b"12345\0"]),
    "stream_gend.iff": b"FOR4" + struct.pack(">I", 0x80000002) + b"PIPE" + c4(b"KNWN", b"abc")
    + b"UNKN" + struct.pack(">I", 0x80000002) + b"12345\0\0\0" + b"EOVC" + struct.pack(">I", 0x80000000) + c4(b"GEND", b""),
    "stream_gend8.iff": b"FOR8" + b"\0" * 4 + struct.pack(">Q", 0x8000000000000002) + b"PIPE" + c8(b"KNWN", b"abc")
    + c8(b"GEND", b"") + b"\0" * 4,
    "patched_gend.iff": g4(b"FOR4", b"TYPE", [c4(b"ABCD", b"abcd"), c4(b"GEND", b"")], size=0x80000001),
    "frame_tags.iff": g4(b"FOR4", b"TYPE", [c4(b"FRAM", b"abcd", size=0), c4(b"GRUP", b"wx", size=0), c4(b"SHAP", b"yz", size=1000)]),
    "broken_top_data.iff": c4(b"ABCD", b"abcd"),
    "broken_width_digit.iff": g4(b"FOR2", b"TYPE", []),
    "broken_past_group.iff": g4(b"FOR4", b"TYPE", [c4(b"ABCD", b"abcd", size=0x7FFFFF00)]),
    "broken_past_file.iff": g4(b"FOR4", b"TYPE", [c4(b"ABCD", b"abcd")], size=0x7FFFFFF0),
    "broken_huge8.iff": g8(b"FOR8", b"TYPE", [c8(b"ABCD", b"ab", size=1 << 62)], size=1 << 40),
    "broken_negative.iff": g4(b"FOR4", b"TYPE", [c4(b"ABCD", b"abcd", size=0xFFFFFFF0)]),
    "broken_no_end_mark.iff": b"FOR4" + struct.pack(">I", 0x80000002) + b"TYPE" + b"ABCD" + struct.pack(">I", 0x80000002) + b"abcd" * 8,
    "broken_gend_wrong.iff": g4(b"FOR4", b"TYPE", [c4(b"GEND", b""), c4(b"ABCD", b"abcd")]),
    "broken_prop_in_form.iff": g4(b"FOR4", b"TYPE", [g4(b"PRO4", b"PROP", [])]),
    "broken_compressed.iff": b"\x1f\x9d\x90" + b"FOR4" * 4,
    "broken_truncated.iff": g4(b"FOR4", b"CACH", [c4(b"VRSN", b"0.1\0"), c4(b"STIM", b"abcd")])[:21],
    "broken_short_room.iff": g4(b"FOR4", b"TYPE", [b"ABCD"]),
}

def deep(levels):
    inner = c4(b"LEAF", b"x")
    for _ in range(levels):
        inner = g4(b"FOR4", b"NEST", [inner])
    return inner

CASES["broken_deep_nesting.iff"] = deep(200)

def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "fuzz", "corpus", "iff_chunks")
    os.makedirs(folder, exist_ok=True)
    for name, data in sorted(CASES.items()):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)

if __name__ == "__main__":
    main()
