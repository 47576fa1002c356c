// Test effect: one closest-hit query per ray through a bounding-box
// hierarchy. Rays are (origin, direction) float4 pairs; answers are
// (triangle position as float bits, distance, 0, 0).
#include "BoundingBoxHierarchyWalk.fxh"

struct HierarchyRay {
    float4 m_origin;
    float4 m_direction;
};

StructuredBuffer<HierarchyRay> Rays : RAYBUFFER;
RWStructuredBuffer<float4> Answers : RWANSWERBUFFER;

[numthreads(64, 1, 1)]
void TraceRays(uint3 id : SV_DispatchThreadID)
{
    uint count, stride;
    Rays.GetDimensions(count, stride);
    if (id.x >= count) return;
    HierarchyRay ray = Rays[id.x];
    float t;
    int hit = TraceBoundingBoxHierarchy(ray.m_origin.xyz, ray.m_direction.xyz, 1e30, t);
    Answers[id.x] = float4(asfloat(hit), t, 0, 0);
}

technique11 TraceHierarchyRays
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, TraceRays())); }
}
