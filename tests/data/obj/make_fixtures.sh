#!/bin/sh
# Remakes the OBJ fixtures of this folder from their sources (run from the repository root).
#   blender_scene.obj, blender_scene.mtl   Debian's Blender 3.4: make_blender.py (a cube with the textured
#                                          material "Wood" and the material "Paint Red", smooth shading; the
#                                          plane "Plane Left"), bpy.ops.export_scene.obj with its .mtl
#   blender_materials.obj, .mtl            Debian's Blender 3.4: make_blender_materials.py (a cube whose +X face
#                                          uses "Blue", the others "Red"), its default OBJ writer ("o", "usemtl")
#   assimp_box.obj, assimp_box.mtl         Debian's assimp-utils 5.2: tests/data/collada/assimp_box.dae
#                                          exported as OBJ
#   writer_scene.obj, writer_scene.mtl     our writer's output for the scene of ObjWriterTest's golden case
#                                          (the test rewrites them with TESS_REWRITE_OBJ_GOLDEN=1); read back
#                                          here by Blender's importer and by assimp, whose answers are kept in
#                                          writer_scene.readback.txt
set -e
dir=tests/data/obj
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
blender -b --factory-startup --python "$dir/make_blender.py" -- "$PWD/$dir/blender_scene.obj" >/dev/null
blender -b --factory-startup --python "$dir/make_blender_materials.py" -- "$PWD/$dir/blender_materials.obj" >/dev/null
cp tests/data/collada/assimp_box.dae tests/data/collada/checker.png "$tmp/"
(cd "$tmp" && assimp export assimp_box.dae assimp_box.obj >/dev/null)
cp "$tmp/assimp_box.obj" "$tmp/assimp_box.mtl" "$dir/"
if [ -f "$dir/writer_scene.obj" ]; then
  {
    blender -b --factory-startup --python "$dir/make_blender.py" -- --read "$PWD/$dir/writer_scene.obj" 2>/dev/null | grep '^READBACK'
    assimp info "$dir/writer_scene.obj" 2>/dev/null | grep -E '^(Meshes|Faces|Vertices|Materials|Primitive)' | sed 's/^/ASSIMP /'
  } > "$dir/writer_scene.readback.txt"
fi
