// Runs the CSG cut rules over a test octree of one cell that lists every
// triangle: one thread per ray, the visible triangle index (or -1) and its
// distance out.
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

#include "CSGTrace.fxh"

struct CSGTestRay {
    float4 origin;
    float4 direction;
};

StructuredBuffer<CSGTestRay> TestRays : TESTRAYS;
RWStructuredBuffer<float2> TestHits : RWTESTHITS;
uint TestRayCount : TESTRAYCOUNT;

[numthreads(64, 1, 1)]
void TraceCSGRaysCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= TestRayCount) return;
    float distance;
    float2 barycentric;
    uint hit = TraceCSG(TestRays[id.x].origin.xyz, TestRays[id.x].direction.xyz, OCTREE_NO_TRIANGLE, distance,
                        barycentric);
    TestHits[id.x] = float2(asfloat(hit), distance);
}

technique11 TraceCSGRays { pass p0 { SetComputeShader(CompileShader(cs_5_0, TraceCSGRaysCS())); } }
