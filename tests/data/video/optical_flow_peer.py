# Sparse Lucas-Kanade flow of OpenCV on two RGBA frames, at a grid of
# points: prints "x y u v" per tracked point.
# Usage: optical_flow_peer.py previous.rgba current.rgba width height step border
import sys

import cv2
import numpy as np

previous_path, current_path = sys.argv[1], sys.argv[2]
width, height, step, border = (int(v) for v in sys.argv[3:7])


def grey(path):
    rgba = np.fromfile(path, dtype=np.uint8).reshape(height, width, 4)
    return cv2.cvtColor(rgba, cv2.COLOR_RGBA2GRAY)


previous, current = grey(previous_path), grey(current_path)
points = np.array([[x, y] for y in range(border, height - border, step) for x in range(border, width - border, step)],
                  dtype=np.float32).reshape(-1, 1, 2)
moved, status, _ = cv2.calcOpticalFlowPyrLK(previous, current, points, None, winSize=(9, 9), maxLevel=2,
                                            criteria=(cv2.TERM_CRITERIA_EPS | cv2.TERM_CRITERIA_COUNT, 20, 0.001))
for p, q, ok in zip(points.reshape(-1, 2), moved.reshape(-1, 2), status.reshape(-1)):
    if ok:
        print(int(p[0]), int(p[1]), float(q[0] - p[0]), float(q[1] - p[1]))
