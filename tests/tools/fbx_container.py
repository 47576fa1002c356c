#!/usr/bin/python3
"""Independent reader and writer of the FBX field file (the record container of
.fbx files), binary and ASCII, written from the file layout alone with struct,
zlib and base64. It is the peer of the engine's FbxFieldFile in the tests.

Commands:
  dump FILE                 the file's record tree in the canonical text form
  rewrite FILE OUT          reads FILE and writes it again (binary: byte-identical)
  write TREE OUT [--binary|--ascii] [--version N] [--compress MIN] [--level L]
                            writes a file from a tree in the canonical text form
  convert FILE OUT [--binary|--ascii] [--version N] [--compress MIN]
                            dump + write in one step
  variants FILE FOLDER      FILE written in versions 5800, 6100, 7100 to 7500 in
                            both forms, each with its dump (NAME.fbx, NAME.txt)
  dumps FOLDER FILE...      each file's dump into FOLDER/FILENAME.txt
  prepare FOLDER SRC FILE...  variants of SRC, dumps of the files and their checks
                            (FOLDER/check.txt), in one run;
                            a FILE named *.tree is a tree written as NAME_7400_binary.fbx,
                            NAME_7500_binary.fbx, NAME_7400_raw.fbx (arrays not
                            compressed) and NAME_7400_ascii.fbx, all dumped
  check FILE...             reads each file, checks that a binary rewrites
                            byte-identically and that the tree survives a
                            write/read cycle in both forms; prints "ok NAME"

Canonical text form (one line per record, value and block brace):
  #fbx VERSION binary|ascii
  Name:                     a record (nested records follow "{" below it)
    I 42                    a value: code and value
    {                       the record's nested block ...
    }                       ... and its end
Codes: Y C Z I L (integers), F D (floats, %.9g and %.17g), S "text" (object
names shown as "Class::name"; \\\\, \\" and \\xHH escapes), R N base64 (raw
bytes), arrays b c i l f d as "i N [v,v,...]". ASCII files:
integers are L, other numbers D, bare tokens W, arrays l, or d when one of their
numbers is not an integer.
"""

import base64
import math
import os
import re
import struct
import sys
import zlib

BINARY_MAGIC = b"Kaydara FBX Binary  \x00\x1a\x00"
FOOTER_ID = bytes.fromhex("fabcab09d0c8d466b176fb831cf7267e")
FOOTER_MAGIC = bytes.fromhex("f85a8c6adef5d97eece90ce3758f290b")
SCALAR_FORMATS = {"Y": "<h", "C": "<B", "Z": "<b", "I": "<i", "L": "<q", "F": "<f", "D": "<d"}
ARRAY_FORMATS = {"b": "B", "c": "B", "i": "i", "l": "q", "f": "f", "d": "d"}
MAX_DEPTH = 256


class FbxError(Exception):
    pass


class Value:
    """One typed value. Arrays keep their encoding and, once read, their stored
    payload so that an unchanged array is written back as it was."""

    __slots__ = ("code", "data", "encoding", "payload")

    def __init__(self, code, data, encoding=0, payload=None):
        self.code = code
        self.data = data
        self.encoding = encoding
        self.payload = payload


class Record:
    """One field: name, values, nested records. `block` tells whether the
    record opens a nested block; `closed` whether a binary file closed that
    block with the null record (assimp's files do not)."""

    __slots__ = ("name", "values", "children", "block", "closed")

    def __init__(self, name, values=None, children=None, block=False, closed=True):
        self.name = name
        self.values = values if values is not None else []
        self.children = children if children is not None else []
        self.block = block or bool(self.children)
        self.closed = closed


class Document:
    def __init__(self, version, binary, records, footer=None, top_closed=True):
        self.version = version
        self.binary = binary
        self.records = records
        self.footer = footer  # bytes after the top-level records, as read
        self.top_closed = top_closed


# ----------------------------------------------------------------- object names

def object_name_from_binary(data):
    """b"Cube\\x00\\x01Model" -> b"Model::Cube"; other texts unchanged."""
    cut = data.find(b"\x00\x01")
    if cut < 0:
        return data
    return data[cut + 2:] + b"::" + data[:cut]


CLASS_PREFIX = re.compile(rb"^([A-Za-z][A-Za-z0-9_]*)::")


