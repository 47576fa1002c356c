#!/bin/sh
# Remakes the FBX fixtures of this folder from their sources (run from the repository root).
#   blender_cube_74.fbx        Debian's Blender 3.4: make_blender.py (cube, material "Red", 10-frame rotation),
#                              binary FBX 7.4 with zlib arrays and bools as one-byte values
#   assimp_quad_75.fbx         Debian's assimp-utils 5.2: tri.obj + tri.mtl, binary FBX 7.5 (64-bit records,
#                              nested blocks closed without the null record)
#   assimp_quad_75_ascii.fbx   the same as ASCII FBX 7.5
#   assimp_nested_anim_75.fbx  assimp-utils 5.2: assimp-testmodels' Collada/box_nested_animation.dae (a bone keyed
#                              by 9 curves of 40 keys, skinning a box), binary FBX 7.5 without closing null records
#   assimp_nested_anim_75_ascii.fbx  the same as ASCII FBX 7.5
# The files carry the time they were made; tests compare each against the Python reader
# (tests/tools/fbx_container.py), so a remade file needs no other change.
set -e
dir=tests/data/fbx
blender -b --factory-startup --python "$dir/make_blender.py" -- "$dir/blender_cube_74.fbx"
(cd "$dir" && assimp export tri.obj assimp_quad_75.fbx -ffbx && assimp export tri.obj assimp_quad_75_ascii.fbx -ffbxa)
nested=/usr/share/assimp/models/Collada/box_nested_animation.dae
assimp export "$nested" "$dir/assimp_nested_anim_75.fbx" -ffbx
assimp export "$nested" "$dir/assimp_nested_anim_75_ascii.fbx" -ffbxa
/usr/bin/python3 tests/tools/fbx_container.py check "$dir"/*.fbx
