// The photon visualiser's effect over a test octree of one cell that lists
// every triangle of TESTTRIANGLES.
#define TRIANGLE_OCTREE_CUSTOM_LOOKUPS
#include "TriangleOctreeDefs.h"

StructuredBuffer<TriangleDataRecord> TestTriangles : TESTTRIANGLES;
uint TestTriangleCount : TESTTRIANGLECOUNT;

uint OctreeBrickLocation(int3 voxel) { return 0; }
void OctreeCellTriangles(uint2 texel, out uint offset, out uint count)
{
    offset = 0;
    count = TestTriangleCount;
}
uint OctreeListedTriangle(uint slot) { return slot; }
TriangleData OctreeTriangle(uint index) { return UnpackTriangleData(TestTriangles[index]); }

#include "PhotonVisualiserShader.fx"