def object_name_to_binary(data):
    """b"Model::Cube" -> b"Cube\\x00\\x01Model" (a text starting with a class word and "::")."""
    m = CLASS_PREFIX.match(data)
    if not m:
        return data
    return data[m.end():] + b"\x00\x01" + m.group(1)


# ----------------------------------------------------------------- binary read

class BinaryReader:
    def __init__(self, data):
        self.data = data
        if len(data) < 27 or data[:23] != BINARY_MAGIC:
            raise FbxError("not a binary FBX file")
        self.version = struct.unpack_from("<I", data, 23)[0]
        self.wide = self.version >= 7500
        self.header_size = 25 if self.wide else 13

    def need(self, pos, n, limit):
        if n < 0 or pos + n > limit:
            raise FbxError("truncated at %d" % pos)

    def header(self, pos, limit):
        self.need(pos, self.header_size, limit)
        if self.wide:
            end, count, size = struct.unpack_from("<QQQ", self.data, pos)
            pos += 24
        else:
            end, count, size = struct.unpack_from("<III", self.data, pos)
            pos += 12
        name_len = self.data[pos]
        return end, count, size, name_len, pos + 1

    def read_value(self, pos, limit):
        self.need(pos, 1, limit)
        code = chr(self.data[pos])
        pos += 1
        if code in SCALAR_FORMATS:
            fmt = SCALAR_FORMATS[code]
            size = struct.calcsize(fmt)
            self.need(pos, size, limit)
            return Value(code, struct.unpack_from(fmt, self.data, pos)[0]), pos + size
        if code in ("S", "R"):
            self.need(pos, 4, limit)
            n = struct.unpack_from("<I", self.data, pos)[0]
            self.need(pos + 4, n, limit)
            return Value(code, self.data[pos + 4:pos + 4 + n]), pos + 4 + n
        if code in ARRAY_FORMATS:
            self.need(pos, 12, limit)
            count, encoding, stored = struct.unpack_from("<III", self.data, pos)
            pos += 12
            self.need(pos, stored, limit)
            payload = self.data[pos:pos + stored]
            width = struct.calcsize(ARRAY_FORMATS[code])
            if encoding == 0:
                raw = payload
            elif encoding == 1:
                inflater = zlib.decompressobj()
                try:
                    raw = inflater.decompress(payload, count * width + 1)
                except zlib.error as e:
                    raise FbxError("bad zlib stream: %s" % e)
                if not inflater.eof:
                    raise FbxError("zlib stream does not end")
            else:
                raise FbxError("unknown array encoding %d" % encoding)
            if len(raw) != count * width:
                raise FbxError("array of %d values holds %d bytes" % (count, len(raw)))
            items = list(struct.unpack("<%d%s" % (count, ARRAY_FORMATS[code]), raw))
            return Value(code, items, encoding, payload), pos + stored
        raise FbxError("unknown value code %r at %d" % (code, pos - 1))

    def read_list(self, pos, limit, depth):
        """Records from pos up to limit or the null record; answers (records, end, closed)."""
        if depth > MAX_DEPTH:
            raise FbxError("nesting too deep")
        records = []
        while pos < limit:
            end, count, size, name_len, p = self.header(pos, limit)
            if end == 0 and count == 0 and size == 0 and name_len == 0:
                return records, pos + self.header_size, True
            if end <= pos or end > limit:
                raise FbxError("bad end offset %d at %d" % (end, pos))
            self.need(p, name_len, end)
            name = self.data[p:p + name_len]
            p += name_len
            values_end = p + size
            if values_end > end:
                raise FbxError("values past the record at %d" % pos)
            values = []
            for _ in range(count):
                value, p = self.read_value(p, values_end)
                values.append(value)
            if p != values_end:
                raise FbxError("value bytes do not match at %d" % pos)
            record = Record(name, values, block=False, closed=False)
            if p < end:
                record.children, q, record.closed = self.read_list(p, end, depth + 1)
                record.block = True
                if q != end:
                    raise FbxError("nested records end at %d, record at %d" % (q, end))
            records.append(record)
            pos = end
        return records, pos, False

    def read(self):
        records, pos, closed = self.read_list(27, len(self.data), 0)
        return Document(self.version, True, records, self.data[pos:], closed)


# ----------------------------------------------------------------- binary write

