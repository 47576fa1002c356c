#!/usr/bin/python3
# OpenCV's remap of the float RGBA image the test wrote (argv: folder,
# width, height, border "replicate" or "wrap"): warp-source.f32 read through
# the pixel maps warp-map-x.f32 and warp-map-y.f32 with linear
# interpolation, written to warp-result.f32.
import sys

import cv2
import numpy as np

folder, width, height, border = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
source = np.fromfile(folder + "/warp-source.f32", dtype=np.float32).reshape(height, width, 4)
map_x = np.fromfile(folder + "/warp-map-x.f32", dtype=np.float32).reshape(height, width)
map_y = np.fromfile(folder + "/warp-map-y.f32", dtype=np.float32).reshape(height, width)
mode = cv2.BORDER_WRAP if border == "wrap" else cv2.BORDER_REPLICATE
result = cv2.remap(source, map_x, map_y, interpolation=cv2.INTER_LINEAR, borderMode=mode)
np.ascontiguousarray(result, dtype=np.float32).tofile(folder + "/warp-result.f32")
