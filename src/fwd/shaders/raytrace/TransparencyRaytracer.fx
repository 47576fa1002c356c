// The transparency raytracer: every pixel with geometry (depth below
// 0.999999) casts one ray that composites the surfaces it crosses front to
// back, at most 12 of them, stopping once the gathered opacity exceeds
// 0.99. A surface's colour is material colour x vertex colour, lit by the
// packed omni lights; its opacity is its alpha raised towards grazing
// angles: a + (1 - a) x 0.81 x f with f = 0.9 x (1 - |cos|)^5. What is
// left of a ray that leaves the scene sees the sky.
#include "ScreenRaytraceCommon.fxh"

#define TRANSPARENCY_MAX_SURFACES 12
#define TRANSPARENCY_OPAQUE 0.99

[numthreads(8, 8, 1)]
void GeneratePrimaryRaysCS(uint3 id : SV_DispatchThreadID)
{
    uint2 p = id.xy;
    if (!PixelInside(p)) return;
    if (DepthBuffer.Load(int3(p, 0)) >= 0.999999) return;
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
    float3 origin = ray.m_position;
    float3 direction = ray.m_direction;
    uint skip = ray.m_triangleIndex;
    float3 colour = float3(0, 0, 0);
    float opacity = 0.0;
    RayResult first;
    first.m_barycentric = float2(0, 0);
    first.m_triangleIndex = OCTREE_NO_TRIANGLE;
    first.m_location = ray.m_location;
    for (uint i = 0; i < TRANSPARENCY_MAX_SURFACES && opacity <= TRANSPARENCY_OPAQUE; ++i) {
        float h;
        float2 b;
        uint hit = TraceTriangleOctree(origin, direction, OCTREE_FAR_DISTANCE, skip, h, b);
        if (hit == OCTREE_NO_TRIANGLE) {
            colour += (1.0 - opacity) * ScreenSky(direction);
            break;
        }
        if (i == 0) {
            first.m_barycentric = b;
            first.m_triangleIndex = hit;
        }
        float3 position, normal;
        float4 surface = ShadeHit(hit, b, direction, position, normal);
        float f = 0.9 * pow(1.0 - saturate(abs(dot(normal, direction))), 5.0);
        float a = saturate(surface.a);
        float alpha = saturate(a + (1.0 - a) * 0.81 * f);
        colour += (1.0 - opacity) * alpha * surface.rgb;
        opacity += (1.0 - opacity) * alpha;
        origin = position + direction * 0.00005;
        skip = hit;
    }
    RWOutputBuffer[PixelSlot(p)] = float4(colour, opacity);
    RWRayOutputBuffer[PixelSlot(p)] = first;
}

SCREEN_RAYTRACE_COMPUTE(GeneratePrimaryRays, GeneratePrimaryRaysCS)
SCREEN_RAYTRACE_COMPUTE(TraceRays, TraceRaysCS)
SCREEN_RAYTRACE_COMPOSITE
