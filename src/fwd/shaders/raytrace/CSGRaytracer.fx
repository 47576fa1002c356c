// The CSG raytracer: cut objects (bits of CUTOBJECTIDMASK by triangle
// object index) are subtracted from the other geometry. Along a ray two
// crossing counters start at 0, the cut depth and the solid depth. A
// triangle is the visible surface when it is
//   front-facing (dot(direction, face normal) <= 0), not cut, and the ray
//   is outside every cut object (cut depth <= 0), or
//   cut, back-facing and inside solid geometry (solid depth > 0): the cut's
//   inner wall.
// Otherwise its kind's counter goes up by one for a front face, down by one
// for a back face, and the ray goes on 0.00005 past the hit.
//
// Primary rays are cast on a grid of RAYSUBDIVISIONSIZE (4) pixels (and the
// last row and column); a pixel half way between traced corners S apart
// gets a ray of its own when those corners hit different triangles (S = 4,
// then 2). Hits are shaded (SurfaceColour x direct light); surfaces with a
// specularity send a mirror ray, followed for three bounces, its colour
// added times the specularity of the surface it left; rays that leave the
// scene (primary or mirrored) take the sky's colour. Untraced pixels take
// the bilinear blend of their traced corners.
#include "ScreenRaytraceCommon.fxh"
#include "CSGTrace.fxh"

uint RaySubdivisionSize : RAYSUBDIVISIONSIZE;
uint IsLastBounce : ISLASTBOUNCE;

bool OnGrid(uint v, uint last, uint step) { return v == last || (v % step) == 0; }

[numthreads(8, 8, 1)]
void GeneratePrimaryRaysCS(uint3 id : SV_DispatchThreadID)
{
    uint2 p = id.xy;
    if (!PixelInside(p)) return;
    uint step = max(RaySubdivisionSize, 1u);
    if (!OnGrid(p.x, OutputBufferWidth - 1, step) || !OnGrid(p.y, OutputBufferHeight - 1, step)) return;
    float3 origin, direction;
    CameraRay(p, origin, direction);
    AppendRay(origin, direction, PixelLocation(p), OCTREE_NO_TRIANGLE);
}

[numthreads(64, 1, 1)]
void TraceRaysCS(uint3 id : SV_DispatchThreadID)
{
    uint capacity, stride;
    RayBuffer.GetDimensions(capacity, stride);
    if (id.x >= min(CountedRays(), capacity)) return;
    ScreenRay ray = UnpackRay(RayBuffer[id.x]);
    uint2 p = LocationPixel(ray.m_location);
    if (!PixelInside(p)) return;
    float distance;
    float2 b;
    uint hit = TraceCSG(ray.m_position, ray.m_direction, ray.m_triangleIndex, distance, b);
    RayResult r;
    r.m_barycentric = b;
    r.m_triangleIndex = hit;
    r.m_location = ray.m_location;
    RWRayOutputBuffer[PixelSlot(p)] = r;
}

// The corners of a pixel's cell of size step (clamped to the frame).
void CellCorners(uint2 p, uint step, out uint2 lo, out uint2 hi)
{
    lo = p - p % step;
    hi = min(lo + step, uint2(OutputBufferWidth, OutputBufferHeight) - 1);
}

[numthreads(8, 8, 1)]
void GenerateAdditionalPrimaryRaysCS(uint3 id : SV_DispatchThreadID)
{
    uint2 p = id.xy;
    if (!PixelInside(p)) return;
    uint step = max(RaySubdivisionSize, 2u), half = step / 2;
    if ((p.x % half) != 0 && p.x != OutputBufferWidth - 1) return;
    if ((p.y % half) != 0 && p.y != OutputBufferHeight - 1) return;
    if (RayOutputBuffer[PixelSlot(p)].m_location != 0xFFFFFFFF) return;
    uint2 lo, hi;
    CellCorners(p, step, lo, hi);
    uint t00 = RayOutputBuffer[PixelSlot(lo)].m_triangleIndex;
    uint t10 = RayOutputBuffer[PixelSlot(uint2(hi.x, lo.y))].m_triangleIndex;
    uint t01 = RayOutputBuffer[PixelSlot(uint2(lo.x, hi.y))].m_triangleIndex;
    uint t11 = RayOutputBuffer[PixelSlot(hi)].m_triangleIndex;
    if (t00 == t10 && t00 == t01 && t00 == t11) return;
    float3 origin, direction;
    CameraRay(p, origin, direction);
    AppendRay(origin, direction, PixelLocation(p), OCTREE_NO_TRIANGLE);
}

float Specularity(uint triangleIndex)
{
    if (triangleIndex == OCTREE_NO_TRIANGLE) return 1.0;
    return saturate(HitMaterial(OctreeTriangle(triangleIndex)).m_specularity);
}

