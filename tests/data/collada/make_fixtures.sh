#!/bin/sh
# Remakes the COLLADA fixtures of this folder from their sources (run from the repository root).
#   blender_sampled.dae, blender_keys.dae   Debian's Blender 3.4: make_blender.py (textured, skinned cube
#                                           with a shape key, camera, three lights, keyed empty), sampled
#                                           matrix animation and decomposed keys; the absolute image path
#                                           Blender writes is replaced by the relative "checker.png"
#   blender_skinned_tube.dae, _74.fbx, .txt, _20.obj
#                                           Debian's Blender 3.4: make_blender_skins.py (a tube skinned to a
#                                           chain of four keyed bones under placed nodes, as COLLADA and FBX 7.4,
#                                           Blender's evaluated points at four frames, its OBJ at frame 20)
#   blender_matrix_keys.dae, .txt, _13.obj, blender_skewed_keys.dae
#                                           Debian's Blender 3.4: make_blender_matrix_keys.py (nodes keyed by
#                                           sampled matrices, Blender's world matrices and an OBJ of the pose)
#   blender_box_on_bone.dae, _1.obj, _10.obj, box_nested_animation_blender_import_1.obj
#                                           Debian's Blender 3.4: make_blender_box_on_bone.py (the rig of
#                                           assimp-testmodels' box_nested_animation.dae made again: a box whose
#                                           main diagonal is its bone; Blender's OBJ of it at frames 1 and 10; the
#                                           OBJ of what Blender's COLLADA importer makes of the 2.80 file)
#   assimp_box.dae                          Debian's assimp-utils 5.2: box.obj + box.mtl (+ checker.png)
#   pycollada_prims.dae, pycollada_skin_anim.dae, pycollada_extras.dae
#                                           Debian's python3-collada: make_pycollada.py
# Then every file is checked against the COLLADA 1.4.1 schema of opencollada-tools, offline through
# catalog.xml and xml.xsd. Blender's and assimp's files fail it (an empty <animation>, an empty
# <library_controllers>): that is how those programs write, and the reader takes them as they are.
set -e
dir=tests/data/collada
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
blender -b --factory-startup --python "$dir/make_blender.py" -- "$dir/blender_sampled.dae" "$dir/blender_keys.dae"
blender -b --factory-startup --python "$dir/make_blender_skins.py" -- "$dir/blender_skinned_tube.dae" \
  "$dir/blender_skinned_tube_74.fbx" "$dir/blender_skinned_tube.txt" "$dir/blender_skinned_tube_20.obj"
blender -b --factory-startup --python "$dir/make_blender_matrix_keys.py" -- "$dir/blender_matrix_keys.dae" \
  "$dir/blender_matrix_keys.txt" "$dir/blender_matrix_keys_13.obj" "$dir/blender_skewed_keys.dae"
blender -b --factory-startup --python "$dir/make_blender_box_on_bone.py" -- "$dir/blender_box_on_bone.dae" \
  "$dir/blender_box_on_bone_1.obj" "$dir/blender_box_on_bone_10.obj" "$dir/box_nested_animation_blender_import_1.obj"
for f in "$dir/blender_sampled.dae" "$dir/blender_keys.dae"; do
  sed -i "s#<init_from>[^<]*/checker.png</init_from>#<init_from>checker.png</init_from>#" "$f"
done
cp "$dir/box.obj" "$dir/box.mtl" "$dir/checker.png" "$tmp/"
(cd "$tmp" && assimp export box.obj assimp_box.dae -fcollada >/dev/null)
cp "$tmp/assimp_box.dae" "$dir/"
/usr/bin/python3 "$dir/make_pycollada.py" "$dir"
for f in "$dir"/*.dae; do
  XML_CATALOG_FILES="$PWD/$dir/catalog.xml" xmllint --nonet --noout \
    --schema /usr/lib/opencollada/collada_schema_1_4_1.xsd "$f" 2>&1 | tail -1 || true
done
