// Builds a mesh from bytes and runs polygon and edge operations on it, with control-point and polygon indices
// taken from the input (negative and far out of range among them): bad-polygon removal, polygon removal with
// edges, edge look-ups and additions with and without the caches, adjacency, creases, splitting and merging.
//
// Byte 0: control-point count (0..31). Then operations, each an opcode byte and its operands (signed bytes; a
// 0x7F operand stands for 10^9).
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "fbx_fuzz_input.h"

#include <cstddef>
#include <cstdint>

using namespace Tessarine::fbx;

namespace {

void MeshOpsStep(FbxMesh& mesh, FbxFuzzBytes& in)
{
    bool reversed = false;
    int32_t a = 0;
    int32_t b = 0;
    switch (in.Byte() % 16) {
    case 0: {
        const int32_t size = in.Byte() % 8;
        mesh.BeginPolygon(in.Index(), -1, -1, false);
        for (int32_t i = 0; i < size; ++i) mesh.AddPolygon(in.Index());
        mesh.EndPolygon();
        break;
    }
    case 1:
        mesh.AddPolygon(in.Index());
        break;
    case 2:
        mesh.BuildEdgeArray();
        break;
    case 3:
        (void)mesh.RemovePolygon(in.Index());
        break;
    case 4:
        (void)mesh.RemoveBadPolygons();
        break;
    case 5:
        (void)mesh.FindEdgeIndex(in.Index(), in.Index(), reversed, in.Index());
        break;
    case 6:
        mesh.EdgeVertices(in.Index(), a, b);
        break;
    case 7:
        (void)mesh.EdgeIndexForPolygon(in.Index(), in.Index());
        break;
    case 8:
        (void)mesh.AddEdge(in.Index(), in.Index(), (in.Byte() & 1) != 0);
        break;
    case 9:
        (void)mesh.SetEdge(in.Index(), in.Index(), in.Index(), (in.Byte() & 1) != 0, in.Index());
        break;
    case 10: {
        const uint8_t which = in.Byte() % 6;
        if (which == 0) mesh.BeginEdgeBuilding();
        if (which == 1) mesh.EndEdgeBuilding();
        if (which == 2) mesh.BeginEdgeLookup();
        if (which == 3) mesh.EndEdgeLookup();
        if (which == 4) mesh.BeginEdgeVertexLookup();
        if (which == 5) mesh.EndEdgeVertexLookup();
        break;
    }
    case 11: {
        FbxMeshAdjacency edges;
        FbxMeshAdjacency polygons;
        mesh.BuildEdgeAdjacency(edges, polygons);
        break;
    }
    case 12: {
        FbxDynArray<int32_t> list;
        const int32_t count = in.Byte() % 4;
        for (int32_t i = 0; i < count; ++i) list.Add(in.Index());
        (void)mesh.RemoveEdges(list);
        break;
    }
    case 13:
        (void)mesh.SetEdgeCount(in.Byte() % 64);
        break;
    case 14:
        (void)mesh.SetEdgeForPolygon(in.Index(), in.Index(), in.Index());
        break;
    default: {
        if ((in.Byte() & 1) != 0) {
            (void)mesh.SplitPoints(14);
        } else {
            FbxDynArray<int32_t> map;
            mesh.FindCoincidentControlPoints(map);
            (void)mesh.MergeControlPoints(map);
        }
        (void)mesh.AddEdgeForPolygon(in.Index(), in.Index());
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FbxManager* manager = FbxFuzzManager();
    if (manager == nullptr) return 0;
    FbxFuzzBytes in(data, size);
    FbxMesh* mesh = FbxMesh::Create(manager, "fuzz");
    if (mesh == nullptr) return 0;
    mesh->InitControlPoints(in.Byte() % 32);
    for (int32_t steps = 0; steps < 256 && !in.Done(); ++steps) MeshOpsStep(*mesh, in);
    FbxDynArray<int32_t> bad;
    (void)mesh->CollectBadPolygons(bad);
    mesh->Destroy();
    return 0;
}