def encode_value(value, version, compress_min, level):
    code = value.code
    if code in SCALAR_FORMATS:
        return code.encode() + struct.pack(SCALAR_FORMATS[code], value.data)
    if code in ("S", "R"):
        return code.encode() + struct.pack("<I", len(value.data)) + value.data
    fmt = ARRAY_FORMATS[code]
    raw = struct.pack("<%d%s" % (len(value.data), fmt), *value.data)
    encoding = value.encoding
    if value.payload is not None:
        payload = value.payload
    else:
        encoding = 1 if compress_min is not None and len(raw) >= compress_min else 0
        payload = zlib.compress(raw, level) if encoding else raw
    return code.encode() + struct.pack("<III", len(value.data), encoding, len(payload)) + payload


def write_binary(doc, compress_min=None, level=-1, extend=None):
    """extend(record, out), when given, is called after a record's nested
    records are written and may append more of them to `out` as bytes."""
    wide = doc.version >= 7500
    null = b"\x00" * (25 if wide else 13)
    out = bytearray(BINARY_MAGIC + struct.pack("<I", doc.version))

    def put(record, depth):
        if depth > MAX_DEPTH:
            raise FbxError("nesting too deep")
        start = len(out)
        body = b"".join(encode_value(v, doc.version, compress_min, level) for v in record.values)
        head = struct.pack("<QQQ" if wide else "<III", 0, len(record.values), len(body))
        if len(record.name) > 255:
            raise FbxError("record name too long")
        out.extend(head + bytes([len(record.name)]) + record.name + body)
        for child in record.children:
            put(child, depth + 1)
        if extend is not None:
            extend(record, out)
        if record.block and record.closed:
            out.extend(null)
        struct.pack_into("<Q" if wide else "<I", out, start, len(out))

    for record in doc.records:
        put(record, 0)
    if doc.footer is not None:
        if doc.top_closed:
            out.extend(null)
        out.extend(doc.footer)
    else:
        out.extend(null)
        out.extend(FOOTER_ID + b"\x00" * 4)
        out.extend(b"\x00" * ((16 - len(out) % 16) % 16 or 16))
        out.extend(struct.pack("<I", doc.version) + b"\x00" * 120 + FOOTER_MAGIC)
    return bytes(out)


# ----------------------------------------------------------------- ASCII read

INT_TOKEN = re.compile(r"^[-+]?[0-9]+$")
NUMBER_TOKEN = re.compile(r"^[-+]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][-+]?[0-9]+)?$")
VERSION_COMMENT = re.compile(r"^;\s*FBX\s+([0-9]+)\.([0-9]+)\.([0-9]+)")


