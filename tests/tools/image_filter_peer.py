#!/usr/bin/python3
# OpenCV's versions of the image post effects over the raw RGBA8 image the
# test wrote (argv: folder, width, height), and the transform over its smooth
# picture. Each result is written beside
# it as raw bytes (float32 for the smoothing and the Sobel edges); the
# transforms come with a mask of the pixels to compare (1), leaving out
# those whose source lies within a pixel of a wrapped or clipped border.
import sys

import cv2
import numpy as np

folder, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
image = np.fromfile(folder + "/input.rgba", dtype=np.uint8).reshape(height, width, 4)
as_float = image.astype(np.float32) / 255.0
smooth = np.fromfile(folder + "/smooth.rgba", dtype=np.uint8).reshape(height, width, 4)


def write(name, array):
    np.ascontiguousarray(array).tofile(folder + "/" + name + ".out")


# Smoothing: the 5-tap binomial along x then y, zero beyond the border.
binomial = np.array([1, 4, 6, 4, 1], dtype=np.float32) / 16.0
write("smooth", cv2.sepFilter2D(as_float, cv2.CV_32F, binomial, binomial, borderType=cv2.BORDER_CONSTANT))

# Morphology: the five neighbourhoods, two passes, zero beyond the border.
elements = {
    "square": np.ones((3, 3), np.uint8),
    "row": np.ones((1, 3), np.uint8),
    "column": np.ones((3, 1), np.uint8),
    "diagonal": np.array([[1, 0, 1], [0, 1, 0], [1, 0, 1]], np.uint8),
    "cross": cv2.getStructuringElement(cv2.MORPH_CROSS, (3, 3)),
}
zero = dict(borderType=cv2.BORDER_CONSTANT, borderValue=(0, 0, 0, 0))
for name, element in elements.items():
    for op, function in (("dilate", cv2.dilate), ("erode", cv2.erode)):
        result = image
        for _ in range(2):
            result = function(result, element, **zero)
        write(op + "-" + name, result)

# Sobel 3 x 3: the largest channel magnitude, replicated border, scaled.
magnitude = np.zeros((height, width), np.float32)
for c in range(3):
    gx = cv2.Sobel(as_float[:, :, c], cv2.CV_32F, 1, 0, ksize=3, borderType=cv2.BORDER_REPLICATE)
    gy = cv2.Sobel(as_float[:, :, c], cv2.CV_32F, 0, 1, ksize=3, borderType=cv2.BORDER_REPLICATE)
    magnitude = np.maximum(magnitude, np.sqrt(gx * gx + gy * gy))
write("sobel", np.clip(magnitude * 0.15, 0.0, 1.0))

# The transform: texture coordinates (row vectors) moved, turned and scaled
# about the centre; the output samples the source through the inverse.
position, rotation, scale = (0.3, -0.2), 0.3, (0.7, 0.6)


def translate(x, y):
    return np.array([[1, 0, 0], [0, 1, 0], [x, y, 1]], np.float64)


turn = np.array([[np.cos(-rotation), np.sin(-rotation), 0], [-np.sin(-rotation), np.cos(-rotation), 0], [0, 0, 1]])
forward = translate(-0.5, -0.5) @ np.diag([scale[0], scale[1], 1.0]) @ turn \
    @ translate(0.5 * position[0], -0.5 * position[1]) @ translate(0.5, 0.5)
to_uv = np.array([[1.0 / width, 0, 0], [0, 1.0 / height, 0], [0.5 / width, 0.5 / height, 1]])
to_pixel = np.array([[width, 0, 0], [0, height, 0], [-0.5, -0.5, 1]], np.float64)
pixel_map = to_uv @ np.linalg.inv(forward) @ to_pixel
affine = pixel_map.T[:2, :]


def interior(p, n):
    return (p > 0.01) & (p < n - 1.01)


def outside(p, n):
    return (p < -1.01) | (p > n + 0.01)


ys, xs = np.mgrid[0:height, 0:width]
points = np.stack([xs, ys, np.ones_like(xs)], axis=-1).astype(np.float64) @ pixel_map
sx, sy = points[..., 0], points[..., 1]
for name, border in (("replicate", cv2.BORDER_REPLICATE), ("wrap", cv2.BORDER_WRAP), ("constant", cv2.BORDER_CONSTANT)):
    write("transform-" + name, cv2.warpAffine(smooth, affine, (width, height), flags=cv2.INTER_LINEAR | cv2.WARP_INVERSE_MAP,
                                              borderMode=border, borderValue=(0, 0, 0, 0)))
    mask = np.ones((height, width), bool)
    if name == "wrap":
        # The wrapped position, as the effect's repeat finds it.
        wx, wy = np.mod(sx + 0.5, width) - 0.5, np.mod(sy + 0.5, height) - 0.5
        mask = interior(wx, width) & interior(wy, height)
    elif name == "constant":
        # Wholly outside on either axis reads transparent black in both.
        mask = (interior(sx, width) & interior(sy, height)) | outside(sx, width) | outside(sy, height)
    write("mask-" + name, mask.astype(np.uint8))