[numthreads(8, 8, 1)]
void GenerateFirstBounceRaysCS(uint3 id : SV_DispatchThreadID)
{
    uint2 p = id.xy;
    if (!PixelInside(p)) return;
    RayResult r = RayOutputBuffer[PixelSlot(p)];
    if (r.m_location == 0xFFFFFFFF) return;
    float3 origin, direction;
    CameraRay(p, origin, direction);
    if (r.m_triangleIndex == OCTREE_NO_TRIANGLE) {
        RWOutputBuffer[PixelSlot(p)] = float4(ScreenSky(direction), 1.0);
        return;
    }
    float3 position, normal;
    float4 colour = ShadeHit(r.m_triangleIndex, r.m_barycentric, direction, position, normal);
    float shine = Specularity(r.m_triangleIndex);
    RWOutputBuffer[PixelSlot(p)] = float4(colour.rgb * (1.0 - shine), 1.0);
    if (shine > 0.0) AppendRay(position, reflect(direction, normal), PixelLocation(p), r.m_triangleIndex);
}

[numthreads(64, 1, 1)]
void TraceReflectionRaysCS(uint3 id : SV_DispatchThreadID)
{
    uint capacity, stride;
    RayBuffer.GetDimensions(capacity, stride);
    if (id.x >= min(CountedRays(), capacity)) return;
    ScreenRay ray = UnpackRay(RayBuffer[id.x]);
    uint2 p = LocationPixel(ray.m_location);
    if (!PixelInside(p)) return;
    float weight = Specularity(ray.m_triangleIndex);
    float distance;
    float2 b;
    uint hit = TraceCSG(ray.m_position, ray.m_direction, ray.m_triangleIndex, distance, b);
    if (hit == OCTREE_NO_TRIANGLE) {
        RWOutputBuffer[PixelSlot(p)] += float4(ScreenSky(ray.m_direction) * weight, 0.0);
        return;
    }
    float3 position, normal;
    float4 colour = ShadeHit(hit, b, ray.m_direction, position, normal);
    float shine = Specularity(hit);
    float keep = IsLastBounce != 0 ? 1.0 : 1.0 - shine;
    RWOutputBuffer[PixelSlot(p)] += float4(colour.rgb * weight * keep, 0.0);
    if (IsLastBounce == 0 && shine > 0.0) AppendRay(position, reflect(ray.m_direction, normal), ray.m_location, hit);
}

[numthreads(8, 8, 1)]
void InterpolateRayResultsCS(uint3 id : SV_DispatchThreadID)
{
    uint2 p = id.xy;
    if (!PixelInside(p)) return;
    uint slot = PixelSlot(p);
    if (RWRayOutputBuffer[slot].m_location != 0xFFFFFFFF) return;
    uint step = max(RaySubdivisionSize, 1u);
    uint2 lo, hi;
    CellCorners(p, step, lo, hi);
    uint2 corners[4] = {lo, uint2(hi.x, lo.y), uint2(lo.x, hi.y), hi};
    uint first = RWRayOutputBuffer[PixelSlot(lo)].m_triangleIndex;
    for (uint k = 0; k < 4; ++k) {
        RayResult c = RWRayOutputBuffer[PixelSlot(corners[k])];
        // A corner without a ray, or corners on different triangles (the
        // finer step takes over): not here.
        if (c.m_location == 0xFFFFFFFF || (step > 2 && c.m_triangleIndex != first)) return;
    }
    float2 span = max(float2(hi - lo), 1.0);
    float2 f = saturate((float2(p) - float2(lo)) / span);
    float4 top = lerp(RWOutputBuffer[PixelSlot(corners[0])], RWOutputBuffer[PixelSlot(corners[1])], f.x);
    float4 bottom = lerp(RWOutputBuffer[PixelSlot(corners[2])], RWOutputBuffer[PixelSlot(corners[3])], f.x);
    RWOutputBuffer[slot] = lerp(top, bottom, f.y);
}

SCREEN_RAYTRACE_COMPUTE(GeneratePrimaryRays, GeneratePrimaryRaysCS)
SCREEN_RAYTRACE_COMPUTE(TraceRays, TraceRaysCS)
SCREEN_RAYTRACE_COMPUTE(GenerateAdditionalPrimaryRays, GenerateAdditionalPrimaryRaysCS)
SCREEN_RAYTRACE_COMPUTE(GenerateFirstBounceRays, GenerateFirstBounceRaysCS)
SCREEN_RAYTRACE_COMPUTE(TraceReflectionRays, TraceReflectionRaysCS)
SCREEN_RAYTRACE_COMPUTE(InterpolateRayResults, InterpolateRayResultsCS)
SCREEN_RAYTRACE_COMPOSITE
