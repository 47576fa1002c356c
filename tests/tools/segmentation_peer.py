"""Segments of a foreground mask by OpenCV, with the engine's rules.

Reads <folder>/mask.u8 (width x height bytes, foreground 255), keeps only
the pixels inside the window 10 <= x <= width - 12, 10 <= y <= height - 12,
labels 8-connected components with cv2.connectedComponentsWithStats and
drops those whose box spans 8 pixels or fewer in x or y. Writes
<folder>/labels.i32 (0 for no segment, else the component number) and
<folder>/boxes.txt (one "minX minY maxX maxY" line per kept component,
in the order of the component numbers).
"""
import sys

import cv2
import numpy as np

folder, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
mask = np.fromfile(folder + "/mask.u8", dtype=np.uint8).reshape(height, width)
window = np.zeros_like(mask)
window[10:height - 11, 10:width - 11] = 1
mask = np.where((mask >= 128) & (window == 1), 1, 0).astype(np.uint8)
count, labels, stats, _ = cv2.connectedComponentsWithStats(mask, connectivity=8)
kept = np.zeros(count, dtype=np.int32)
boxes = []
for k in range(1, count):
    x, y, w, h = stats[k, :4]
    if w - 1 > 8 and h - 1 > 8:
        boxes.append((x, y, x + w - 1, y + h - 1))
        kept[k] = len(boxes)
kept[labels].astype(np.int32).tofile(folder + "/labels.i32")
with open(folder + "/boxes.txt", "w") as out:
    for box in boxes:
        out.write("%d %d %d %d\n" % box)
