#!/usr/bin/env python3
"""The CPU each test costs: runs the tests ctest knows, each under its own
resource usage, and prints the total and the most expensive ones.

    scripts/test-cpu.py [--build build] [-j 8] [-R regex] [-E regex] [-L label]
                        [--top 50] [--json out.json] [--compare before.json]
                        [--names FILE] [--cache-home DIR]

A test's CPU is the user and system time of its process and of every process
it waited for (the players it starts, ImageMagick...). Tests marked
RUN_SERIAL run alone after the others. --json keeps the figures; --compare
prints the top tests of an earlier run beside this one's. --names runs only
the tests named in a file (one a line). --cache-home runs every test with
HOME and XDG_CACHE_HOME in that folder and the tests' shader folder inside
it, so a first run there meets the empty caches of a new machine (the
effect compiler's and Mesa's) and a second run the warm ones, while the
user's own caches stay untouched.
"""

import argparse
import json
import os
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor


def list_tests(build, regex, exclude, label, names=None, cache_home=None):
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
        if properties.get("DISABLED") or (names is not None and test["name"] not in names):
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
        if cache_home:
            environment["HOME"] = cache_home
            environment["XDG_CACHE_HOME"] = os.path.join(cache_home, ".cache")
            if "TESSARINE_SHADER_CACHE" in environment:
                environment["TESSARINE_SHADER_CACHE"] = os.path.join(cache_home, ".cache", "tessarine", "test-shaders")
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
    parser.add_argument("--names")
    parser.add_argument("--cache-home")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    names = None
    if args.names:
        with open(args.names) as f:
            names = {line.strip() for line in f if line.strip()}
    cache_home = os.path.abspath(args.cache_home) if args.cache_home else None
    if cache_home:
        os.makedirs(cache_home, exist_ok=True)
    tests = list_tests(build, args.regex, args.exclude, args.label, names, cache_home)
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
