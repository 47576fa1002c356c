#!/usr/bin/env python3
"""Reference camera arithmetic for the FBX camera tests, written independently with numpy.

Reads cases from the file named on the command line, one per line, and prints one line of numbers per case:
  proj W H FIT FILMW FILMH NEAR FAR TYPE FOCAL ZOOM OX OY
      -> the 16 elements of the projection matrix, row after row
  ray  FILMW FILMH NEAR FAR TYPE FOCAL ZOOM OX OY PX PY PZ LX LY LZ UX UY UZ X Y VW VH
      -> the normalised screen ray (x y z) of a camera at P looking at L with up hint U
  mt   OX OY OZ DX DY DZ AX AY AZ BX BY BZ CX CY CZ CULL
      -> "1 t" on a hit, "0" on a miss (Moller-Trumbore)

Conventions: points are row vectors, p' = p @ M, translation in row 3. A product written A x B applies B first,
that is the numpy product B @ A.
"""

import sys

import numpy as np

INCH_CM = 2.54


def projection(w, h, fit, film_w, film_h, near, far, ptype, focal, zoom, ox, oy):
    p = np.identity(4)
    if w <= 0 or h <= 0 or film_w <= 0 or film_h <= 0 or near <= 0 or far < near:
        return p
    aspect = w / h
    wc = film_w * INCH_CM
    hc = film_h * INCH_CM
    if ptype == 0:
        if focal <= 0:
            return np.identity(4)
        k = (w / wc) * (focal * 0.1)
        side = h if fit else w
        t = np.tan(2.0 * np.arctan(side / (k * 2.0)) * 0.5)
        p[1, 1] = 1.0 / t
        p[0, 0] = (1.0 / t) / aspect
        p[2, 2] = (far + near) / (near - far)
        p[2, 3] = -1.0
        p[3, 2] = 2.0 * far * near / (near - far)
    elif ptype == 1:
        if far == near or zoom == 0:
            return np.identity(4)
        q = 1.0 / (near - far)
        p[0, 0] = 2.0 / (zoom * w)
        p[1, 1] = 2.0 / (zoom * h)
        p[2, 2] = q
        p[3, 2] = near * q
    if ox == 0 and oy == 0:
        return p
    ox *= INCH_CM
    oy *= INCH_CM
    if ptype == 1:
        ox *= zoom
        oy *= zoom
    shift = np.identity(4)
    shift[3, 0] = -(ox / wc * 2.0)
    shift[3, 1] = -(oy / hc * 2.0)
    # shift x p: p first, then the shift.
    return p @ shift


def normalise(v):
    n = np.linalg.norm(v)
    return v / n if n > 0 else v


def look_at(eye, target, up):
    f = normalise(eye - target)
    s = normalise(np.cross(up, f))
    u = np.cross(f, s)
    m = np.identity(4)
    m[0:3, 0] = s
    m[0:3, 1] = u
    m[0:3, 2] = f
    m[3, 0:3] = [-s @ eye, -u @ eye, -f @ eye]
    return m


def project_point(m, x, y, z):
    r = np.array([x, y, z, 1.0]) @ m
    return r[0:3] / r[3] if r[3] != 0 else r[0:3]


def screen_ray(args):
    film_w, film_h, near, far, ptype, focal, zoom, ox, oy = args[0:9]
    eye = np.array(args[9:12])
    target = np.array(args[12:15])
    hint = np.array(args[15:18])
    x, y, vw, vh = (np.float32(v) for v in args[18:22])
    nx = np.float32(x * np.float32(2.0) / vw - np.float32(1.0))
    ny = np.float32(np.float32(1.0) - y * np.float32(2.0) / vh)
    p = projection(int(vw), int(vh), vw > vh, film_w, film_h, near, far, int(ptype), focal, zoom, ox, oy)
    # Up direction of a camera without a node: from the up hint, perpendicular to the view.
    d = eye - target
    d = np.array([1.0, 0.0, 0.0]) if np.all(np.abs(d) <= 1e-6) else normalise(d)
    side = normalise(np.cross(d, hint))
    up = normalise(np.cross(side, d))
    view = look_at(eye, target, up)
    prod = view @ p  # P x V: V first
    det = np.linalg.det(prod)
    m = np.linalg.inv(prod) if det != 0 else np.identity(4)
    # The pixel's points at the two ends of the projection's depth range; the ray runs from near to far.
    a = project_point(m, float(nx), float(ny), -1.0)
    b = project_point(m, float(nx), float(ny), 1.0)
    return normalise(b - a)


def moller_trumbore(args):
    o = np.array(args[0:3])
    d = np.array(args[3:6])
    a = np.array(args[6:9])
    b = np.array(args[9:12])
    c = np.array(args[12:15])
    cull = args[15] != 0
    e = b - a
    f = c - a
    h = np.cross(d, f)
    det = e @ h
    if (cull and det < 1e-6) or (not cull and abs(det) <= 1e-6):
        return None
    inv = 1.0 / det
    s = o - a
    u = (s @ h) * inv
    if u < 0 or u > 1:
        return None
    q = np.cross(s, e)
    w = (d @ q) * inv
    if w < 0 or u + w > 1:
        return None
    t = (f @ q) * inv
    return t if t > 1e-6 else None


def main():
    out = []
    with open(sys.argv[1], encoding="utf-8") as cases:
        for line in cases:
            fields = line.split()
            if not fields:
                continue
            kind = fields[0]
            args = [float(v) for v in fields[1:]]
            if kind == "proj":
                w, h, fit = int(args[0]), int(args[1]), args[2] != 0
                m = projection(w, h, fit, args[3], args[4], args[5], args[6], int(args[7]), args[8], args[9],
                               args[10], args[11])
                out.append(" ".join(repr(float(v)) for v in m.flatten()))
            elif kind == "ray":
                out.append(" ".join(repr(float(v)) for v in screen_ray(args)))
            elif kind == "mt":
                t = moller_trumbore(args)
                out.append("0" if t is None else "1 " + repr(float(t)))
            else:
                out.append("?")
    print("\n".join(out))


if __name__ == "__main__":
    main()
