#!/usr/bin/python3
# OpenCV's morphology and median filter over the raw RGBA8 image the test
# wrote (argv: folder, width, height); each result is written beside it.
import sys

import cv2
import numpy as np

folder, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
image = np.fromfile(folder + "/input.rgba", dtype=np.uint8).reshape(height, width, 4)
grey = np.fromfile(folder + "/grey.rgba", dtype=np.uint8).reshape(height, width, 4)[:, :, 0].copy()

rect = cv2.getStructuringElement(cv2.MORPH_RECT, (3, 3))
cross = cv2.getStructuringElement(cv2.MORPH_CROSS, (3, 3))
zero = dict(borderType=cv2.BORDER_CONSTANT, borderValue=(0, 0, 0, 0))
outputs = {
    "erode-rect": cv2.erode(image, rect, **zero),
    "erode-cross": cv2.erode(image, cross, **zero),
    "dilate-rect": cv2.dilate(image, rect, **zero),
    "dilate-cross": cv2.dilate(image, cross, **zero),
    "median": cv2.medianBlur(grey, 3),
}
for name, result in outputs.items():
    np.ascontiguousarray(result).tofile(folder + "/" + name + ".out")
