# OpenCV's dense Farneback flow between two synthetic 640 x 360 frames (the
# bench's own pattern, the second moved by (3, 2)), timed over the given
# number of runs; prints the seconds per run.
import sys
import time

import cv2
import numpy as np

runs = int(sys.argv[1]) if len(sys.argv) > 1 else 20
width, height = 640, 360
y, x = np.mgrid[0:height, 0:width].astype(np.float64)


def frame(dx, dy):
    u, v = x - dx, y - dy
    g = 0.5 + 0.2 * np.sin(u * 0.11 + v * 0.07) + 0.15 * np.cos(v * 0.13 - u * 0.05) + 0.1 * np.sin((u + 2 * v) * 0.09)
    return np.clip(g * 255.0 + 0.5, 0, 255).astype(np.uint8)


previous, current = frame(0, 0), frame(3, 2)
cv2.calcOpticalFlowFarneback(previous, current, None, 0.5, 3, 15, 3, 5, 1.2, 0)
start = time.perf_counter()
for _ in range(runs):
    cv2.calcOpticalFlowFarneback(previous, current, None, 0.5, 3, 15, 3, 5, 1.2, 0)
print((time.perf_counter() - start) / runs)