class AsciiReader:
    def __init__(self, text):
        self.text = text
        self.pos = 0
        self.version = None

    def skip_space(self, newlines=True):
        t = self.text
        while self.pos < len(t):
            c = t[self.pos]
            if c == ";":
                end = t.find("\n", self.pos)
                line = t[self.pos:end if end >= 0 else len(t)]
                m = VERSION_COMMENT.match(line)
                if m and self.version is None:
                    self.version = int(m.group(1)) * 1000 + int(m.group(2)) * 100 + int(m.group(3))
                self.pos = end if end >= 0 else len(t)
            elif c in " \t\r" or (newlines and c == "\n"):
                self.pos += 1
            else:
                return

    def token(self):
        """A quoted text (answered with its quotes) or a bare token."""
        t = self.text
        if self.pos < len(t) and t[self.pos] == '"':
            end = t.find('"', self.pos + 1)
            if end < 0:
                raise FbxError("unterminated text")
            token = t[self.pos:end + 1]
            self.pos = end + 1
            return token
        start = self.pos
        while self.pos < len(t) and t[self.pos] not in ',{}:;"\n\r\t ':
            self.pos += 1
        return t[start:self.pos]

    def scalar(self, token):
        if token.startswith('"'):
            return Value("S", token[1:-1].replace("&quot;", '"').encode("utf-8"))
        if INT_TOKEN.match(token):
            n = int(token)
            if not -2 ** 63 <= n < 2 ** 63:
                return Value("D", float(n))
            return Value("L", n)
        if NUMBER_TOKEN.match(token):
            return Value("D", float(token))
        if token:
            return Value("W", token.encode())
        raise FbxError("empty value at %d" % self.pos)

    def values_list(self):
        """Comma-separated values; a line ending in a comma continues on the next line."""
        values = []
        while True:
            self.skip_space(newlines=False)
            if self.pos >= len(self.text) or self.text[self.pos] in "{}\n\r":
                return values
            if self.text[self.pos] == ",":  # an empty leading value, as in "Content: , ..."
                self.pos += 1
                self.skip_space(newlines=True)
                continue
            values.append(self.scalar(self.token()))
            # The list goes on after a comma, at the end of this line or at the start of the next one.
            mark = self.pos
            self.skip_space(newlines=True)
            if self.pos < len(self.text) and self.text[self.pos] == ",":
                self.pos += 1
                self.skip_space(newlines=True)
            else:
                self.pos = mark

    def array(self, count):
        self.skip_space()
        if self.pos >= len(self.text) or self.text[self.pos] != "{":
            raise FbxError("array without block")
        self.pos += 1
        self.skip_space()
        items = []
        if self.text.startswith("a", self.pos):
            self.pos += 1
            self.skip_space()
            if self.text[self.pos:self.pos + 1] != ":":
                raise FbxError("array without a:")
            self.pos += 1
            items = [v for v in self.values_list()]
        self.skip_space()
        if self.pos >= len(self.text) or self.text[self.pos] != "}":
            raise FbxError("array not closed")
        self.pos += 1
        if len(items) != count:
            raise FbxError("array of %d values holds %d" % (count, len(items)))
        if any(v.code not in ("L", "D") for v in items):
            raise FbxError("array of non-numbers")
        if any(v.code == "D" for v in items):
            return Value("d", [float(v.data) for v in items])
        return Value("l", [v.data for v in items])

    def read_list(self, depth):
        if depth > MAX_DEPTH:
            raise FbxError("nesting too deep")
        records = []
        while True:
            self.skip_space()
            if self.pos >= len(self.text):
                if depth:
                    raise FbxError("block not closed")
                return records
            if self.text[self.pos] == "}":
                if not depth:
                    raise FbxError("unmatched }")
                self.pos += 1
                return records
            name = self.token()
            self.skip_space(newlines=False)
            if not name or self.text[self.pos:self.pos + 1] != ":":
                raise FbxError("expected a field name at %d" % self.pos)
            self.pos += 1
            self.skip_space(newlines=False)
            record = Record(name.encode())
            if self.text.startswith("*", self.pos):
                self.pos += 1
                count = self.token()
                if not INT_TOKEN.match(count) or int(count) < 0 or int(count) > len(self.text):
                    raise FbxError("bad array count %r" % count)
                record.values.append(self.array(int(count)))
            else:
                record.values = self.values_list()
                self.skip_space(newlines=False)
                if self.text.startswith("{", self.pos):
                    self.pos += 1
                    record.block = True
                    record.children = self.read_list(depth + 1)
            records.append(record)

    def read(self):
        records = self.read_list(0)
        if self.version is None:
            header = find_record(records, b"FBXHeaderExtension", b"FBXVersion")
            self.version = header.values[0].data if header and header.values else 0
        return Document(self.version, False, records)


def find_record(records, *path):
    for record in records:
        if record.name == path[0]:
            return record if len(path) == 1 else find_record(record.children, *path[1:])
    return None


# ----------------------------------------------------------------- ASCII write

def format_number(value):
    code, data = value.code, value.data
    if code in ("F", "f"):
        return "%.9g" % data
    if code in ("D", "d"):
        return "%.17g" % data if math.isfinite(data) else ("%r" % data)
    return "%d" % data


def ascii_number(value):
    """Numbers of an ASCII file: the shortest text that reads back to the same
    value, floats always with a point or an exponent so that they stay floats."""
    code, data = value.code, value.data
    if code not in ("F", "D", "f", "d"):
        return "%d" % data
    if not math.isfinite(data):
        raise FbxError("an ASCII file cannot hold %r" % data)
    text = repr(data)
    if code in ("F", "f"):
        for digits in range(1, 10):
            text = "%.*g" % (digits, data)
            try:
                if struct.unpack("<f", struct.pack("<f", float(text)))[0] == data:
                    break
            except OverflowError:  # rounded past the largest float
                continue
    return text if any(c in text for c in ".en") else text + ".0"


