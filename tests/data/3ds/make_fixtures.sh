#!/bin/sh
# Remakes the 3DS fixtures of this folder (run from the repository root).
#   cube_smoothing.3ds, scene_full.3ds, short_arrays.3ds, broken_*.3ds
#                     tests/tools/make_3ds.py, written chunk by chunk (meshes, smoothing groups, materials with
#                     SXP and XDATA chunks, lights, cameras, keyframer tracks; files with broken lengths and counts)
#   assimp_box.3ds    Debian's assimp-utils 5.2: box.obj + box.mtl
# Every well-formed file (not short_arrays.3ds, whose arrays are short on purpose) is then listed by lib3ds's 3dsdump as a check that a second reader takes it.
set -e
dir=tests/data/3ds
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
/usr/bin/python3 tests/tools/make_3ds.py "$dir"
cp "$dir/box.obj" "$dir/box.mtl" "$tmp/"
(cd "$tmp" && assimp export box.obj assimp_box.3ds -f3ds >/dev/null)
cp "$tmp/assimp_box.3ds" "$dir/"
for f in cube_smoothing scene_full assimp_box; do
  3dsdump -s -m -t "$dir/$f.3ds" >/dev/null
done
