#!/usr/bin/env python3
"""Writes tests/long-tests.txt from the times of a ctest run: the tests that
took at least the threshold, slowest first, so that a fresh build's ctest
starts them first (see docs/testing.md).

    scripts/long-tests.py [--log build/Testing/Temporary/LastTest.log]
                          [--cold-log LOG] [--cold-threshold 10] [--threshold 3] [--out tests/long-tests.txt]

Take the log of a whole fresh run on two cores, as CI meets the suite:
    git clone . /tmp/fresh && cd /tmp/fresh && taskset -c 0,1 make test
A test that is long only where the shader caches are empty (a new machine:
its effects and llvmpipe's programs all compiled) would still start late in
such a run: --cold-log takes a run with empty caches as well (any number of
cores), its times scaled by the median ratio of the times of the tests that
both runs list; a test whose scaled cold time is 10 s or more
(--cold-threshold) and more than twice its time in the first log (or that
is missing there) takes the scaled cold time: the few tests that would
otherwise end a cold run alone. Either log
may be ctest's LastTest.log, ctest's printed output, or an earlier list.
"""

import argparse
import os
import re
import sys

HEADER = """\
# The tests measured long, slowest first: seconds (ctest's time of the test
# in a fresh two-core run of the suite, or, for the few that are far longer
# with empty shader caches, that time scaled to the fresh run), a tab, the
# test's ctest name. Read by tests/CMakeLists.txt; written by
# scripts/long-tests.py.
"""


def read_times(path):
    times = {}
    name = None
    with open(path, errors="replace") as log:
        for line in log:
            listed = re.match(r"^([0-9.]+)\t(.+)$", line.rstrip("\n"))
            if listed:
                times[listed.group(2)] = float(listed.group(1))
                continue
            printed = re.search(r"Test +#\d+: (\S+) \.+\s+Passed\s+([0-9.]+) sec", line)
            if printed:
                times[printed.group(1)] = float(printed.group(2))
                continue
            started = re.match(r"^\d+/\d+ Test: (.*)$", line.rstrip("\n"))
            if started:
                name = started.group(1)
                continue
            took = re.match(r"^Test time =\s+([0-9.]+) sec", line)
            if took and name is not None:
                times[name] = float(took.group(1))
                name = None
    return times


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--log", default=os.path.join(root, "build/Testing/Temporary/LastTest.log"))
    parser.add_argument("--cold-log")
    parser.add_argument("--cold-threshold", type=float, default=10.0)
    parser.add_argument("--threshold", type=float, default=3.0)
    parser.add_argument("--out", default=os.path.join(root, "tests/long-tests.txt"))
    args = parser.parse_args()
    times = read_times(args.log)
    if not times:
        sys.exit(f"long-tests: no test times in {args.log}")
    if args.cold_log:
        cold = read_times(args.cold_log)
        ratios = sorted(times[n] / cold[n] for n in times if cold.get(n, 0) > 0 and times[n] > 0)
        if not ratios:
            sys.exit(f"long-tests: no test of {args.log} in {args.cold_log}")
        scale = ratios[len(ratios) // 2]
        for name, seconds in cold.items():
            if seconds * scale >= args.cold_threshold and seconds * scale > 2 * times.get(name, 0.0):
                times[name] = seconds * scale
        print(f"long-tests: cold times scaled by {scale:.2f} (median of {len(ratios)} tests)")
    # A name with a list separator or a tab cannot be read back by ctest's script.
    rows = sorted(((t, n) for n, t in times.items() if t >= args.threshold and ";" not in n and "\t" not in n),
                  key=lambda row: -row[0])
    with open(args.out, "w") as out:
        out.write(HEADER)
        for seconds, name in rows:
            out.write(f"{seconds:.1f}\t{name}\n")
    print(f"long-tests: {len(rows)} of {len(times)} tests took {args.threshold:g} s or more; written to {args.out}")


if __name__ == "__main__":
    main()