def ascii_scalar(value):
    if value.code == "S":
        return '"' + value.data.decode("utf-8", "replace").replace('"', "&quot;") + '"'
    if value.code == "R":
        return '"' + base64.b64encode(value.data).decode() + '"'
    if value.code == "W":
        return value.data.decode()
    if value.code == "C" and value.data in (0, 1):
        return "T" if value.data else "F"
    return ascii_number(value)


def write_ascii(doc):
    major, minor = doc.version // 1000, doc.version % 1000 // 100
    lines = ["; FBX %d.%d.%d project file" % (major, minor, doc.version % 100),
             "; ----------------------------------------------------", ""]
    modern = doc.version >= 7000

    def put(record, depth):
        indent = "\t" * depth
        head = indent + record.name.decode() + ": "
        arrays = [v for v in record.values if v.code in ARRAY_FORMATS]
        if modern and arrays:
            if len(record.values) != 1 or record.children:
                raise FbxError("an ASCII array must be its record's only value")
            v = arrays[0]
            items = ",".join(ascii_number(Value(v.code, x)) for x in v.data)
            lines.append(head + "*%d {" % len(v.data))
            lines.append(indent + "\ta: " + items)
            lines.append(indent + "} ")
            return
        parts = []
        for v in record.values:
            if v.code in ARRAY_FORMATS:
                parts.extend(ascii_number(Value(v.code, x)) for x in v.data)
            else:
                parts.append(ascii_scalar(v))
        # Long FBX 6 lists go on over several lines, each ending in a comma.
        rows = [", ".join(parts[i:i + 16]) for i in range(0, len(parts), 16)] or [""]
        text = head + (",\n" + indent + "\t").join(rows)
        if record.block:
            lines.append(text + " {")
            for child in record.children:
                put(child, depth + 1)
            lines.append(indent + "}")
        else:
            lines.append(text)

    for record in doc.records:
        put(record, 0)
    return ("\n".join(lines) + "\n").encode("utf-8")


# ----------------------------------------------------------------- file level

def read_bytes(data):
    if data.startswith(BINARY_MAGIC[:20]):
        return BinaryReader(data).read()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        text = data.decode("latin-1")
    return AsciiReader(text).read()


def read_file(path):
    with open(path, "rb") as f:
        return read_bytes(f.read())


def write_doc(doc, binary, compress_min=None, level=-1):
    return write_binary(doc, compress_min, level) if binary else write_ascii(doc)


# ----------------------------------------------------------------- canonical form

PLAIN_TEXT = re.compile(rb'^[\x20-\x21\x23-\x5b\x5d-\x7e]*$')


def quote(data):
    if PLAIN_TEXT.match(data):
        return '"' + data.decode("ascii") + '"'
    out = []
    for b in data:
        if b == 0x5C:
            out.append("\\\\")
        elif b == 0x22:
            out.append('\\"')
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            out.append("\\x%02x" % b)
    return '"' + "".join(out) + '"'


def unquote(text):
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        raise FbxError("bad quoted text %r" % text)
    body, out, i = text[1:-1], bytearray(), 0
    if "\\" not in body:
        return body.encode("latin-1")
    while i < len(body):
        c = body[i]
        if c == "\\":
            if body[i + 1] == "x":
                out.append(int(body[i + 2:i + 4], 16))
                i += 4
                continue
            out.append(ord(body[i + 1]))
            i += 2
            continue
        out.append(ord(c))
        i += 1
    return bytes(out)


def dump_value(value, binary):
    code = value.code
    if code == "S":
        return "S " + quote(object_name_from_binary(value.data) if binary else value.data)
    if code == "R":
        return "R %d %s" % (len(value.data), base64.b64encode(value.data).decode())
    if code == "W":
        return "W " + value.data.decode()
    if code in ARRAY_FORMATS:
        return "%s %d [%s]" % (code, len(value.data),
                               ",".join(format_number(Value(code, x)) for x in value.data))
    return code + " " + format_number(value)


def dump(doc):
    lines = ["#fbx %d %s" % (doc.version, "binary" if doc.binary else "ascii")]

    def put(record, depth):
        indent = "  " * depth
        lines.append(indent + record.name.decode("latin-1") + ":")
        for value in record.values:
            lines.append(indent + "  " + dump_value(value, doc.binary))
        if record.block:
            lines.append(indent + "  {")
            for child in record.children:
                put(child, depth + 2)
            lines.append(indent + "  }")

    for record in doc.records:
        put(record, 0)
    return "\n".join(lines) + "\n"


