#!/usr/bin/python3
"""Marching cubes of a distance volume by scikit-image at level 0.

usage: marching_cubes_peer.py volume.f32 W H D out.txt
The volume holds W*H*D float32 samples, x fastest, then y, then z. Writes
the vertex count, the triangle count and the surface area on the first
line, then one vertex a line as x y z in grid units."""
import sys

import numpy
from skimage import measure


def main():
    path, w, h, d, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
    volume = numpy.fromfile(path, dtype="<f4").reshape((d, h, w))
    verts, faces, _normals, _values = measure.marching_cubes(volume, 0.0)
    area = measure.mesh_surface_area(verts, faces)
    with open(out, "w") as f:
        f.write("%d %d %.9g\n" % (len(verts), len(faces), area))
        for z, y, x in verts:
            f.write("%.9g %.9g %.9g\n" % (x, y, z))


if __name__ == "__main__":
    main()
