#!/usr/bin/env python3
"""Oracle of the FBX tick-time arithmetic, in exact Python integers.

Prints one line per case; the C++ test (tests/fbx/core/FbxTimeTest.cpp)
recomputes each case with the library and compares:

  S mode ticks hours minutes seconds frames fields residual   time-code split
  S mode ticks fail                                            mode without a split
  C mode hours minutes seconds frames fields residual ticks    composition (+ residual)
  F mode ticks frame_count field_count                         whole frames and fields
  U ticks hours minutes seconds                                whole units, truncated
  T mode protocol format ticks text                            formatted time text

Times are 46,186,158,000 ticks per second; results past the 64-bit range
saturate to the infinite time 2^63 - 1 or minus infinity -2^63 + 1. The
custom mode (14) is taken at 12.5 frames per second. The formulas below are
written from the definitions of each rate (seconds, frames and fields per
unit), independently of the library's code.
"""

import random
import sys

SECOND = 46186158000
INF = 2**63 - 1
MINF = -(2**63) + 1
CUSTOM_RATE = 12.5

# mode -> ticks per frame (mode 7 has none)
TPF = {
    1: 384884650, 2: 461861580, 3: 769769300, 4: 923723160, 5: 962211625, 6: 1539538600,
    8: 1541078138, 9: 1541078138, 10: 1847446320, 11: 1924423250, 12: 46186158,
    13: 1926347673, 14: int(SECOND / CUSTOM_RATE), 15: 481105812, 16: 641474416, 17: 770539069,
}
FRAME_MODES = (1, 2, 3, 4, 5, 11, 12, 14, 15, 16)
NTSC_F = 1541078138


def tdiv(a, b):
    """Division truncating toward zero."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def saturate(t):
    return INF if t >= INF else (MINF if t <= MINF else t)


# ---- split ------------------------------------------------------------------

def split_units(t, second, frame, field):
    hour = 3600 * second
    hours, rest = divmod(t, hour)  # floor
    minutes, rest = divmod(rest, 60 * second)
    seconds, rest = divmod(rest, second)
    frames, rest = divmod(rest, frame)
    fields = 0
    if field:
        fields, rest = divmod(rest, field)
    return hours, minutes, seconds, frames, fields, rest


def split_drop(t):
    F = NTSC_F
    hours, r = divmod(t, 107892 * F)
    tens, r2 = divmod(r, 17982 * F)
    extra = tdiv(r2 - 2 * F, 1798 * F)
    r3 = r2 + extra * 2 * F
    minute, rest = divmod(r3, 1800 * F)
    seconds, rest = divmod(rest, 30 * F)
    frames, rest = divmod(rest, F)
    fields, rest = divmod(rest, 770539069)
    return hours, 10 * tens + minute, seconds, frames, fields, rest


def split(mode, t):
    """(hours, minutes, seconds, frames, fields, residual) or None."""
    if mode in FRAME_MODES:
        h, m, s, f, _, rest = split_units(t, SECOND, TPF[mode], 0)
        return h, m, s, f, 0, 100 * rest // TPF[mode]
    units = {
        6: (SECOND, 1539538600, 769769300),
        10: (SECOND, 1847446320, 923723160),
        9: (30 * NTSC_F, NTSC_F, 770539069),
        17: (30 * NTSC_F, 770539069, 385269534),
        13: (24 * 1926347673, 1926347673, 963173836),
    }
    if mode in units:
        second, frame, field = units[mode]
        h, m, s, f, d, rest = split_units(t, second, frame, field)
    elif mode == 8:
        frame = NTSC_F
        h, m, s, f, d, rest = split_drop(t)
    else:
        return None
    return h, m, s, f, d, 100 * rest // frame + 50 * d


# ---- composition --------------------------------------------------------------

def compose(mode, h, m, s, f, d):
    S = h * 3600 + m * 60 + s
    if mode in (1, 2, 3, 4, 5, 12, 14):
        t = S * SECOND + f * TPF[mode]
    elif mode == 6:
        t = ((S * 30 + f) * 2 + d) * 769769300
    elif mode == 9:
        t = (S * 60 + f * 2 + d) * 770539069 + tdiv(6 * f, 10)
    elif mode == 10:
        t = (S * 50 + f * 2 + d) * 923723160
    elif mode == 11:
        t = (S * 24 + f) * 1924423250
    elif mode == 13:
        t = (S * 24 + f) * 1926347673 + d * 963173836 + tdiv(f, 4)
    elif mode == 15:
        t = S * SECOND + f * 481105812 + tdiv(f, 2)
    elif mode == 16:
        t = S * SECOND + f * 641474416 + tdiv(2 * f, 3)
    elif mode == 17:
        t = (S * 46232344140 + tdiv(d * 770539069, 2) + tdiv(tdiv(6 * f, 10), 2) + tdiv(f * NTSC_F, 2))
    elif mode == 8:
        F = NTSC_F
        tens = tdiv(m, 10)
        mm = m - 10 * tens
        if mm != 0:
            g = 2 if s == 0 else 0
            ff = max(f - g, 0)
            # frames of the minute before second s: 28 in second 0, 30 in each later one
            q = 28 * s + 2 * max(s - 1, 0)
            t1 = (q + (mm - 1) * 1798 + ff + 1800) * F + tdiv(6 * (q + ff), 10)
        else:
            t1 = (30 * s + f) * F + tdiv(6 * f, 10)
        t = t1 + ((6 * h + tens) * 35964 + d) * 770539069
    else:
        return None
    return saturate(t)


def compose_residual(mode, h, m, s, f, d, r):
    t = compose(mode, h, m, s, f, d)
    if t is None or r == 0:
        return t
    return saturate(t + tdiv(compose(mode, 0, 0, 0, r, 0) + 99, 100))


# ---- text -----------------------------------------------------------------------

def time_text(mode, protocol, fmt, t):
    """FormatTimeCodeChars for formats 4 to 6; a negative time is its magnitude's text after a sign."""
    sep = ";" if mode == 8 else ":"
    if protocol == 0:
        if fmt in (5, 6) and (t == INF or t <= MINF):
            return ("" if t == INF else "- ") + "---:--:--" + sep + "--" + (" (--)" if fmt == 6 else "")
        parts = split(mode, min(abs(t), INF))
        if parts is None:
            return ""
        h, m, s, f, _, r = parts
        text = "%03d:%02d:%02d%s%02d" % (h, m, s, sep, f)
        if fmt == 5 and r:
            text += "*"
        if fmt == 6:
            text += " (%02d)" % r
        return ("-" if t < 0 else "") + text
    if t == INF or t <= MINF:
        return {4: "---", 5: "  ---", 6: "  --- (--)"}[fmt] if t == INF else {4: "---", 5: "- ---", 6: "- --- (--)"}[fmt]
    a = abs(t)
    n = a // TPF[mode] if mode in TPF else 0
    r = 100 * (a % TPF[mode]) // TPF[mode] if mode in TPF else 0  # hundredths of the counted frame
    text = ("- " if t < 0 else "") + "%d" % n
    if fmt == 5 and r:
        text += "*"
    if fmt == 6:
        text += " (%02d)" % r
    return text


