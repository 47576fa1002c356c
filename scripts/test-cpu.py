#!/usr/bin/env python3
"""The CPU each test costs: runs the tests ctest knows, each under its own
resource usage, and prints the total and the most expensive ones.

    scripts/test-cpu.py [--build build] [-j 8] [-R regex] [-E regex] [-L label]
                        [--top 50] [--json out.json] [--compare before.json]

A test's CPU is the user and system time of its process and of every process
it waited for (the players it starts, ImageMagick...). Tests marked
RUN_SERIAL run alone after the others. --json keeps the figures; --compare
prints the top tests of an earlier run beside this one's.
"""

import argparse
import json
import os
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor


def list_tests(build, regex, exclude, label):
    command = ["ctest", "--test-dir", build, "--show-only=json-v1"]
    if regex:
        command += ["-R", regex]
    if exclude:
        command += ["-E", exclude]
    if label:
        command += ["-L", label]
    listing = json.loads(subprocess.run(command, check=True, capture_output=True, text=True).stdout)
    tests = []
    for test in listing.get("tests", []):
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        if properties.get("DISABLED"):
            continue
        environment = dict(os.environ)
        for item in properties.get("ENVIRONMENT", []):
            key, _, value = item.partition("=")
            environment[key] = value
        for item in properties.get("ENVIRONMENT_MODIFICATION", []):
            key, _, change = item.partition("=")
            operation, _, value = change.partition(":")
            if operation == "set":
                environment[key] = value
            elif operation == "unset":
                environment.pop(key, None)
        tests.append({
            "name": test["name"],
            "command": test.get("command", []),
            "cwd": properties.get("WORKING_DIRECTORY", build),
            "env": environment,
            "serial": bool(properties.get("RUN_SERIAL")),
            "timeout": float(properties.get("TIMEOUT", 1500)),
        })
    return tests


def run_test(test):
    start = time.monotonic()
    with open(os.devnull, "wb") as null:
        process = subprocess.Popen(test["command"], cwd=test["cwd"], env=test["env"], stdout=null,
                                   stderr=subprocess.STDOUT, start_new_session=True)
    timer = threading.Timer(test["timeout"], lambda: os.killpg(process.pid, 9))
    timer.start()
    _, status, usage = os.wait4(process.pid, 0)
    timer.cancel()
    process.returncode = os.waitstatus_to_exitcode(status)
    return {
        "name": test["name"],
        "passed": process.returncode == 0,
        "wall": time.monotonic() - start,
        "user": usage.ru_utime,
        "sys": usage.ru_stime,
        "faults": usage.ru_minflt,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("-j", type=int, default=8)
    parser.add_argument("-R", dest="regex")
    parser.add_argument("-E", dest="exclude")
    parser.add_argument("-L", dest="label")
    parser.add_argument("--top", type=int, default=50)
    parser.add_argument("--json")
    parser.add_argument("--compare")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    tests = list_tests(build, args.regex, args.exclude, args.label)
    if not tests:
        sys.exit("no tests")
    begin = time.monotonic()
    results = []
    with ThreadPoolExecutor(max_workers=max(args.j, 1)) as pool:
        results += pool.map(run_test, [t for t in tests if not t["serial"]])
    results += [run_test(t) for t in tests if t["serial"]]
    wall = time.monotonic() - begin

    for r in results:
        r["cpu"] = r["user"] + r["sys"]
    user = sum(r["user"] for r in results)
    system = sum(r["sys"] for r in results)
    failed = [r["name"] for r in results if not r["passed"]]
    print(f"{len(results)} tests, {len(failed)} failed; wall {wall:.1f} s at -j{args.j}; "
          f"CPU {user + system:.1f} s (user {user:.1f}, sys {system:.1f}); "
          f"load average {os.getloadavg()[0]:.1f}")

    earlier = {}
    if args.compare:
        with open(args.compare) as f:
            earlier = {r["name"]: r for r in json.load(f)["tests"]}
        cpu_then = sum(r["user"] + r["sys"] for r in earlier.values())
        print(f"earlier run: CPU {cpu_then:.1f} s over {len(earlier)} tests")

    ranked = sorted(results, key=lambda r: r["cpu"], reverse=True)[:args.top]
    width = max(len(r["name"]) for r in ranked)
    header = f"{'test':<{width}}  {'cpu s':>6} {'user':>6} {'sys':>6} {'wall':>6}"
    print(header + ("  before" if earlier else ""))
    for r in ranked:
        line = f"{r['name']:<{width}}  {r['cpu']:6.2f} {r['user']:6.2f} {r['sys']:6.2f} {r['wall']:6.2f}"
        if r["name"] in earlier:
            then = earlier[r["name"]]
            line += f"  {then['user'] + then['sys']:6.2f}"
        print(line + ("" if r["passed"] else "  FAILED"))
    for name in failed:
        print("failed:", name)

    if args.json:
        with open(args.json, "w") as f:
            json.dump({"wall": wall, "jobs": args.j, "tests": results}, f, indent=1)


if __name__ == "__main__":
    main()
