# Writes the ezdxf fixtures of this folder (Debian's python3-ezdxf), each a small AutoCAD R12/R2000 drawing:
#   layers.dxf   layers with colours (one switched off, one named with a blank), 3DFACEs sharing an edge,
#                triangles given by a repeated fourth and a repeated first corner, colours by layer (256) and
#                above 255 (257), a polyface mesh with a coloured face and a LINE
#   blocks.dxf   a block with base point (1, 0, 0) inserted at (5, 0, 0) and with scale (2, 3, 4) and rotation 30;
#                a block that inserts itself; blocks that insert the one before them twice, 24 levels deep
# Usage: python3 make_ezdxf.py <output folder>
import sys

import ezdxf

out = sys.argv[1] if len(sys.argv) > 1 else "."


def layers():
    doc = ezdxf.new("R2000")
    doc.layers.add("Wall", color=1)
    off = doc.layers.add("Hidden", color=3)
    off.off()
    doc.layers.add("Glass", color=5)
    doc.layers.add("Wall A", color=2)
    msp = doc.modelspace()
    # Two quads sharing the edge (1, 0, 0)-(1, 1, 0): with welding, six vertices.
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)], dxfattribs={"layer": "Wall"})
    msp.add_3dface([(1, 0, 0), (2, 0, 0), (2, 1, 0), (1, 1, 0)], dxfattribs={"layer": "Wall", "color": 3})
    # A triangle: the fourth corner repeats the third.
    msp.add_3dface([(0, 0, 1), (1, 0, 1), (0, 1, 1), (0, 1, 1)], dxfattribs={"layer": "Wall", "color": 256})
    # A triangle written with its first corner repeated (as LightWave writes its pole triangles).
    msp.add_3dface([(5, 5, 5), (5, 5, 5), (6, 5, 5), (6, 6, 5)], dxfattribs={"layer": "Wall"})
    msp.add_3dface([(0, 0, 0), (0, 2, 0), (0, 2, 2), (0, 0, 2)], dxfattribs={"layer": "Hidden", "color": 257})
    msp.add_3dface([(3, 0, 0), (4, 0, 0), (4, 0, 1), (3, 0, 1)], dxfattribs={"layer": "Wall A"})
    msp.add_line((0, 0, 0), (9, 9, 9), dxfattribs={"layer": "Glass"})
    mesh = msp.add_polyface(dxfattribs={"layer": "Glass"})
    mesh.append_face([(0, 0, 3), (1, 0, 3), (1, 1, 3), (0, 1, 3)], dxfattribs={"color": 6})
    mesh.append_face([(1, 0, 3), (2, 0, 3), (1, 1, 3)])
    mesh.optimize()
    doc.saveas(f"{out}/layers.dxf")


def blocks():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    bolt = doc.blocks.new("Bolt", base_point=(1, 0, 0))
    bolt.add_3dface([(1, 0, 0), (2, 0, 0), (2, 1, 0), (1, 1, 0)], dxfattribs={"color": 1})
    msp.add_blockref("Bolt", (5, 0, 0))
    msp.add_blockref("Bolt", (0, 2, 0), dxfattribs={"xscale": 2, "yscale": 3, "zscale": 4, "rotation": 30})
    loop = doc.blocks.new("Loop")
    loop.add_3dface([(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 1, 0)])
    loop.add_blockref("Loop", (0, 0, 1))
    msp.add_blockref("Loop", (0, 0, 0))
    previous = None
    for level in range(25):
        block = doc.blocks.new(f"D{level}")
        if previous is None:
            block.add_3dface([(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 1, 0)])
        else:
            block.add_blockref(previous, (0, 0, 0))
            block.add_blockref(previous, (1, 0, 0))
        previous = f"D{level}"
    msp.add_blockref(previous, (0, 0, 0))
    msp.add_3dface([(0, 0, 9), (1, 0, 9), (0, 1, 9), (0, 1, 9)], dxfattribs={"layer": "After"})
    doc.saveas(f"{out}/blocks.dxf")


layers()
blocks()
