# OpenCV's corners of the previous frame followed into the current one by
# pyramidal Lucas-Kanade: prints "x y u v" per tracked corner.
# Usage: feature_tracking_peer.py previous.rgba current.rgba width height
import sys

import cv2
import numpy as np

previous_path, current_path = sys.argv[1], sys.argv[2]
width, height = int(sys.argv[3]), int(sys.argv[4])


def grey(path):
    rgba = np.fromfile(path, dtype=np.uint8).reshape(height, width, 4)
    return cv2.cvtColor(rgba, cv2.COLOR_RGBA2GRAY)


previous, current = grey(previous_path), grey(current_path)
corners = cv2.goodFeaturesToTrack(previous, 50, 0.05, 5)
if corners is not None:
    moved, status, _ = cv2.calcOpticalFlowPyrLK(previous, current, corners, None, winSize=(15, 15), maxLevel=2,
                                                criteria=(cv2.TERM_CRITERIA_EPS | cv2.TERM_CRITERIA_COUNT, 30, 0.01))
    for p, q, ok in zip(corners.reshape(-1, 2), moved.reshape(-1, 2), status.reshape(-1)):
        if ok:
            print(float(p[0]), float(p[1]), float(q[0] - p[0]), float(q[1] - p[1]))
