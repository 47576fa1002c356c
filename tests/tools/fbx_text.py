#!/usr/bin/env python3
"""Expected results of the FBX text conversions, from Python's codecs.

Prints one line per case: "<kind> <input hex> <expected hex>" ("-" for no
bytes). Inputs and outputs exclude the terminator. Kinds:
  u8w  UTF-8 -> UTF-16LE      wu8  UTF-16LE -> UTF-8
  wa   UTF-16LE -> ASCII      aw   ASCII -> UTF-16LE
  au8  ASCII -> UTF-8         u8a  UTF-8 -> ASCII
Invalid input is replaced (U+FFFD when decoding, "?" when encoding to ASCII).
"""


def hexed(data):
    return data.hex() if data else "-"


UTF8_INPUTS = [
    b"",
    b"abc",
    "\u00e9".encode(),
    "caf\u00e9 \u20ac \U0001F600 \uFFFF \U0010FFFF".encode(),
    b"0123456789abcdefXYZ" * 3 + "\u00e9".encode() + b"0123456789abcdef",
    b"\xff",
    b"\x80abc",
    b"\xc0\x80",
    b"\xc1\xbf",
    b"\xe0\x80\x80",
    b"\xe0\x9f\xbf",
    b"\xed\xa0\x80",
    b"\xed\xbf\xbf",
    b"\xf0\x80\x80\x80",
    b"\xf4\x90\x80\x80",
    b"\xf5\x80\x80\x80",
    b"\xf8\x88\x80\x80\x80",
    b"\xe2\x82",
    b"\xe2\x82a",
    b"\xf0\x9f\x98",
    b"\xf0\x9f\x98a\xf0\x9f",
    b"a\xc3",
    b"abcdefgh\xc3abcdefgh\xe2\x82\xacabcdefghijklmnop",
]

WIDE_INPUTS = [
    [],
    [0x61, 0x62],
    [0xE9],
    [0x20AC, 0x41],
    [0xD83D, 0xDE00],
    [0xDBFF, 0xDFFF],
    [0xD800],
    [0xD800, 0x61],
    [0xDC00, 0x61],
    [0xDE00, 0xD83D],
    [0xD83D, 0xD83D, 0xDE00],
    [0x7F, 0x80, 0x7FF, 0x800, 0xFFFD, 0xFFFF],
]

ASCII_INPUTS = [b"", b"plain text", b"caf\xe9", b"\x80\xff", b"a\x7fz"]


def random_inputs():
    """Seeded mixes of ASCII runs, valid sequences and stray bytes."""
    import random

    rng = random.Random(106)
    pieces = [b"abcdefghij", b"x", "\u00e9".encode(), "\u20ac".encode(), "\U0001F600".encode(),
              "\u0800".encode(), "\uffff".encode(), b"\x80", b"\xbf", b"\xc2", b"\xe0\xa0", b"\xed\xa0\x80",
              b"\xf0\x90\x80", b"\xf4\x8f\xbf\xbf", b"\xfe", b"\xc0\xaf"]
    utf8 = [b"".join(rng.choice(pieces) for _ in range(rng.randrange(1, 24))) for _ in range(150)]
    wide = [[rng.choice([0x41, 0x7A, 0xE9, 0x20AC, 0xD83D, 0xDE00, 0xDBFF, 0xDC00, 0xFFFD, 0x800])
             for _ in range(rng.randrange(1, 16))] for _ in range(150)]
    return utf8, wide


def units(codes):
    return b"".join(c.to_bytes(2, "little") for c in codes)


def main():
    lines = []
    more_utf8, more_wide = random_inputs()
    for data in UTF8_INPUTS + more_utf8:
        text = data.decode("utf-8", "replace")
        lines.append(("u8w", data, text.encode("utf-16-le")))
        lines.append(("u8a", data, text.encode("ascii", "replace")))
    for codes in WIDE_INPUTS + more_wide:
        data = units(codes)
        text = data.decode("utf-16-le", "replace")
        lines.append(("wu8", data, text.encode("utf-8")))
        lines.append(("wa", data, text.encode("ascii", "replace")))
    for data in ASCII_INPUTS:
        text = data.decode("ascii", "replace")
        lines.append(("aw", data, text.encode("utf-16-le")))
        lines.append(("au8", data, text.encode("utf-8")))
    for kind, data, expected in lines:
        print(kind, hexed(data), hexed(expected))


if __name__ == "__main__":
    main()
