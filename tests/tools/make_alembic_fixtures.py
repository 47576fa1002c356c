#!/usr/bin/env python3
"""Writes the Alembic test archives of tests/data/alembic/.

    python3 tests/tools/make_alembic_fixtures.py [OUT_FOLDER]

The archives are built with tests/tools/abc_ogawa.py; the output is
deterministic (run it twice, get the same bytes). tests/data/alembic/
README.md lists every archive and what it shows.
"""

import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import abc_ogawa as abc  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.join(HERE, "..", "data", "alembic")

# Unit cube: 8 points, 6 quads. Faces are listed counter-clockwise seen
# from outside, then reversed: the stored order is clockwise seen from the
# front, the usual Alembic convention.
CUBE_P = [(-1, -1, -1), (1, -1, -1), (1, 1, -1), (-1, 1, -1),
          (-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1)]
_CUBE_CCW = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4),
             (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
CUBE_FACES = [tuple(reversed(f)) for f in _CUBE_CCW]
CUBE_FACE_NORMALS = [(0, 0, -1), (0, 0, 1), (0, -1, 0),
                     (1, 0, 0), (0, 1, 0), (-1, 0, 0)]
CUBE_FI = [i for f in CUBE_FACES for i in f]
CUBE_FC = [4] * 6
QUAD_UV = [(0, 0), (1, 0), (1, 1), (0, 1)]


def cube_sample(scale=1.0, offset=(0, 0, 0)):
    return {"P": [[c * scale + o for c, o in zip(p, offset)] for p in CUBE_P],
            "faceIndices": CUBE_FI, "faceCounts": CUBE_FC}


def grid(nx, ny, z=lambda x, y: 0.0):
    """(nx+1) x (ny+1) points in the XY plane, nx*ny quads."""
    pts = [[float(i), float(j), z(i, j)] for j in range(ny + 1)
           for i in range(nx + 1)]
    fi = []
    for j in range(ny):
        for i in range(nx):
            a = j * (nx + 1) + i
            fi += [a, a + nx + 1, a + nx + 2, a + 1]  # clockwise from +Z
    return {"P": pts, "faceIndices": fi, "faceCounts": [4] * (nx * ny)}


def write(out, name, arc, **kw):
    data = arc.to_bytes(**kw)
    with open(os.path.join(out, name), "wb") as fh:
        fh.write(data)
    return data


def write_raw(out, name, data):
    with open(os.path.join(out, name), "wb") as fh:
        fh.write(data)


def animated_mesh(out):
    # A 2x2-quad sheet waving in Z: 10 samples at 24 per second from 1.0 s.
    # Points and normals change (two deformer channels: P and N), the
    # topology and UVs do not.
    arc = abc.Archive()
    ts = arc.add_time_sampling(abc.uniform(1.0 / 24.0, 1.0))
    samples, normals = [], []
    for k in range(10):
        s = grid(2, 2, lambda x, y, k=k: 0.25 * math.sin(k * 0.5 + x))
        samples.append(s)
        nz = [0.0, math.sin(k * 0.1), math.cos(k * 0.1)]
        normals.append([nz] * 16)
    abc.add_polymesh(arc.top, "sheet", samples, ts=ts,
                     normals={"scope": "fvr", "samples": normals},
                     uvs={"scope": "vtx",
                          "samples": [[[p[0] / 2, p[1] / 2] for p in samples[0]["P"]]] * 10})
    write(out, "animated_mesh.abc", arc)


def cube_moving(out):
    # /cube_xform translates from (0,0,0) to (2,0,0) over one second
    # (25 samples at 24 per second from 0 s); /cube_xform/cube is a static
    # unit cube (one sample) with per-corner UVs.
    arc = abc.Archive()
    ts = arc.add_time_sampling(abc.uniform(1.0 / 24.0, 0.0))
    xf = abc.add_xform(arc.top, "cube_xform",
                       [[("translate", (2.0 * k / 24.0, 0, 0))] for k in range(25)],
                       ts=ts)
    abc.add_polymesh(xf, "cube", [cube_sample()], ts=0,
                     uvs={"scope": "fvr", "indexed": True,
                          "samples": [(QUAD_UV, [0, 1, 2, 3] * 6)]})
    write(out, "cube_moving.abc", arc)


def mesh_25_samples(out):
    # 25 samples over [1 s, 2 s]: uniform, 1/24 s apart, first at 1.0 s.
    # Sample k is the unit cube scaled by 1 + k/24 (sample 24: twice the
    # size at 2.0 s).
    arc = abc.Archive()
    ts = arc.add_time_sampling(abc.uniform(1.0 / 24.0, 1.0))
    abc.add_polymesh(arc.top, "growing",
                     [cube_sample(1.0 + k / 24.0) for k in range(25)], ts=ts)
    write(out, "mesh_25_samples_1s_2s.abc", arc)


def listing(out):
    # Object listing and channel names: /root/mesh1 is animated (channel
    # "/root/mesh1[P]"), /root/mesh2 static, /root/group/mesh3 animated
    # in P and N, /root/group is a plain object (no schema).
    arc = abc.Archive()
    ts = arc.add_time_sampling(abc.uniform(1.0 / 24.0, 0.0))
    root = abc.add_xform(arc.top, "root", [[("translate", (0, 0, 0))]])
    tri = [[0, 0, 0], [1, 0, 0], [0, 1, 0]]

    def tri_at(k):
        return {"P": [[x, y, z + 0.1 * k] for x, y, z in tri],
                "faceIndices": [0, 2, 1], "faceCounts": [3]}
    abc.add_polymesh(root, "mesh1", [tri_at(k) for k in range(3)], ts=ts)
    abc.add_polymesh(root, "mesh2", [tri_at(0)])
    g = root.add_child("group")
    abc.add_polymesh(g, "mesh3", [tri_at(k) for k in range(3)], ts=ts,
                     normals={"scope": "vtx",
                              "samples": [[[0, 0.1 * k, 1]] * 3 for k in range(3)]})
    write(out, "listing.abc", arc)


def range_0_to_2s(out):
    # A triangle moving up: 48 samples at 24 per second from 0 s. Its
    # sampled range ends at index 48, 2.0 s: animation stack 0 to 2 s.
    arc = abc.Archive()
    ts = arc.add_time_sampling(abc.uniform(1.0 / 24.0, 0.0))
    abc.add_polymesh(arc.top, "tri", [
        {"P": [[0, k / 24.0, 0], [1, k / 24.0, 0], [0, 1 + k / 24.0, 0]],
         "faceIndices": [0, 2, 1], "faceCounts": [3]} for k in range(48)], ts=ts)
    write(out, "range_0_to_2s.abc", arc)


def other_schemas(out):
    # Schemas the scene import recognises but does not turn into meshes:
    # an animated subdivision surface (3 samples), linear curves, a NURBS
    # patch, points, a camera, and a face set under a polygon mesh.
    arc = abc.Archive()
    ts = arc.add_time_sampling(abc.uniform(1.0 / 24.0, 0.0))
    abc.add_subd(arc.top, "subd", [cube_sample(1 + 0.5 * k) for k in range(3)],
                 ts=ts, scheme="catmull-clark")
    abc.add_curves(arc.top, "curves",
                   [[[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 0, 1], [0, 1, 1]]], [3, 2])
    grid16 = [[float(i), float(j), 0.0] for j in range(4) for i in range(4)]
    abc.add_nupatch(arc.top, "nurbs", [grid16], 4, 4)
    abc.add_points(arc.top, "points", [[[0, 0, 0], [1, 2, 3]]])
    abc.add_camera(arc.top, "camera", [35.0, 50.0], ts=ts)
    m = abc.add_polymesh(arc.top, "mesh_with_faceset", [cube_sample()])
    abc.add_faceset(m, "top_faces", [4], exclusive=1)
    write(out, "other_schemas.abc", arc)


def normals_by_scope(out):
    # One static cube per way of storing normals.
    arc = abc.Archive()
    vtx = [[c / math.sqrt(3) for c in p] for p in CUBE_P]
    fvr = [CUBE_FACE_NORMALS[f] for f in range(6) for _ in range(4)]
    cases = [
        ("n_vtx", {"scope": "vtx", "samples": [vtx]}),
        ("n_fvr", {"scope": "fvr", "samples": [fvr]}),
        ("n_fvr_indexed", {"scope": "fvr", "indexed": True,
                           "samples": [(CUBE_FACE_NORMALS,
                                        [f for f in range(6) for _ in range(4)])]}),
        ("n_var_points", {"scope": "var", "samples": [vtx]}),
        ("n_var_faces", {"scope": "var", "samples": [CUBE_FACE_NORMALS]}),
        ("n_uni", {"scope": "uni", "samples": [CUBE_FACE_NORMALS]}),
        ("n_con", {"scope": "con", "samples": [[(0, 0, 1)]]}),
        ("n_none", None),
    ]
    for name, layout in cases:
        abc.add_polymesh(arc.top, name, [cube_sample()], normals=layout)
    write(out, "normals_by_scope.abc", arc)


def uvs(out):
    arc = abc.Archive()
    # Per corner, not indexed: 24 values.
    abc.add_polymesh(arc.top, "uv_fvr", [cube_sample()],
                     uvs={"scope": "fvr", "samples": [QUAD_UV * 6]})
    # Per corner, indexed: 4 values, 24 indices.
    abc.add_polymesh(arc.top, "uv_fvr_indexed", [cube_sample()],
                     uvs={"scope": "fvr", "indexed": True,
                          "samples": [(QUAD_UV, [0, 1, 2, 3] * 6)]})
    # Per point: 8 values.
    abc.add_polymesh(arc.top, "uv_vtx", [cube_sample()],
                     uvs={"scope": "vtx",
                          "samples": [[[(p[0] + 1) / 2, (p[1] + 1) / 2] for p in CUBE_P]]})
    write(out, "uvs.abc", arc)


def transforms(out):
    arc = abc.Archive()
    # A mesh under a (0, 5, 0) parent.
    p = abc.add_xform(arc.top, "parent", [[("translate", (0, 5, 0))]])
    abc.add_polymesh(p, "child_mesh", [cube_sample()])
    # Two levels: (1, 0, 0) then (0, 2, 0): world row 3 = (1, 2, 0, 1).
    a = abc.add_xform(arc.top, "a", [[("translate", (1, 0, 0))]])
    b = abc.add_xform(a, "b", [[("translate", (0, 2, 0))]])
    abc.add_polymesh(b, "leaf_mesh", [cube_sample()])
    # Operation chain: translate (3,0,0), rotate Y 90 degrees, scale 2.
    # A point is scaled, then rotated, then translated.
    abc.add_xform(arc.top, "ops_chain", [[("translate", (3, 0, 0)),
                                          ("rotateY", (90.0,)),
                                          ("scale", (2, 2, 2))]])
    # Rotation about an axis, a matrix operation and a pivot hint.
    abc.add_xform(arc.top, "axis_rotate", [[("rotate", (0, 0, 1, 45.0)),
                                            ("translate", (0, 1, 0))]],
                  hints=[0, 3])
    abc.add_xform(arc.top, "matrix_op", [[("matrix", (1, 0, 0, 0, 0, 1, 0, 0,
                                                      0, 0, 1, 0, 4, 5, 6, 1))]])
    # Does not inherit its parent's matrix.
    n = abc.add_xform(arc.top, "outer", [[("translate", (10, 0, 0))]])
    abc.add_xform(n, "no_inherit", [[("translate", (0, 0, 1))]], inherits=False)
    # Identity: no .ops, no .vals, no isNotConstantIdentity.
    abc.add_xform(arc.top, "identity", [[]])
    # Constant transform under an animated one: animated by inheritance.
    ts = arc.add_time_sampling(abc.uniform(1.0 / 24.0, 0.0))
    an = abc.add_xform(arc.top, "animated", [[("rotateZ", (k * 15.0,))]
                                             for k in range(4)], ts=ts)
    abc.add_xform(an, "constant_below", [[("scale", (1, 1, 1))]])
    write(out, "transforms.abc", arc)


def static_under_animated(out):
    # A static mesh (one sample) under a transform with 48 samples at 24
    # per second from 0.5 s, itself under a static transform: the mesh's
    # sample count is 48, it is animated through its parent.
    arc = abc.Archive()
    ts = arc.add_time_sampling(abc.uniform(1.0 / 24.0, 0.5))
    top = abc.add_xform(arc.top, "root_xform", [[("translate", (0, 0, 0))]])
    mid = abc.add_xform(top, "spin", [[("rotateY", (k * 7.5,))] for k in range(48)],
                        ts=ts)
    abc.add_polymesh(mid, "static_mesh", [cube_sample()])
    write(out, "static_mesh_under_animated_xform.abc", arc)


def materials(out):
    arc = abc.Archive()
    mats = arc.top.add_child("materials")
    abc.add_material(
        mats, "lambert1",
        shaders={"maya.surface": "lambert"},
        terminals={"maya.surface": "lambert1_shader.outColor"},
        nodes={
            "tex": {"target": "maya", "type": "file",
                    "params": {"fileTextureName": "textures/checker.png"}},
            "lambert1_shader": {"target": "maya", "type": "lambert",
                                "params": {"color": [0.2, 0.4, 0.6],
                                           "diffuse": 0.8,
                                           "ambientColor": [0.1, 0.1, 0.1],
                                           "incandescence": [0.0, 0.0, 0.5],
                                           "transparency": [0.25, 0.25, 0.25],
                                           "specularColor": [1.0, 1.0, 1.0]},
                                "connections": {"color": "tex.outColor"}}})
    abc.add_material(
        mats, "phong1",
        nodes={"phong1_shader": {"target": "maya", "type": "phong",
                                 "params": {"color": [1.0, 0.0, 0.0],
                                            "specularColor": [0.5, 0.5, 0.5],
                                            "cosinePower": 20.0}}})
    for name, ecc in (("ecc_0_3", 0.3), ("ecc_0_01", 0.01), ("ecc_0_05", 0.05),
                      ("ecc_0_9", 0.9)):
        abc.add_material(
            mats, name,
            nodes={"p": {"target": "maya", "type": "phong",
                         "params": {"eccentricity": ecc}}})
    abc.add_material(
        mats, "blinn1",
        nodes={"b": {"target": "maya", "type": "blinn",
                     "params": {"color": [0.0, 1.0, 0.0], "cosinePower": 8.0}}})
    abc.add_material(
        mats, "wide_texture",
        nodes={"wtex": {"target": "maya", "type": "file",
                        "params": {"fileTextureName":
                                   {"pod": "wstring", "value": ["textures/w\u00e4nd.png"]}}},
               "lam": {"target": "maya", "type": "lambert",
                       "connections": {"color": "wtex.outColor"}}})
    # "file" after the shader: no texture is connected.
    abc.add_material(
        mats, "file_after_shader",
        nodes={"lam": {"target": "maya", "type": "lambert",
                       "connections": {"color": "late.outColor"}},
               "late": {"target": "maya", "type": "file",
                        "params": {"fileTextureName": "late.png"}}})
    abc.add_material(mats, "no_shader",
                     nodes={"only_file": {"target": "maya", "type": "file",
                                          "params": {"fileTextureName": "x.png"}}})
    abc.add_polymesh(arc.top, "assigned", [cube_sample()],
                     material_assign="/materials/lambert1")
    abc.add_polymesh(arc.top, "unassigned", [cube_sample()])
    abc.add_polymesh(arc.top, "assigned_missing", [cube_sample()],
                     material_assign="/materials/not_there")
    write(out, "materials.abc", arc)


def samplings(out):
    arc = abc.Archive()
    uni = arc.add_time_sampling(abc.uniform(0.25, 0.5))
    cyc = arc.add_time_sampling(abc.cyclic(1.0, [0.0, 0.25]))
    acy = arc.add_time_sampling(abc.acyclic([0.0, 0.1, 0.5, 1.7]))
    abc.add_polymesh(arc.top, "mesh_uniform",
                     [cube_sample(1 + k) for k in range(5)], ts=uni)
    abc.add_polymesh(arc.top, "mesh_cyclic",
                     [cube_sample(1 + k) for k in range(6)], ts=cyc)
    abc.add_polymesh(arc.top, "mesh_acyclic",
                     [cube_sample(1 + k) for k in range(4)], ts=acy)
    # Samples A A B C D D: n = 6, first changed 2, last changed 4, four
    # stored slots (A, B, C, D).
    abc.add_polymesh(arc.top, "mesh_compacted",
                     [cube_sample(s) for s in (1, 1, 2, 3, 4, 4)], ts=uni)
    # Plain scalar properties on each sampling, values = sample index.
    o = arc.top.add_child("values")
    for name, t, n in (("on_uniform", uni, 5), ("on_cyclic", cyc, 6),
                       ("on_acyclic", acy, 4)):
        o.props.add_scalar(name, "float64", 1, t, samples=[[float(i)] for i in range(n)])
    write(out, "samplings.abc", arc)


def layout_variants(out):
    # Container and property encodings a reader must accept.
    arc = abc.Archive({"_ai_AlembicVersion": "Alembic 1.8.12",
                       "_ai_Application": "fixture writer",
                       "_ai_DCC_FPS": "24"})
    ts = arc.add_time_sampling(abc.uniform(1.0 / 24.0))
    o = arc.top.add_child("props", {"note": "x" * 300})  # inline metadata
    p = o.props
    p.add_array("strings", "string", 1, samples=[["alpha", "", "gamma"]])
    p.add_array("empty_strings", "string", 1, samples=[[]])
    p.add_scalar("wide", "wstring", 2, samples=[["ab", "\u00e9\u4e2d"]])
    p.add_array("halves", "float16", 1, samples=[[0.5, -2.0, 65504.0]])
    p.add_array("big", "uint64", 1, samples=[[2 ** 63 + 1, 7]])
    p.add_array("single_element", "int32", 1, ts, samples=[[k] for k in range(3)])
    p.add_array("sometimes_empty", "float32", 3, ts,
                samples=[[[1, 2, 3]], [], [[4, 5, 6], [7, 8, 9]]])
    # 300 samples: the record needs 2-byte sizes.
    p.add_scalar("many", "int16", 1, ts, samples=[[k] for k in range(300)])
    p.add_scalar("long_metadata", "int8", 1,
                 metadata={"comment": "y" * 280}, samples=[[5]])
    c = p.add_compound("nested", {"kind": "compound"})
    c.add_compound("deeper").add_scalar("leaf", "uint8", 4, samples=[[1, 2, 3, 4]])
    p.add_compound("empty_compound")
    # Wide .vals: a transform with 86 translate ops (258 channels) keeps its
    # values in an array.
    abc.add_xform(arc.top, "many_ops", [[("translate", (0.5, 0, 0))] * 86])
    write(out, "layout_variants.abc", arc)
    # The same archive without the indexed-metadata table.
    write(out, "layout_inline_metadata.abc", arc, index_metadata=False)


def malformed(out):
    # Good base: a mesh under a transform, with the layout known.
    arc = abc.Archive()
    ts = arc.add_time_sampling(abc.uniform(1.0 / 24.0))
    xf = abc.add_xform(arc.top, "xf", [[("translate", (0, 5, 0))]])
    abc.add_polymesh(xf, "mesh", [cube_sample(1 + k) for k in range(3)], ts=ts,
                     uvs={"scope": "fvr", "indexed": True,
                          "samples": [(QUAD_UV, [0, 1, 2, 3] * 6)]})
    good, lay = abc.write_with_layout(arc)
    write_raw(out, "base_for_malformed.abc", good)

    def patched(pos, fmt, value):
        b = bytearray(good)
        struct.pack_into(fmt, b, pos, value)
        return bytes(b)

    def group_child_pos(group_off, index):
        return group_off + 8 + 8 * index
    # Truncations.
    write_raw(out, "truncated_header.abc", good[:12])
    write_raw(out, "truncated_half.abc", good[:len(good) // 2])
    write_raw(out, "truncated_last_byte.abc", good[:-1])
    # Not cleanly closed (frozen byte 0), other container version, HDF5.
    write_raw(out, "not_frozen.abc", good[:5] + b"\x00" + good[6:])
    write_raw(out, "bad_version.abc", good[:6] + b"\x00\x02" + good[8:])
    write_raw(out, "hdf5_signature.abc",
              b"\x89HDF\r\n\x1a\n" + b"\x00" * 56)
    # Root offset past the end of the file.
    write_raw(out, "root_past_end.abc", patched(8, "<Q", len(good) + 64))
    # Root offset inside the header.
    write_raw(out, "root_in_header.abc", patched(8, "<Q", 4))
    # P's first slot points past the end.
    p_group = lay["/xf/mesh:.geom/P"]
    write_raw(out, "sample_past_end.abc",
              patched(group_child_pos(p_group, 0), "<Q",
                      (len(good) + 100) | abc.DATA_BIT))
    # P's first sample block claims 2^40 bytes.
    p_slot0 = struct.unpack_from("<Q", good, group_child_pos(p_group, 0))[0] & ~abc.DATA_BIT
    write_raw(out, "sample_size_huge.abc", patched(p_slot0, "<Q", 1 << 40))
    # The top object's group claims 2^61 children.
    write_raw(out, "group_count_huge.abc", patched(lay["/"], "<Q", 1 << 61))
    # Sentinel reference ("not yet placed") as the top object.
    root = lay["root"]
    write_raw(out, "sentinel_reference.abc",
              patched(group_child_pos(root, 2), "<Q", 0x7FFFFFFFFFFFFFFF))
    # Loops: /xf's object group lists the top object as its child object
    # slot... (top object -> xf -> top object ...).
    xf_group = lay["/xf"]
    # xf's children: [top compound, mesh object, headers]; point the mesh
    # object reference at the top object.
    write_raw(out, "object_loop.abc",
              patched(group_child_pos(xf_group, 1), "<Q", lay["/"]))
    # An object group whose child object is itself.
    write_raw(out, "object_self_loop.abc",
              patched(group_child_pos(xf_group, 1), "<Q", xf_group))
    # The "uv" compound inside .geom is .geom itself: .geom -> uv -> uv ...
    geom = lay["/xf/mesh:.geom"]
    write_raw(out, "compound_loop.abc",
              patched(group_child_pos(geom, 4), "<Q", geom))
    # A property group reference that points at a data block (wrong kind).
    write_raw(out, "wrong_node_kind.abc",
              patched(group_child_pos(geom, 1), "<Q", p_slot0 | abc.DATA_BIT))
    # Bad info words and counts in the .geom headers block.
    geom_count = struct.unpack_from("<Q", good, geom)[0]
    hdr_ref = struct.unpack_from("<Q", good, group_child_pos(geom, geom_count - 1))[0]
    hdr = hdr_ref & ~abc.DATA_BIT
    info0 = struct.unpack_from("<I", good, hdr + 8)[0]
    write_raw(out, "bad_size_hint.abc", patched(hdr + 8, "<I", info0 | 0xC))
    write_raw(out, "bad_pod_type.abc", patched(hdr + 8, "<I", (info0 & ~0xF0) | 0xE0))
    write_raw(out, "zero_extent.abc", patched(hdr + 8, "<I", info0 & ~0xFF000))
    write_raw(out, "metadata_index_past_table.abc",
              patched(hdr + 8, "<I", (info0 & ~0x0FF00000) | (200 << 20)))
    # A time-sampling index past the table: P's record, which carries
    # bit 8 (time sampling follows).
    recs = good[hdr + 8:hdr + 8 + struct.unpack_from("<Q", good, hdr)[0]]
    pos = recs.find(b"\x01P")  # name length 1, "P"
    assert pos > 0 and recs[pos - 1] == 1, (pos, recs.hex())
    # P record: info(4) n(1) [f l](2) t(1) namelen(1) name: t sits right
    # before the name length.
    write_raw(out, "time_sampling_index_past_table.abc",
              patched(hdr + 8 + pos - 1, "<B", 9))
    # Root with only 5 children.
    write_raw(out, "root_five_children.abc", patched(root, "<Q", 5))


MALFORMED_PREFIXES = ("truncated_", "not_frozen", "bad_", "hdf5_", "root_",
                      "sample_", "group_count", "sentinel", "object_",
                      "compound_loop", "wrong_node", "zero_extent",
                      "metadata_index", "time_sampling_index")


def check(out):
    """Every valid archive reads back with the Python reader; every
    malformed one is refused."""
    for name in sorted(os.listdir(out)):
        if not name.endswith(".abc"):
            continue
        bad = name.startswith(MALFORMED_PREFIXES)
        try:
            abc.read_file(os.path.join(out, name))
            ok = True
        except (ValueError, struct.error, UnicodeDecodeError):
            ok = False
        if ok == bad:
            raise SystemExit("%s: read %s" % (name, "succeeded" if ok else "failed"))


def main(argv):
    out = argv[1] if len(argv) > 1 else DEFAULT_OUT
    os.makedirs(out, exist_ok=True)
    for f in (animated_mesh, listing, range_0_to_2s, other_schemas, cube_moving, mesh_25_samples, normals_by_scope,
              uvs, transforms, static_under_animated, materials, samplings,
              layout_variants, malformed):
        f(out)
    check(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
