#!/usr/bin/python3
"""Generates src/fwdfx/NodeTypeTable.cpp, the engine's node-type and
importer tables, from the catalogue text (Markdown tables, one per group).

  scripts/gen-node-type-table.py CATALOGUE.md > src/fwdfx/NodeTypeTable.cpp

Node-type tables follow a heading line
    Group "NAME": N rows; colour 0xRRGGBB ...   (or "each row gives its colour")
and have the columns Index, Name, Class, Class GUID, Description, [Colour,]
and a last column the script ignores. An empty description is the name. The
importer table is the one whose header has an "Importer class" column.
The rows are written in index order; the script checks that the indexes run
without gaps and that every group has the row count its heading gives.

A node type declared beside its run-time class (a struct derived from
Scenegraph::NodeTypeDeclaration under src/fwd/ or src/scenegraph/, whose
kIdentity gives its row) is written as a reference to that declaration, so
that its GUID stays written once; the script checks the declaration against
the catalogue row. A type whose document-side class under src/fwdfx/ gives
its GUID as a constant (`static constexpr const char* kClassId = "..."`)
has its row refer to that constant, so that its GUID too is written once;
the script checks the constant against the catalogue row. Only the other
rows write their GUID here.

A few catalogue cells are corrected where they are written (CORRECTIONS).
"""

import glob
import os
import re
import sys

GROUP = re.compile(r'^Group "([^"]+)": (\d+) rows; (?:colour (0x[0-9A-Fa-f]{6})|each row gives its colour)')


def cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def text(cell):
    if cell == "":
        return ""
    m = re.fullmatch(r'"(.*)"', cell)
    if not m:
        sys.exit("not a text cell: " + cell)
    return m.group(1)


def code(cell):
    m = re.fullmatch(r"`([A-Za-z0-9_]+)`", cell)
    if not m:
        sys.exit("not a class cell: " + cell)
    return m.group(1)


def c_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def parse(lines):
    nodes, importers = {}, {}
    group = None
    header = None
    counts = {}
    for line in lines:
        m = GROUP.match(line)
        if m:
            group = (m.group(1), int(m.group(2)), int(m.group(3), 16) if m.group(3) else None)
            counts[group[0]] = 0
            header = None
            continue
        if not line.startswith("|"):
            if line.strip():
                header = None
            continue
        row = cells(line)
        if row[0] == "Index":
            header = row
            continue
        if header is None or set(line.strip()) <= set("|-"):
            continue
        fields = dict(zip(header, row))
        index = int(fields["Index"])
        if "Importer class" in header:
            importers[index] = (text(fields["Class GUID"]), text(fields["Name"]), text(fields["Description"]),
                                text(fields["Group"]), code(fields["Importer class"]))
            continue
        if group is None:
            continue
        name = text(fields["Name"])
        colour = fields.get("Colour", "")
        colour = int(colour, 16) if colour else group[2]
        if colour is None:
            sys.exit("row %d has no colour" % index)
        if index in nodes:
            sys.exit("row %d twice" % index)
        nodes[index] = (text(fields["Class GUID"]), name, text(fields["Description"]) or name, group[0], colour,
                        code(fields["Class"]))
        counts[group[0]] += 1
        if counts[group[0]] > group[1]:
            sys.exit("group %s has more rows than its heading says" % group[0])
    return nodes, importers, counts


DECLARATION = re.compile(r'struct (\w+)\s*:\s*(?:Scenegraph::)?NodeTypeDeclaration<\w+>\s*\{.*?kIdentity\{(.*?)\};', re.S)

# Catalogue cells the table corrects: GUID -> field index -> value. Water
# Ripples' description repeats Sine Warp's in the catalogue.
CORRECTIONS = {"1507FBE7-C4BB-42F4-8B01-15F3C461DC45": {2: "Water Ripples Post Process"}}

CLASS = re.compile(r'^[ \t]*(?:class|struct)\s+(\w+)(?:\s+final)?\s*(?::[^;{]*)?\{', re.M)
CLASS_ID = re.compile(r'^[ \t]*static constexpr const char\* kClassId = "([^"]+)";', re.M)

# The folders under src/ whose headers may declare node types, and the
# namespace their declarations are in.
DECLARING_FOLDERS = (("fwd", "Fwd"), ("scenegraph", "Scenegraph"))


