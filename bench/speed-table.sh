#!/bin/sh
# The speed table's benchmarks in one run, one after the other, each
# program's output kept in OUT (default ./speed-table-<date>): the document
# scale and clones, the image and 3D post chains with their ffmpeg peers,
# the deferred steps, particles, fields, meshing, rigid bodies, water, the
# GI nodes, the depth mesh and the whole frame beside f3d. The load
# average is written before and after each program (load.txt), so that a
# row can be read beside the machine's state. BUILD is the build folder
# (default ./build); it needs the benchmarks built (make bench) and, for
# the peers, ffmpeg, f3d, Xvfb, zip and ImageMagick.
#   bench/speed-table.sh [BUILD [OUT]]
#   bench/speed-table.sh import [BUILD [OUT]]
# "import" runs the scene-import rows alone, each beside its peer in the
# same program (assimp 5.2) or script (f3d 1.3): the library's read of the
# million-triangle FBX, the bridge on it (plain and triangulated) and on 800
# meshes, the same sphere as COLLADA, the animated rig's bake, and the
# million-triangle FBX and OBJ to their first saved frame with peak memory
# (the inputs are made by Blender 3.4 on first use, a few minutes; the
# sphere is kept in OUT/models unless MODELS names a folder that has it).
# CORES=0-3 pins every program to those processors (taskset), so that a run
# on a shared machine compares like with like.
set -u
ROWS=all
if [ "${1:-}" = import ]; then
    ROWS=import
    shift
fi
BUILD=${1:-build}
OUT=${2:-speed-table-$(date +%Y%m%d-%H%M)}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
B="$BUILD/bench"
PIN=""
if [ -n "${CORES:-}" ]; then PIN="taskset -c $CORES"; fi
mkdir -p "$OUT"
: > "$OUT/load.txt"

run() {
    name=$1
    shift
    echo "$(date +%H:%M:%S) $name start $(cut -d' ' -f1-3 /proc/loadavg)" >> "$OUT/load.txt"
    $PIN "$@" > "$OUT/$name.txt" 2>&1
    rc=$?
    echo "$(date +%H:%M:%S) $name end $(cut -d' ' -f1-3 /proc/loadavg) rc=$rc" >> "$OUT/load.txt"
    echo "$name done (rc $rc)"
}

if [ "$ROWS" = import ]; then
    run fbx_read "$B/bench_scenes" fbx_read --benchmark_filter='BM_Read(Ours|Assimp)/|BM_ReadTriangulateKeepNormals'
    run fbx_bridge "$B/bench_scenes" fbx_bridge --benchmark_filter='Sphere|Many'
    run collada "$B/bench_scenes" collada --benchmark_filter='BM_(Bridge|Assimp)Sphere'
    run fbx_bake "$B/bench_scenes" fbx_bake
    MODELS=${MODELS:-$OUT/models}
    if [ ! -f "$MODELS/sphere.obj" ]; then
        blender -b --factory-startup --python "$ROOT/bench/first_frame_make.py" -- "$MODELS" > "$OUT/models.txt" 2>&1
    fi
    run first_frame python3 "$ROOT/bench/whole_frame.py" --player "$BUILD/bin/tessarine-player" \
        --model "$MODELS/sphere.fbx" --model "$MODELS/sphere.obj" --runs 5
    echo "$OUT"
    exit 0
fi

run document_scale "$B/bench_gpu" document_scale --benchmark_filter='BM_Nulls|BM_Mix' \
    --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
run cloner_frame "$B/bench_gpu" cloner_frame --benchmark_filter='BM_ClonerCpu'
run colour_blur_chain "$B/bench_gpu" colour_blur_chain --benchmark_repetitions=3
run stylise_chain "$B/bench_gpu" stylise_chain --benchmark_repetitions=3
run warp_chain "$B/bench_gpu" warp_chain --benchmark_repetitions=3
run image_filter_chain "$B/bench_gpu" image_filter_chain --benchmark_repetitions=3
run post3d_chain python3 "$ROOT/bench/post3d_chain.py" --player "$BUILD/bin/tessarine-player" --runs 3 --frames 20 --no-dof
run post3d_dof python3 "$ROOT/bench/post3d_chain.py" --player "$BUILD/bin/tessarine-player" --size 640x360 --dof-only --runs 1
run deferred_post_chain "$B/bench_gpu" deferred_post_chain --benchmark_repetitions=2
run particles "$B/bench_gpu" particles --benchmark_repetitions=3 \
    --benchmark_filter='BM_Floor|BM_Particles|BM_Births|BM_AffectorFloor|BM_AffectorKernel|BM_ShapeAffectors|BM_SourcedAffectors'
run fields "$B/bench_gpu" fields --benchmark_filter='BM_Field3D|BM_Field2D|BM_Water' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
run marching_cubes "$B/bench_gpu" marching_cubes --benchmark_filter='BM_MarchingCubes(Floor|Extraction|SurfaceNets)' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
run rigid_bodies "$B/bench_gpu" rigid_bodies --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
run voxel_gi "$B/bench_gpu" voxel_gi --benchmark_filter='BM_Frame/64|BM_NoGI|BM_Propagation/64' \
    --benchmark_min_time=3 --benchmark_repetitions=3
run voxel_cone_tracing "$B/bench_gpu" voxel_cone_tracing \
    --benchmark_filter='BM_Frame/AO/64|BM_Frame/Diffuse/64|BM_NoTracer' --benchmark_min_time=3 --benchmark_repetitions=3
run point_based_gi "$B/bench_gpu" point_based_gi --benchmark_filter='BM_PointBasedGIFrame|BM_PointCacheFrame' \
    --benchmark_min_time=3 --benchmark_repetitions=3
run kinect_mesh "$B/bench_gpu" kinect_mesh
run whole_frame_split python3 "$ROOT/bench/whole_frame.py" --player "$BUILD/bin/tessarine-player" --split --runs 3
run whole_frame python3 "$ROOT/bench/whole_frame.py" --player "$BUILD/bin/tessarine-player" --runs 3
echo "$OUT"
