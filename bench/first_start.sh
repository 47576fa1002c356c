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
#   fresh     the build's translated effects with Mesa's cache on and
#             empty (a fresh folder each run): a fresh machine's first
#             start, where code another context made is read from Mesa's
#             cache
#   warm      the second start: the shader cache folder filled, Mesa's
#             cache on and filled by an untimed run
#   warm-gl   the same with Mesa's cache off: what the driver compiles
#             (the GL programs) when nothing of ours is compiled
# and prints each run's wall and CPU seconds, how many different frames the
# runs wrote (one when every road draws the same bytes), then the medians.
# CORES pins the program (taskset, default 0,1), RUNS the rounds (default
# 5). BASELINE
# names another build's packed showcase timed in the same rounds, so that
# both meet the same load: cold and warm ("before-cold", "before-warm"),
# and, when it has translated effects beside it, "before-shipped" and
# "before-fresh" as above. MODES names the runs of a round (default all of
# the above). The load average is printed before and after.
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
    cat "$WORK/out"/*.png | md5sum | cut -d' ' -f1 >> "$WORK/frames"
    awk -v n="$name" '{ printf "%s %.2f %.2f\n", n, $1, $2 + $3 }' "$WORK/time" | tee -a "$WORK/results"
}

echo "processors $CORES, load average $(cut -d' ' -f1-3 /proc/loadavg)"
BASELINE=${BASELINE:-}
run fill "$WORK/warm-cache" off MESA_SHADER_CACHE_DIR="$WORK/mesa" > /dev/null
[ -z "$BASELINE" ] || run before-fill "$WORK/before-warm-cache" off MESA_SHADER_CACHE_DIR="$WORK/before-mesa" > /dev/null
names="cold shipped shipped-1 fresh warm warm-gl"
if [ -n "$BASELINE" ]; then
    names="$names before-cold before-warm"
    [ -d "$(dirname "$BASELINE")/effects" ] && names="$names before-shipped before-fresh"
fi
names=${MODES:-$names}
rm -f "$WORK/results" "$WORK/frames"
i=0
while [ $i -lt "$RUNS" ]; do
    for name in $names; do
        effects="$(dirname "$PROGRAM")/effects"
        case $name in before-*) effects="$(dirname "$BASELINE")/effects" ;; esac
        rm -rf "$WORK/cold-cache" "$WORK/fresh-mesa"
        case $name in
        cold | before-cold) run "$name" "$WORK/cold-cache" off MESA_SHADER_CACHE_DISABLE=true ;;
        shipped | before-shipped) run "$name" "$WORK/cold-cache" "$effects" MESA_SHADER_CACHE_DISABLE=true ;;
        shipped-1)
            run "$name" "$WORK/cold-cache" "$effects" MESA_SHADER_CACHE_DISABLE=true TESSARINE_WORKER_CONTEXT=0 ;;
        fresh | before-fresh) run "$name" "$WORK/cold-cache" "$effects" MESA_SHADER_CACHE_DIR="$WORK/fresh-mesa" ;;
        warm) run "$name" "$WORK/warm-cache" off MESA_SHADER_CACHE_DIR="$WORK/mesa" ;;
        before-warm) run "$name" "$WORK/before-warm-cache" off MESA_SHADER_CACHE_DIR="$WORK/before-mesa" ;;
        warm-gl) run "$name" "$WORK/warm-cache" off MESA_SHADER_CACHE_DISABLE=true ;;
        esac
    done
    i=$((i + 1))
done
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "frames: $(sort -u "$WORK/frames" | wc -l) different among $(wc -l < "$WORK/frames") runs"
for name in $names; do
    grep "^$name " "$WORK/results" | sort -n -k2 | awk -v n="$name" '{ w[NR] = $2; c[NR] = $3 } END {
        m = int((NR + 1) / 2); printf "%-12s median %.2f s wall (%.2f to %.2f), the median run %.2f CPU-s\n", n, w[m], w[1], w[NR], c[m] }'
done
