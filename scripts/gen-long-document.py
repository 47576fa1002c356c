#!/usr/bin/env python3
"""Writes a long document for the player: one layer whose root node links a
chain of Null nodes (each the only child of the one before) and whose
background colour is keyed by one long track.

    scripts/gen-long-document.py OUT [--nulls 50000] [--keys 200000]
                                     [--order children-first|parents-first]

The chain is written deepest node first by default ("children-first"), as
an editor that saves a node's children before the node does. The track's
keys lie one hundredth of a second apart in time order: red before 0.5 s,
blue from there on, and green at the last key. Loading times of both grow
with the counts; the player's tests generate a small one at run time.
"""

import argparse
import sys

ROOT_CLASS = "D8716FA9-188C-4B31-BF77-BD48D6BF39B0"
NULL_CLASS = "7EA4164D-A7A7-4724-9179-75CDB318A845"
LAYER_GUID = "6d000000-0000-4000-8000-000000000000"
ROOT_GUID = "6d000000-0000-4000-8000-000000000001"


def null_guid(index):
    return "6e%06x-0000-4000-8000-%012x" % (index >> 24, index & 0xFFFFFFFFFFFF)


def key_colour(index, count):
    if index == count - 1 and count > 1:
        return "0,1,0,1"
    return "1,0,0,1" if index < 50 else "0,0,1,1"


def write_null(out, index, nulls):
    out.write('<Effect classId="%s" name="Null %d" guid="%s" rect="0 0 130 22">\n' % (NULL_CLASS, index,
                                                                                         null_guid(index)))
    out.write('<Time>\n<Segment start="0" end="1000"/>\n</Time>\n')
    if index + 1 < nulls:
        out.write('<ChildLink guid="%s"/>\n' % null_guid(index + 1))
    out.write("</Effect>\n")


def write_document(out, nulls, keys, children_first):
    out.write('<Tessarine version="1" isCompiledProject="1" >\n<Settings>\n<EndBehavior value="0"/>\n</Settings>\n')
    out.write('<Scene name="Long" progress="0" id="1">\n')
    out.write('<Layer name="Long" expanded="1" visible="1" solo="0" guid="%s" colour="255">\n' % LAYER_GUID)
    out.write('<Time>\n<Segment start="0" end="1000" localOffset="0" anchors="0"/>\n</Time>\n')
    order = range(nulls - 1, -1, -1) if children_first else range(nulls)
    if children_first:
        for index in order:
            write_null(out, index, nulls)
    out.write('<Effect classId="%s" name="Root Node" guid="%s" rect="0 0 130 22">\n' % (ROOT_CLASS, ROOT_GUID))
    out.write('<Time>\n<Segment start="0" end="1000"/>\n</Time>\n<PropertyManager>\n<GRP name="Attributes">\n')
    out.write('<PRP name="Background Colour" propertyType="1" numChannels="4" value="1,0,1,1">\n')
    if keys > 0:
        out.write('<Keyframe pre="1" post="1">\n')
        for index in range(keys):
            out.write('<Key time="%d" value="%s" interp="4"/>\n' % (index, key_colour(index, keys)))
        out.write("</Keyframe>\n")
    out.write('</PRP>\n<PRP name="Clear Screen Enabled" propertyType="1" numChannels="1" value="1"/>\n')
    out.write("</GRP>\n</PropertyManager>\n")
    if nulls > 0:
        out.write('<ChildLink guid="%s"/>\n' % null_guid(0))
    out.write("</Effect>\n")
    if not children_first:
        for index in order:
            write_null(out, index, nulls)
    out.write("</Layer>\n</Scene>\n</Tessarine>\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out", help="the document's path ('-' for standard output)")
    parser.add_argument("--nulls", type=int, default=50000, help="Null nodes in the chain")
    parser.add_argument("--keys", type=int, default=200000, help="keys of the background colour's track")
    parser.add_argument("--order", choices=["children-first", "parents-first"], default="children-first")
    args = parser.parse_args()
    if args.nulls < 0 or args.keys < 0:
        parser.error("counts are never negative")
    children_first = args.order == "children-first"
    if args.out == "-":
        write_document(sys.stdout, args.nulls, args.keys, children_first)
    else:
        with open(args.out, "w") as out:
            write_document(out, args.nulls, args.keys, children_first)
    return 0


if __name__ == "__main__":
    sys.exit(main())