def parse_number(code, text):
    if code in ("F", "f"):  # the 32-bit float the nine digits name
        return struct.unpack("<f", struct.pack("<f", float(text)))[0]
    if code in ("D", "d"):
        return float(text)
    return int(text)


def parse_value(line, binary):
    code, _, rest = line.partition(" ")
    if code == "S":
        data = unquote(rest)
        return Value("S", object_name_to_binary(data) if binary else data)
    if code == "R":
        n, _, text = rest.partition(" ")
        data = base64.b64decode(text)
        if len(data) != int(n):
            raise FbxError("raw value of %s bytes holds %d" % (n, len(data)))
        return Value("R", data)
    if code == "W":
        if not binary:
            return Value("W", rest.encode())
        # A bare letter of an ASCII file is a one-byte value in a binary one (T true, F false).
        if len(rest) == 1:
            return Value("C", {"T": 1, "Y": 1, "F": 0, "N": 0}.get(rest, ord(rest)))
        return Value("S", rest.encode())
    if code in ARRAY_FORMATS:
        n, _, items = rest.partition(" ")
        items = items.strip()[1:-1]
        data = [parse_number(code, x) for x in items.split(",")] if items else []
        if len(data) != int(n):
            raise FbxError("array of %s values holds %d" % (n, len(data)))
        return Value(code, data)
    if code in SCALAR_FORMATS:
        return Value(code, parse_number(code, rest))
    raise FbxError("unknown value line %r" % line)


def parse_tree(text, binary=None):
    """The canonical text form back to a document (object names in binary form
    when the document is to be written as a binary file)."""
    lines = [l.strip() for l in text.splitlines() if l.strip()]
    if not lines or not lines[0].startswith("#fbx "):
        raise FbxError("not a record tree")
    head = lines[0].split()
    version = int(head[1])
    if binary is None:
        binary = head[2] == "binary"
    top = []
    stack = [top]          # the record lists being filled
    owners = []            # records whose block is open
    current = None
    for line in lines[1:]:
        if line == "{":
            if current is None:
                raise FbxError("block without record")
            current.block = True
            owners.append(current)
            stack.append(current.children)
            current = None
        elif line == "}":
            if not owners:
                raise FbxError("unmatched }")
            current = owners.pop()
            stack.pop()
        elif line.endswith(":") and (len(line) < 2 or line[1] != " "):
            current = Record(line[:-1].encode("latin-1"))
            stack[-1].append(current)
        else:
            if current is None:
                raise FbxError("value without record: %r" % line)
            current.values.append(parse_value(line, binary))
    if owners:
        raise FbxError("block not closed")
    return Document(version, binary, top)


# ----------------------------------------------------------------- commands

def options(args):
    opts = {"binary": None, "version": None, "compress": None, "level": -1}
    rest = []
    i = 0
    while i < len(args):
        a = args[i]
        if a == "--binary":
            opts["binary"] = True
        elif a == "--ascii":
            opts["binary"] = False
        elif a in ("--version", "--compress", "--level"):
            opts[a[2:]] = int(args[i + 1])
            i += 1
        else:
            rest.append(a)
        i += 1
    return opts, rest


def retarget(doc, opts):
    """The document as text and back, in the form and version asked."""
    binary = doc.binary if opts["binary"] is None else opts["binary"]
    tree = parse_tree(dump(doc), binary)
    if opts["version"] is not None:
        set_version(tree, opts["version"])
    return tree


def set_version(doc, version):
    doc.version = version
    header = find_record(doc.records, b"FBXHeaderExtension", b"FBXVersion")
    if header and header.values and header.values[0].code in ("I", "L"):
        header.values[0].data = version


VARIANT_VERSIONS = (5800, 6100, 7100, 7200, 7300, 7400, 7500)