# ---- the sweep -------------------------------------------------------------------

def tick_cases(rng, mode):
    frame = TPF.get(mode, 1539538600)
    cases = [0, -1, 1, INF, MINF, -(2**63), INF - 1, MINF + 1]
    for unit in (frame, frame // 2, SECOND, 60 * SECOND, 3600 * SECOND, 30 * NTSC_F, 17982 * NTSC_F,
                 107892 * NTSC_F, 1798 * NTSC_F + 2 * NTSC_F):
        for k in (1, 2, 7, 59, 60, 61, 599, 600, 601, -1, -2, -61):
            for delta in (-1, 0, 1):
                cases.append(k * unit + delta)
    for _ in range(150):
        cases.append(rng.randint(-36000 * SECOND, 36000 * SECOND))
    for _ in range(20):
        cases.append(rng.randint(MINF - 1, INF))
    return cases


def code_cases(rng):
    fixed = [(0, 0, 1, 0, 0), (1, 0, 0, 0, 0), (0, 1, 0, 2, 0), (0, 1, 0, 0, 0), (0, 10, 0, 0, 0),
             (0, 0, 59, 29, 1), (0, 0, 1, 96, 0), (0, 0, 1, 72, 0), (-1, 59, 59, 29, 1),
             (2**31 - 1, 59, 59, 29, 1), (-(2**31), 0, 0, 0, 0), (0, 0, 0, 2**63 - 1, 0),
             (0, 0, 0, -(2**63), 0), (0, 0, 0, 2**62, 1), (0, -7, -1, -5, 0), (0, 21, 0, 1, 0),
             # the largest codes of 64-bit arithmetic and the first past them
             (16383, 16383, 16383, 2**26, 2**31 - 1), (-16383, -16383, -16383, -(2**26), -(2**31)),
             (16384, 0, 0, 0, 0), (0, -16384, 0, 0, 0), (0, 0, 16384, 0, 0), (0, 0, 0, 2**26 + 1, 0),
             (0, 0, 0, -(2**26) - 1, 0), (55471, 0, 0, 0, 0), (-55472, 0, 0, 0, 0)]
    cases = [c + (0,) for c in fixed]
    for _ in range(120):
        cases.append((rng.randint(-3, 3), rng.randint(0, 59), rng.randint(0, 59), rng.randint(0, 100),
                      rng.randint(0, 2), rng.choice((0, 0, 1, 25, 50, 99, -30))))
    return cases


def main():
    rng = random.Random(106)
    out = []
    modes = list(range(1, 19)) + [-1, 99]
    codes = code_cases(rng)
    for mode in modes:
        for t in tick_cases(rng, mode):
            parts = split(mode, t)
            if parts is None:
                out.append("S %d %d fail" % (mode, t))
            else:
                out.append("S %d %d %d %d %d %d %d %d" % ((mode, t) + parts))
            if mode in TPF:
                tpf = TPF[mode]
                out.append("F %d %d %d %d" % (mode, t, tdiv(t, tpf), tdiv(t, tpf // 2)))
        for h, m, s, f, d, r in codes:
            t = compose_residual(mode, h, m, s, f, d, r)
            if t is not None:
                out.append("C %d %d %d %d %d %d %d %d" % (mode, h, m, s, f, d, r, t))
    for t in tick_cases(rng, 6):
        out.append("U %d %d %d %d" % (t, tdiv(t, 3600 * SECOND), tdiv(t, 60 * SECOND), tdiv(t, SECOND)))
    for mode in (6, 8, 9, 10, 11, 13, 14, 15, 16, 17):
        for t in tick_cases(rng, mode)[:60]:
            for protocol in (0, 1):
                for fmt in (4, 5, 6):
                    out.append("T %d %d %d %d %s" % (mode, protocol, fmt, t, time_text(mode, protocol, fmt, t)))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
