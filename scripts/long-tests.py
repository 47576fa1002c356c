#!/usr/bin/env python3
"""Writes tests/long-tests.txt from the times of a ctest run: the tests that
took at least the threshold, slowest first, so that a fresh build's ctest
starts them first (see docs/testing.md).

    scripts/long-tests.py [--log build/Testing/Temporary/LastTest.log]
                          [--threshold 3] [--out tests/long-tests.txt]

Take the log of a whole fresh run on two cores, as CI meets the suite:
    git clone . /tmp/fresh && cd /tmp/fresh && taskset -c 0,1 make test
"""

import argparse
import os
import re
import sys

HEADER = """\
# The tests measured long, slowest first: seconds (ctest's time of the test
# in a fresh two-core run of the suite), a tab, the test's ctest name. Read
# by tests/CMakeLists.txt; written by scripts/long-tests.py.
"""


def read_times(path):
    times = {}
    name = None
    with open(path, errors="replace") as log:
        for line in log:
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
    parser.add_argument("--threshold", type=float, default=3.0)
    parser.add_argument("--out", default=os.path.join(root, "tests/long-tests.txt"))
    args = parser.parse_args()
    times = read_times(args.log)
    if not times:
        sys.exit(f"long-tests: no test times in {args.log}")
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