def variants(source, folder):
    """The source file written in every version and both forms (binary arrays
    compressed from 64 bytes), each beside the Python reader's dump of it."""
    doc = read_file(source)
    text = dump(doc)
    trees = {binary: parse_tree(text, binary) for binary in (True, False)}
    names = []
    for version in VARIANT_VERSIONS:
        for binary in (True, False):
            tree = trees[binary]  # writing leaves the tree as it is: one per form, its version set each time
            set_version(tree, version)
            name = "v%d_%s" % (version, "binary" if binary else "ascii")
            path = os.path.join(folder, name + ".fbx")
            with open(path, "wb") as f:
                f.write(write_doc(tree, binary, 64 if binary else None))
            with open(os.path.join(folder, name + ".txt"), "w") as f:
                f.write(dump(read_file(path)))
            names.append(name)
    return names


def tree_files(tree_path, folder):
    text = open(tree_path).read()
    base = os.path.join(folder, os.path.basename(tree_path)[:-5])
    made = []
    for suffix, version, binary, compress in (("7400_binary", 7400, True, 64), ("7500_binary", 7500, True, 64),
                                              ("7400_raw", 7400, True, None), ("7400_ascii", 7400, False, None)):
        tree = parse_tree(text, binary)
        set_version(tree, version)
        path = "%s_%s.fbx" % (base, suffix)
        with open(path, "wb") as f:
            f.write(write_doc(tree, binary, compress))
        made.append(path)
    return made


def dumps(folder, paths):
    """Each file's dump into folder/<file name>.txt ("error: ..." when it does not read)."""
    for path in paths:
        try:
            text = dump(read_file(path))
        except (FbxError, struct.error, ValueError, IndexError) as e:
            text = "error: %s\n" % e
        with open(os.path.join(folder, os.path.basename(path) + ".txt"), "w") as f:
            f.write(text)


def check(path, cycles=True):
    data = open(path, "rb").read()
    doc = read_bytes(data)
    if doc.binary and write_binary(doc) != data:
        raise FbxError("%s: rewrite differs" % path)
    if not cycles:
        return "ok " + path
    text = dump(doc)

    def cycle(text, binary):
        tree = parse_tree(text, binary)
        return dump(read_bytes(write_doc(tree, binary, 64 if binary else None))).split("\n", 1)[1]

    # The file's own form keeps every value and code; the other form may change
    # codes once (ASCII numbers carry no width) and is stable from then on.
    if cycle(text, doc.binary) != text.split("\n", 1)[1]:
        raise FbxError("%s: tree changes when written again" % path)
    other = cycle(text, not doc.binary)
    if cycle("#fbx %d x\n" % doc.version + other, not doc.binary) != other:
        raise FbxError("%s: tree is not stable through the other form" % path)
    return "ok " + path


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    command, (opts, args) = argv[1], options(argv[2:])
    try:
        if command == "dump":
            sys.stdout.write(dump(read_file(args[0])))
        elif command == "rewrite":
            doc = read_file(args[0])
            open(args[1], "wb").write(write_doc(doc, doc.binary))
        elif command == "write":
            tree = parse_tree(open(args[0]).read(), opts["binary"])
            if opts["version"] is not None:
                set_version(tree, opts["version"])
            open(args[1], "wb").write(write_doc(tree, tree.binary, opts["compress"], opts["level"]))
        elif command == "convert":
            tree = retarget(read_file(args[0]), opts)
            open(args[1], "wb").write(write_doc(tree, tree.binary, opts["compress"], opts["level"]))
        elif command == "variants":
            print("\n".join(variants(args[0], args[1])))
        elif command == "dumps":
            dumps(args[0], args[1:])
        elif command == "prepare":
            variants(args[1], args[0])
            files = [a for a in args[2:] if not a.endswith(".tree")]
            for tree in (a for a in args[2:] if a.endswith(".tree")):
                files.extend(tree_files(tree, args[0]))
            dumps(args[0], files)
            with open(os.path.join(args[0], "check.txt"), "w") as f:
                for path in files:
                    try:
                        # Full checks for the files given, the rewrite alone for the ones made here.
                        f.write(check(path, path in args[2:]) + "\n")
                    except (FbxError, struct.error, ValueError, IndexError, OverflowError) as e:
                        f.write("error: %s\n" % e)
        elif command == "check":
            for path in args:
                print(check(path))
        else:
            sys.stderr.write("unknown command %s\n" % command)
            return 2
    except (FbxError, OSError, struct.error, ValueError, IndexError, OverflowError) as e:
        sys.stderr.write("error: %s\n" % e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
