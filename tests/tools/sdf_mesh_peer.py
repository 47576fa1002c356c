#!/usr/bin/python3
"""Signed distances of a closed OBJ mesh at the voxel points of a volume,
by VTK's vtkImplicitPolyDataDistance (negative inside).

usage: sdf_mesh_peer.py mesh.obj W H D m00 m01 ... m33 out.f32
The sixteen numbers are the volume-to-world matrix, row-major with row
vectors (translation in the last row); voxel (x, y, z) stands for the
volume point (2x/W - 1, 2y/H - 1, 2z/D - 1). Writes W*H*D float32 world
distances, x fastest, then y, then z."""
import struct
import sys

import vtk


def main():
    obj, w, h, d = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    m = [float(v) for v in sys.argv[5:21]]
    out = sys.argv[21]
    reader = vtk.vtkOBJReader()
    reader.SetFileName(obj)
    reader.Update()
    distance = vtk.vtkImplicitPolyDataDistance()
    distance.SetInput(reader.GetOutput())
    values = []
    for z in range(d):
        for y in range(h):
            for x in range(w):
                p = (2.0 * x / w - 1.0, 2.0 * y / h - 1.0, 2.0 * z / d - 1.0)
                world = [p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j] for j in range(3)]
                values.append(distance.EvaluateFunction(world))
    with open(out, "wb") as f:
        f.write(struct.pack("<%df" % len(values), *values))


if __name__ == "__main__":
    main()
