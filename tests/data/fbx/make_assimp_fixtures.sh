#!/bin/sh
# Fixtures written by assimp 5.2's exporter (assimp-utils) from Debian's
# assimp-testmodels: run from this folder.
set -e
models=/usr/share/assimp/models
# The 3DS scene as binary FBX 7.5: its normals are stored 0.1014 long.
assimp export "$models/3DS/test1.3ds" test1_from_3ds.fbx -ffbx
