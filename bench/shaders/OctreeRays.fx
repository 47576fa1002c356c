// Benchmark effect: one closest-hit query per grid-space ray through the
// triangle octree. Rays are (origin, direction) float4 pairs; answers are
// (triangle index as float bits, distance, 0, 0).
#include "TriangleOctreeIntersection.h"

struct OctreeBenchRay {
    float4 m_origin;
    float4 m_direction;
};

StructuredBuffer<OctreeBenchRay> OctreeBenchRays : RAYBUFFER;
RWStructuredBuffer<float4> OctreeBenchAnswers : RWANSWERBUFFER;

[numthreads(64, 1, 1)]
void TraceRays(uint3 id : SV_DispatchThreadID)
{
    uint count, stride;
    OctreeBenchRays.GetDimensions(count, stride);
    if (id.x >= count) return;
    OctreeBenchRay ray = OctreeBenchRays[id.x];
    float distance;
    float2 barycentric;
    uint hit = TraceTriangleOctree(ray.m_origin.xyz, ray.m_direction.xyz, 1e30, OCTREE_NO_TRIANGLE, distance, barycentric);
    OctreeBenchAnswers[id.x] = float4(asfloat(hit), distance, 0, 0);
}

technique11 TraceOctreeRays
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, TraceRays())); }
}
