// Traces rays (grid space) through the octree bound by BindToShader: ray i
// has its origin at RAYBUFFER[2i] and its direction at RAYBUFFER[2i + 1];
// RWHITBUFFER[i] gets the hit triangle's index (as float bits, or the
// no-triangle index) and the distance.
#include "TriangleOctreeIntersection.h"

StructuredBuffer<float4> Rays : RAYBUFFER;
RWStructuredBuffer<float4> RWHits : RWHITBUFFER;
uint RayCount : NUMRAYS;

[numthreads(64, 1, 1)]
void TraceRaysCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= RayCount) return;
    float3 origin = Rays[2 * id.x].xyz;
    float3 direction = Rays[2 * id.x + 1].xyz;
    float distance;
    float2 barycentric;
    uint hit = TraceTriangleOctree(origin, direction, 100.0, OCTREE_NO_TRIANGLE, distance, barycentric);
    RWHits[id.x] = float4(asfloat(hit), distance, barycentric);
}

technique11 TraceRays { pass P0 { SetComputeShader(CompileShader(cs_5_0, TraceRaysCS())); } }
