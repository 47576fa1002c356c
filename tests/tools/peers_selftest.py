#!/usr/bin/env python3
"""Self-check of the two Python format peers: the Alembic Ogawa writer and
reader (sample keys, the reference layout, a round trip of every schema and
sampling kind) and the Maya cache writer and reader (both widths, both
cache kinds, the stream form, every data type; descriptions checked with
xmllint when it is installed). Exit status 0 when both pass."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import abc_ogawa  # noqa: E402
import maya_cache  # noqa: E402

abc_ogawa.selftest()
maya_cache.selftest()
