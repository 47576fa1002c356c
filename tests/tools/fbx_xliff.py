#!/usr/bin/python3
"""XLIFF 1.2 files written by Python's xml.etree, for the FBX localisation
reader: python3 fbx_xliff.py <folder>

Writes <folder>/py-<code>.xlf for a few languages and prints, per file, the
entries the reader must find, one line each:
    <code> <key> <id> <source> <target>
every field hex-encoded UTF-8 ("-" for the empty text), lines sorted by the
key's bytes within a file."""

import os
import random
import sys
import xml.etree.ElementTree as ET

XLIFF = "urn:oasis:names:tc:xliff:document:1.2"
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"

ALPHABET = "abcXYZ 019 &<>\"' \u00e9\u00fc\u4e2d\u6587 \U0001F600 -_.:\t"


def text(rng, low=1, high=12):
    return "".join(rng.choice(ALPHABET) for _ in range(rng.randint(low, high))).strip() or "x"


def make_file(rng, code, encoding):
    ET.register_namespace("", XLIFF)
    root = ET.Element("{%s}xliff" % XLIFF, {"version": "1.2"})
    expected = {}
    # A file element for another language first: skipped whole.
    other = ET.SubElement(root, "{%s}file" % XLIFF, {"source-language": "en", "target-language": "zz"})
    body = ET.SubElement(other, "{%s}body" % XLIFF)
    unit = ET.SubElement(body, "{%s}trans-unit" % XLIFF, {"id": "ignored"})
    ET.SubElement(unit, "{%s}source" % XLIFF).text = "ignored"
    ET.SubElement(unit, "{%s}target" % XLIFF).text = "ignored"

    mine = ET.SubElement(root, "{%s}file" % XLIFF,
                         {"source-language": "en", "target-language": code, "datatype": "plaintext"})
    body = ET.SubElement(mine, "{%s}body" % XLIFF)
    for n in range(rng.randint(5, 30)):
        with_id = rng.random() < 0.7
        source = text(rng)
        target = text(rng)
        ident = ("id.%d.%s" % (n, text(rng, 0, 4))).strip() if with_id else ""
        attrs = {"id": ident} if with_id else {}
        unit = ET.SubElement(body, "{%s}trans-unit" % XLIFF, attrs)
        src = ET.SubElement(unit, "{%s}source" % XLIFF)
        src.text = source
        if rng.random() < 0.3:
            src.set(XML_LANG, "en")
        tgt = ET.SubElement(unit, "{%s}target" % XLIFF)
        tgt.text = target
        if rng.random() < 0.3:
            tgt.set(XML_LANG, code)
        key = ident if with_id else source
        expected[key] = (ident if with_id else source, source, target)
        if rng.random() < 0.15:
            # A second target in another language: not taken.
            ET.SubElement(unit, "{%s}target" % XLIFF, {XML_LANG: "zz"}).text = "other"
    ET.ElementTree(root).write(os.path.join(sys.argv[1], "py-%s.xlf" % code), encoding=encoding,
                               xml_declaration=True)
    return expected


def hexed(value):
    return value.encode("utf-8").hex() if value else "-"


def main():
    rng = random.Random(107)
    for code, encoding in (("fr", "utf-8"), ("de", "utf-8"), ("ja", "utf-16"), ("pt", "utf-8")):
        expected = make_file(rng, code, encoding)
        for key in sorted(expected, key=lambda k: k.encode("utf-8")):
            ident, source, target = expected[key]
            print(code, hexed(key), hexed(ident), hexed(source), hexed(target))


main()
