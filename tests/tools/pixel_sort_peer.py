#!/usr/bin/python3
"""Pixel sorting of short bright runs, by numpy.

Reads "width height threshold" and then width x height RGBA floats (rows
from the top) on standard input; writes the sorted image the same way.
Along each row every run of pixels whose mean of red, green and blue
reaches the threshold is ordered by the sum of its four channels (a
stable sort), leaving the run's last pixel where it is. Runs here are
shorter than 32 pixels.
"""
import sys

import numpy as np


def main():
    values = sys.stdin.read().split()
    width, height, threshold = int(values[0]), int(values[1]), float(values[2])
    image = np.array(values[3:], dtype=np.float64).reshape(height, width, 4)
    out = image.copy()
    for y in range(height):
        bright = image[y, :, :3].sum(axis=1) * 0.3333 >= threshold
        x = 0
        while x < width:
            if not bright[x]:
                x += 1
                continue
            end = x
            while end < width and bright[end]:
                end += 1
            run = image[y, x:end - 1]
            order = np.argsort(run.sum(axis=1), kind="stable")
            out[y, x:end - 1] = run[order]
            x = end + 1
    print(width, height)
    print(" ".join("%.9g" % v for v in out.reshape(-1)))


if __name__ == "__main__":
    main()
