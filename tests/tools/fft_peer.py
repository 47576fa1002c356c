#!/usr/bin/python3
"""numpy as the reference of the GPU FFT and the FFT blur tests.

fft_peer.py fft2 IN OUT W H      IN: float32 real planes then imaginary
                                 planes of H x W x 3; OUT the same layout,
                                 numpy.fft.fft2 per channel
fft_peer.py ifft2 IN OUT W H     the same with numpy.fft.ifft2
fft_peer.py both IN OUT W H      fft2's result, then ifft2's, in one file
fft_peer.py boxconv IN OUT W H FW FH KW KH
                                 IN: H x W x 3 float32; the image padded
                                 with zeros to FH x FW, circularly convolved
                                 with a KW x KH box centred on (0, 0)
                                 (offsets -KW//2 .. KW-1-KW//2), divided by
                                 KW x KH; OUT the H x W x 3 corner
fft_peer.py batch LIST           every line of LIST one of the above (numpy
                                 is imported once)
"""
import sys

import numpy as np


def main():
    if sys.argv[1] == "batch":
        with open(sys.argv[2]) as jobs:
            for line in jobs:
                if line.strip():
                    run(line.split())
    else:
        run(sys.argv[1:])


def run(args):
    mode, src, dst = args[0:3]
    w, h = int(args[3]), int(args[4])
    data = np.fromfile(src, dtype=np.float32).astype(np.float64)
    if mode in ("fft2", "ifft2", "both"):
        planes = data.reshape(2, h, w, 3)
        z = planes[0] + 1j * planes[1]
        results = []
        if mode in ("fft2", "both"):
            results.append(np.fft.fft2(z, axes=(0, 1)))
        if mode in ("ifft2", "both"):
            results.append(np.fft.ifft2(z, axes=(0, 1)))
        np.concatenate([np.stack([r.real, r.imag]).ravel() for r in results]).astype(np.float32).tofile(dst)
    elif mode == "boxconv":
        fw, fh, kw, kh = (int(v) for v in args[5:9])
        image = data.reshape(h, w, 3)
        padded = np.zeros((fh, fw, 3))
        padded[:h, :w] = image
        out = np.zeros_like(padded)
        # out(p) = sum over kernel texels q of image(p - q), q in the centred box.
        for dy in range(-(kh // 2), kh - kh // 2):
            for dx in range(-(kw // 2), kw - kw // 2):
                out += np.roll(padded, shift=(dy, dx), axis=(0, 1))
        (out[:h, :w] / (kw * kh)).astype(np.float32).tofile(dst)
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
