#!/bin/sh
# The showcase's first start against its warm start, headless at 1280 x 720
# (llvmpipe), frame 1 written: each round times, in turn,
#   cold      an empty shader cache folder, the build's translated effects
#             not read (TESSARINE_SHIPPED_EFFECTS=off: every effect
#             compiled, as before the translation), Mesa's cache off
#   shipped   an empty shader cache folder with the build's translated
#             effects (bin/effects), Mesa's cache off
#   shipped-1 the same with every GL program linked on the main thread
#             (TESSARINE_WORKER_CONTEXT=0: no contexts linking ahead)
#   warm      the second start: the shader cache folder filled, Mesa's
#             cache on and filled by an untimed run
#   warm-gl   the same with Mesa's cache off: what the driver compiles
#             (the GL programs) when nothing of ours is compiled
# and prints each run's wall and CPU seconds, then the medians. CORES pins
# the program (taskset, default 0,1), RUNS the rounds (default 5). BASELINE
# names another build's packed showcase (an older build: no translated
# effects) timed cold and warm in the same rounds ("before-cold",
# "before-warm"), so that both meet the same load. The load average is
# printed before and after.
#   bench/first_start.sh [BUILD]
set -u
BUILD=${1:-build}
CORES=${CORES:-0,1}
RUNS=${RUNS:-5}
PROGRAM=$(cd "$BUILD" && pwd)/bin/tessarine-showcase
WORK=$(mktemp -d "${TMPDIR:-/tmp}/first-start-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
unset DISPLAY WAYLAND_DISPLAY

# run NAME CACHE SHIPPED MESA...: one timed start of PROGRAM, "NAME wall cpu" appended to the results.
run() {
    name=$1 cache=$2 shipped=$3
    shift 3
    program=$PROGRAM
    case $name in before-*) program=$BASELINE ;; esac
    rm -rf "$WORK/out"
    /usr/bin/time -f "%e %U %S" -o "$WORK/time" env "$@" TESSARINE_SHIPPED_EFFECTS="$shipped" \
        taskset -c "$CORES" "$program" +nosetup 1 +shadercache "$cache" +automatedtesting 1 "$WORK/out" \
        +width 1280 +height 720 > "$WORK/log" 2>&1 || { cat "$WORK/log"; exit 1; }
    ls "$WORK/out"/*.png > /dev/null 2>&1 || { echo "no frame: $(tail -5 "$WORK/log")"; exit 1; }
    awk -v n="$name" '{ printf "%s %.2f %.2f\n", n, $1, $2 + $3 }' "$WORK/time" | tee -a "$WORK/results"
}

echo "processors $CORES, load average $(cut -d' ' -f1-3 /proc/loadavg)"
BASELINE=${BASELINE:-}
run fill "$WORK/warm-cache" off MESA_SHADER_CACHE_DIR="$WORK/mesa" > /dev/null
[ -z "$BASELINE" ] || run before-fill "$WORK/before-warm-cache" off MESA_SHADER_CACHE_DIR="$WORK/before-mesa" > /dev/null
names="cold shipped shipped-1 warm warm-gl"
[ -z "$BASELINE" ] || names="before-cold before-warm $names"
rm -f "$WORK/results"
i=0
while [ $i -lt "$RUNS" ]; do
    rm -rf "$WORK/cold-cache"
    run cold "$WORK/cold-cache" off MESA_SHADER_CACHE_DISABLE=true
    rm -rf "$WORK/cold-cache"
    run shipped "$WORK/cold-cache" "$(dirname "$PROGRAM")/effects" MESA_SHADER_CACHE_DISABLE=true
    rm -rf "$WORK/cold-cache"
    run shipped-1 "$WORK/cold-cache" "$(dirname "$PROGRAM")/effects" MESA_SHADER_CACHE_DISABLE=true \
        TESSARINE_WORKER_CONTEXT=0
    run warm "$WORK/warm-cache" off MESA_SHADER_CACHE_DIR="$WORK/mesa"
    run warm-gl "$WORK/warm-cache" off MESA_SHADER_CACHE_DISABLE=true
    if [ -n "$BASELINE" ]; then
        rm -rf "$WORK/cold-cache"
        run before-cold "$WORK/cold-cache" off MESA_SHADER_CACHE_DISABLE=true
        run before-warm "$WORK/before-warm-cache" off MESA_SHADER_CACHE_DIR="$WORK/before-mesa"
    fi
    i=$((i + 1))
done
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
for name in $names; do
    grep "^$name " "$WORK/results" | sort -n -k2 | awk -v n="$name" '{ w[NR] = $2; c[NR] = $3 } END {
        m = int((NR + 1) / 2); printf "%-12s median %.2f s wall (%.2f to %.2f), the median run %.2f CPU-s\n", n, w[m], w[1], w[NR], c[m] }'
done
