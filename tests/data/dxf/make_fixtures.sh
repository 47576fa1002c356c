#!/bin/sh
# Remakes the DXF fixtures of this folder (run from the repository root, after building fbx_tests in build/).
#   layers.dxf, blocks.dxf                   Debian's python3-ezdxf: make_ezdxf.py
#   blender_3dfaces.dxf, blender_polyface.dxf
#                                            Debian's Blender 3.4, io_export_dxf: make_blender.py export
#   blender_import_written.txt               the writer's peer scene (DxfWrite.PeersReadTheFile keeps it through
#                                            TESS_DXF_WRITTEN) imported by Blender's io_import_dxf:
#                                            make_blender.py import; the test compares it with our reading.
#                                            Blender keeps the face records' dummy (0, 0, 0) points as vertices.
set -e
dir=tests/data/dxf
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
/usr/bin/python3 "$dir/make_ezdxf.py" "$dir"
blender -b --factory-startup --python "$dir/make_blender.py" -- export "$dir"
TESS_DXF_WRITTEN="$tmp/written.dxf" build/tests/fbx_tests --gtest_filter='DxfWrite.PeersReadTheFile'
blender -b --factory-startup --python "$dir/make_blender.py" -- import "$tmp/written.dxf" \
  | grep '^MESH' > "$dir/blender_import_written.txt"
