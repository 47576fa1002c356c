#!/usr/bin/env python3
"""Resamples an equirectangular picture onto the six faces of a cube.

envmap_cube_peer.py SOURCE WIDTH HEIGHT SIZE OUT

SOURCE holds HEIGHT x WIDTH x 4 float32 texels (row 0 at the top); OUT gets
6 x SIZE x SIZE x 3 float32 (faces +x, -x, +y, -y, +z, -z; v down each
face). A texel centre's direction d gives the picture point
u = atan2(-d.z, d.x) / 2pi + 0.5, v = 0.5 - asin(d.y) / pi, read bilinearly
(u wraps, v clamps) as a GPU samples it."""
import sys

import numpy as np


def face_directions(face, size):
    c = (np.arange(size) + 0.5) / size * 2.0 - 1.0
    u, v = np.meshgrid(c, c)
    one = np.ones_like(u)
    d = {
        0: (one, -v, -u),
        1: (-one, -v, u),
        2: (u, one, v),
        3: (u, -one, -v),
        4: (u, -v, one),
        5: (-u, -v, -one),
    }[face]
    d = np.stack(d, axis=-1)
    return d / np.linalg.norm(d, axis=-1, keepdims=True)


def bilinear(image, u, v):
    h, w, _ = image.shape
    x = u * w - 0.5
    y = v * h - 0.5
    x0 = np.floor(x).astype(np.int64)
    y0 = np.floor(y).astype(np.int64)
    fx = (x - x0)[..., None]
    fy = (y - y0)[..., None]
    xs = [np.mod(x0, w), np.mod(x0 + 1, w)]
    ys = [np.clip(y0, 0, h - 1), np.clip(y0 + 1, 0, h - 1)]
    top = image[ys[0], xs[0]] * (1 - fx) + image[ys[0], xs[1]] * fx
    bottom = image[ys[1], xs[0]] * (1 - fx) + image[ys[1], xs[1]] * fx
    return top * (1 - fy) + bottom * fy


def main():
    source, width, height, size, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
    image = np.fromfile(source, dtype=np.float32).reshape(height, width, 4)[..., :3].astype(np.float64)
    faces = []
    for face in range(6):
        d = face_directions(face, size)
        u = np.arctan2(-d[..., 2], d[..., 0]) / (2 * np.pi) + 0.5
        v = 0.5 - np.arcsin(np.clip(d[..., 1], -1, 1)) / np.pi
        faces.append(bilinear(image, u, v))
    np.stack(faces).astype(np.float32).tofile(out)


if __name__ == "__main__":
    main()