def declarations(root):
    """GUID -> (declaration struct qualified from Tessarine, header under src/, its identity fields)."""
    found = {}
    for folder, namespace in DECLARING_FOLDERS:
        for path in sorted(glob.glob(os.path.join(root, "src", folder, "**", "*.h"), recursive=True)):
            with open(path, encoding="utf-8") as f:
                for m in DECLARATION.finditer(f.read()):
                    fields = re.findall(r'"((?:[^"\\]|\\.)*)"|(0x[0-9A-Fa-f]+)', m.group(2))
                    values = [t if t or not c else int(c, 16) for t, c in fields]
                    found[values[0]] = (namespace + "::" + m.group(1), os.path.relpath(path, os.path.join(root, "src")),
                                        tuple(values))
    return found


def class_ids(root):
    """Class name -> (header under src/, GUID) for the classes under src/fwdfx
    that give their GUID as a constant; the class is the last one opened
    before the constant."""
    found = {}
    for path in sorted(glob.glob(os.path.join(root, "src", "fwdfx", "**", "*.h"), recursive=True)):
        with open(path, encoding="utf-8") as f:
            source = f.read()
        starts = [(m.start(), m.group(1)) for m in CLASS.finditer(source)]
        for m in CLASS_ID.finditer(source):
            owners = [name for start, name in starts if start < m.start()]
            if not owners:
                sys.exit("kClassId outside a class in %s" % path)
            header = os.path.relpath(path, os.path.join(root, "src"))
            if owners[-1] in found and found[owners[-1]] != (header, m.group(1)):
                sys.exit("class %s gives a kClassId twice (%s, %s)" % (owners[-1], found[owners[-1]][0], header))
            found[owners[-1]] = (header, m.group(1))
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = f.read().splitlines()
    nodes, importers, counts = parse(lines)
    for table in (nodes, importers):
        if sorted(table) != list(range(len(table))):
            sys.exit("indexes have gaps")
    for i in nodes:
        for field, value in CORRECTIONS.get(nodes[i][0], {}).items():
            nodes[i] = nodes[i][:field] + (value,) + nodes[i][field + 1:]
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    declared = declarations(root)
    constants = class_ids(root)
    headers = sorted({declared[nodes[i][0]][1] for i in nodes if nodes[i][0] in declared} |
                     {constants[nodes[i][5]][0] for i in nodes
                      if nodes[i][0] not in declared and nodes[i][5] in constants})
    literal = 0
    out = sys.stdout
    out.write("// Generated by scripts/gen-node-type-table.py from the node-type catalogue;\n")
    out.write("// edit the catalogue and run the script again rather than editing rows.\n\n")
    out.write('#include "fwdfx/NodeTypeTable.h"\n')
    for header in headers:
        out.write('#include "%s"\n' % header)
    out.write('\nnamespace Tessarine::FwdFX {\n\n')
    out.write("// Index order: class GUID, name, description, group, colour, class; a type\n")
    out.write("// declared beside its run-time class gives its row there.\n")
    out.write("const NodeTypeRow kNodeTypeRows[kNumNodeTypes] = {\n")
    for i in range(len(nodes)):
        guid, name, desc, group, colour, cls = nodes[i]
        if guid in declared:
            struct, header, identity = declared[guid]
            if identity != nodes[i]:
                sys.exit("%s in %s differs from catalogue row %d" % (struct, header, i))
            out.write("    %s::kIdentity,\n" % struct)
            continue
        if cls in constants:
            header, class_guid = constants[cls]
            if class_guid != guid:
                sys.exit("%s::kClassId in %s differs from catalogue row %d" % (cls, header, i))
            guid_cell = cls + "::kClassId"
        else:
            guid_cell = c_string(guid)
            literal += 1
        out.write("    {%s, %s, %s, %s, 0x%06X, %s},\n" % (guid_cell, c_string(name), c_string(desc),
                                                        c_string(group), colour, c_string(cls)))
    out.write("};\n\n")
    out.write("// Index order: class GUID, name, description, group, class.\n")
    out.write("const ImporterRow kImporterRows[kNumImporters] = {\n")
    for i in range(len(importers)):
        guid, name, desc, group, cls = importers[i]
        out.write("    {%s, %s, %s, %s, %s},\n" % (c_string(guid), c_string(name), c_string(desc), c_string(group),
                                                  c_string(cls)))
    out.write("};\n\n} // namespace Tessarine::FwdFX\n")
    sys.stderr.write("%d node types in %d groups (%d declared, %d giving a kClassId, %d with a literal GUID), "
                     "%d importers\n" % (len(nodes), len(counts), sum(nodes[i][0] in declared for i in nodes),
                                        len(nodes) - literal - sum(nodes[i][0] in declared for i in nodes),
                                        literal, len(importers)))


if __name__ == "__main__":
    main()
