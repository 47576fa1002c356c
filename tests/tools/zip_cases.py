#!/usr/bin/env python3
"""Writes the zip archives the zip reader's tests open, into the folder given.

Most are made with zipfile. "big.zip" holds one entry of 1 GiB of zeros; it is
assembled by hand from one compressed MiB repeated (each copy ends on a full
flush, so it stands alone), which takes a fraction of a second instead of
compressing the whole GiB.
"""
import struct
import sys
import zipfile
import zlib

OBJ = b"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"


def make(path, entries):
    with zipfile.ZipFile(path, "w", compression=zipfile.ZIP_DEFLATED) as archive:
        for name, data in entries:
            archive.writestr(zipfile.ZipInfo(name), data, compress_type=zipfile.ZIP_DEFLATED)


def big(path, mebibytes=1024):
    chunk = bytes(1 << 20)
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    block = compressor.compress(chunk) + compressor.flush(zlib.Z_FULL_FLUSH)
    data = block * mebibytes + b"\x03\x00"
    crc = 0
    for _ in range(mebibytes):
        crc = zlib.crc32(chunk, crc)
    size = len(chunk) * mebibytes
    name = b"big.obj"
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 8, 0, 0, crc, len(data), size, len(name), 0) + name
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 8, 0, 0, crc, len(data), size,
                          len(name), 0, 0, 0, 0, 0, 0) + name
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central), len(local) + len(data), 0)
    with open(path, "wb") as out:
        out.write(local + data + central + end)


def main(folder):
    make(folder + "/chosen.zip", [("readme.txt", b"not a scene\n"), ("models/", b""), ("models/tri.obj", OBJ)])
    make(folder + "/dotdot.zip", [("a.obj", OBJ), ("../x.obj", OBJ)])
    make(folder + "/backdots.zip", [("a\\..\\..\\x.obj", OBJ)])
    make(folder + "/absolute.zip", [("/tmp/x.obj", OBJ)])
    make(folder + "/drive.zip", [("C:/x.obj", OBJ)])
    make(folder + "/folders.zip", [("a/", b""), ("a/b/", b"")])
    make(folder + "/empty.zip", [])
    make(folder + "/text.zip", [("notes.txt", b"text\n")])
    make(folder + "/inner.zip", [("tri.obj", OBJ)])
    make(folder + "/nested.zip", [("inner.zip", open(folder + "/inner.zip", "rb").read())])
    make(folder + "/nested3.zip", [("nested.zip", open(folder + "/nested.zip", "rb").read())])
    make(folder + "/twokib.zip", [("a.obj", OBJ + b"#" * 2048)])
    # A stored entry whose bytes no longer match its CRC.
    with zipfile.ZipFile(folder + "/badcrc.zip", "w", compression=zipfile.ZIP_STORED) as archive:
        archive.writestr("tri.obj", OBJ)
    raw = bytearray(open(folder + "/badcrc.zip", "rb").read())
    raw[raw.index(b"v 0 0 0")] = ord("w")
    open(folder + "/badcrc.zip", "wb").write(bytes(raw))
    # An archive that declares 1 GiB for an entry of a few bytes (local and central sizes both patched).
    raw = bytearray(open(folder + "/inner.zip", "rb").read())
    for signature, offset in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
        at = raw.index(signature) + offset
        raw[at:at + 4] = struct.pack("<I", 1 << 30)
    open(folder + "/declared.zip", "wb").write(bytes(raw))
    big(folder + "/big.zip")


if __name__ == "__main__":
    main(sys.argv[1])
