// Includes the triangle octree and particle modulator headers and writes
// values the header test checks. The octree's cell lists come from test
// buffers: a 2 x 2 x 2 coarse grid of 2 x 2 x 2 bricks, every occupied
// cell listing every triangle, and the coarse voxel (1, 1, 1) empty.
#include "ModulatorFunctions.h"
#define TRIANGLE_OCTREE_CUSTOM_LOOKUPS
#include "TriangleOctreeDefs.h"

StructuredBuffer<TriangleDataRecord> TestTriangles;
uint TestTriangleCount;

uint OctreeBrickLocation(int3 voxel)
{
    if (all(voxel == int3(1, 1, 1))) return 0xFFFFFFFF;
    uint id = uint(voxel.x + voxel.y * 2 + voxel.z * 4);
    return (id * 16) | (3u << 16);
}

void OctreeCellTriangles(uint2 texel, out uint offset, out uint count)
{
    offset = 0;
    count = TestTriangleCount;
}

uint OctreeListedTriangle(uint slot) { return slot; }
TriangleData OctreeTriangle(uint index) { return UnpackTriangleData(TestTriangles[index]); }

#include "TriangleOctreeIntersection.h"
#include "TriangleOctreeCapture.h"

ModulatorRecord Modulator;
float3 ModulatorPosition;
float ModulatorRemaining;
float ModulatorLifespan;
RWStructuredBuffer<float4> Out;

float4 Trace(float3 origin, float3 direction, float maxDistance, uint skip)
{
    float distance;
    float2 weights;
    uint hit = TraceTriangleOctree(origin, direction, maxDistance, skip, distance, weights);
    return float4(hit == OCTREE_NO_TRIANGLE ? -1.0 : float(hit), hit == OCTREE_NO_TRIANGLE ? -1.0 : distance, weights);
}

[numthreads(1, 1, 1)]
void CS()
{
    // The layout the engine writes: every field of the second triangle.
    TriangleData t = UnpackTriangleData(TestTriangles[1]);
    Out[0] = float4(t.m_v2, t.m_uv2.y);
    Out[1] = float4(t.m_materialIndex, TriangleMeshGeometryId(t), TriangleIndexInMesh(t), t.m_objectIndex);
    Out[2] = float4(UnpackTriangleNormal(t.m_normal1), UnpackTriangleColour(t.m_colour2).g);

    // Tracing: the triangles are listed far first in every cell.
    Out[3] = Trace(float3(0.3, 0.3, 0.0), float3(0, 0, 1), 10.0, OCTREE_NO_TRIANGLE);
    Out[4] = Trace(float3(0.3, 0.3, 0.0), float3(0, 0, 1), 10.0, 1);
    Out[5] = Trace(float3(0.3, 0.3, 0.0), float3(0, 0, 1), 0.3, OCTREE_NO_TRIANGLE);
    Out[6] = Trace(float3(0.95, 0.95, 0.0), float3(0, 0, 1), 10.0, OCTREE_NO_TRIANGLE);
    Out[7] = Trace(float3(0.8, 0.8, -1.0), float3(0, 0, 1), 10.0, OCTREE_NO_TRIANGLE);
    Out[8] = Trace(float3(-1.0, 0.3, 0.7), float3(1, 0, 0.00000001), 10.0, OCTREE_NO_TRIANGLE);

    // Grid helpers.
    int3 cell = int3(0, 0, 0);
    float3 crossing = float3(1, 1, 1);
    OctreeGridStep(cell, crossing, float3(1, 1, 1), int3(1, 1, 1));
    int3 cell2 = int3(0, 0, 0);
    float3 crossing2 = float3(0.5, 0.5, 1);
    OctreeGridStep(cell2, crossing2, float3(1, 1, 1), int3(1, 1, 1));
    int3 cell3 = int3(0, 0, 0);
    float3 crossing3 = float3(0.2, 0.5, 0.5);
    OctreeGridStep(cell3, crossing3, float3(1, 1, 1), int3(-1, 1, 1));
    Out[9] = float4(cell.z, cell2.y, cell3.x, crossing3.x);
    Out[10] = float4(OctreeBrickTexel(uint3(5, 6, 7), 32u | (8u << 16), 4), SafeInverseRayDirection(float3(0, -0.000001, 2)).xy);

    // Capture: the record written at the context's offset.
    TriangleData captured = CaptureTriangle(float3(0, 0, 0), float3(1, 0, 0), float3(0, 1, 0), float3(0, 0, 1),
                                            float3(1, 0, 0), float3(0, 0, -1), float2(0, 0), float2(1, 0), float2(0, 1),
                                            float4(1, 0, 0, 1), float4(0, 1, 0, 1), float4(0, 0, 1, 1), true, 0.0, 3, 9);
    WriteCapturedTriangle(1, captured);
    TriangleData plain = CaptureTriangle(float3(0, 0, 0), float3(1, 0, 0), float3(0, 1, 0), float3(1, 0, 0),
                                         float3(1, 0, 0), float3(1, 0, 0), float2(0, 0), float2(1, 0), float2(0, 1),
                                         float4(1, 0, 0, 1), float4(0, 1, 0, 1), float4(0, 0, 1, 1), false, 1.0, 0, 0);
    Out[11] = float4(plain.m_colour0 == 0xFFFFFFFF ? 1 : 0, UnpackTriangleNormal(plain.m_normal0).x,
                     UnpackTriangleNormal(captured.m_normal1).z, 0);

    // Light-list entries: the 32-byte layout, packed and back.
    OctreeLightListEntry light;
    light.m_position = float3(1, 2, 3);
    light.m_colour = float3(4, 5, 6);
    light.m_attenuation = 7;
    light.m_next = 8;
    OctreeLightListRecord packedLight = PackOctreeLightListEntry(light);
    Out[13] = float4(asfloat(packedLight.m_words[0].w), asfloat(packedLight.m_words[1].z), packedLight.m_words[1].w,
                     UnpackOctreeLightListEntry(packedLight).m_colour.z);

    // Modulators: coordinates and factors.
    float4 s = ModulatorSource(Modulator, ModulatorPosition, ModulatorPosition, ModulatorRemaining, ModulatorLifespan);
    Out[12] = float4(ModulatorCoordinate(Modulator, s), ModulatorFactor(Modulator, 0.0), ModulatorFactor(Modulator, 1.0));
}

technique11 Run
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, CS())); }
}
