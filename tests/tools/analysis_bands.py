#!/usr/bin/python3
# Band values of the first 512-sample block of a raw little-endian float32
# file, as the engine's sound analysis defines them, computed with numpy:
# the edge taper, a 2,048-point transform scaled by 1/2048, the magnitudes
# of each band's bins summed and scaled by 10. Each argument after the file
# is a band's "first-last" bin range; one value a line is printed.
import sys

import numpy as np

N = 2048
samples = np.fromfile(sys.argv[1], dtype="<f4").astype(np.float64)
k = np.arange(N)
taper = np.clip(np.minimum(k, N - 1 - k) * 0.05, 0.0, 1.0)
block = np.zeros(N)
block[:512] = samples[:512]
magnitudes = np.abs(np.fft.fft(block * taper)) / N
for band in sys.argv[2:]:
    first, last = (int(v) for v in band.split("-"))
    print(repr(10.0 * magnitudes[first:min(last, N // 2 - 1) + 1].sum()))
