// What the screen raytracers share: the ray, ray-result and colour
// records, the camera rays through pixel centres (in the octree's grid
// space), and the shading of a hit: Lambert lighting from the packed omni
// lights (grid space, smooth falloff between the inner and outer
// attenuation distances) plus the scene's ambient colour, times the
// surface colour (material colour x vertex colour). Rays that leave the
// scene see the linked sky box.
//   ray     32 bytes: position float3, direction float3, location
//           (y << 16 | x), triangle index (the one the ray leaves)
//   result  16 bytes: barycentrics, triangle (-1 none), location (-1 when
//           the pixel has no traced ray)
#ifndef SCREEN_RAYTRACE_COMMON_FXH
#define SCREEN_RAYTRACE_COMMON_FXH

#include "DeferredLightingStructures.h"
#include "ShaderSharedStructures.h"
#include "TriangleOctreeIntersection.h"
#include "RaytraceSky.fxh"

cbuffer DeferredLightBuffer
{
    DeferredLight DeferredLights[DEFERRED_MAX_LIGHTS_PER_BUFFER];
    uint NumDeferredLights;
};

float4x4 ViewInverse : VIEWINVERSE;
float3 EyePosition : EYEPOSITION;
float2 InverseProjectionScale : INVERSEPROJECTIONSCALE;
uint OutputBufferWidth : OUTPUTBUFFERWIDTH;
uint OutputBufferHeight : OUTPUTBUFFERHEIGHT;
float4 SceneAmbientColour : SCENEAMBIENTCOLOUR;

struct RayRecord {
    uint4 m_a; // position xyz, direction x
    uint4 m_b; // direction yz, location, triangle index
};

struct RayResult {
    float2 m_barycentric;
    uint m_triangleIndex;
    uint m_location;
};

struct ScreenRay {
    float3 m_position;
    float3 m_direction;
    uint m_location;
    uint m_triangleIndex;
};

ScreenRay UnpackRay(RayRecord r)
{
    ScreenRay ray;
    ray.m_position = asfloat(r.m_a.xyz);
    ray.m_direction = asfloat(uint3(r.m_a.w, r.m_b.xy));
    ray.m_location = r.m_b.z;
    ray.m_triangleIndex = r.m_b.w;
    return ray;
}

RayRecord PackRay(float3 position, float3 direction, uint location, uint triangleIndex)
{
    RayRecord r;
    r.m_a = uint4(asuint(position), asuint(direction.x));
    r.m_b = uint4(asuint(direction.yz), location, triangleIndex);
    return r;
}

StructuredBuffer<MaterialProperties> Materials : MATERIALPARAMETERSBUFFER;
RWStructuredBuffer<RayRecord> RWRayBuffer : RWRAYBUFFER;
StructuredBuffer<RayRecord> RayBuffer : RAYBUFFER;
RWStructuredBuffer<RayResult> RWRayOutputBuffer : RWRAYOUTPUTBUFFER;
StructuredBuffer<RayResult> RayOutputBuffer : RAYOUTPUTBUFFER;
RWStructuredBuffer<float4> RWOutputBuffer : RWOUTPUTBUFFER;
StructuredBuffer<float4> OutputBuffer : OUTPUTBUFFER;
ByteAddressBuffer CountBuffer : COUNTBUFFER;
Texture2D<float> DepthBuffer : DEPTHBUFFER;

uint PixelLocation(uint2 p) { return (p.y << 16) | p.x; }
uint2 LocationPixel(uint location) { return uint2(location & 0xFFFF, location >> 16); }
uint PixelSlot(uint2 p) { return p.y * OutputBufferWidth + p.x; }
bool PixelInside(uint2 p) { return p.x < OutputBufferWidth && p.y < OutputBufferHeight; }
uint CountedRays() { return CountBuffer.Load(0); }

// The camera ray through a pixel's centre, in grid space.
void CameraRay(uint2 pixel, out float3 origin, out float3 direction)
{
    float2 ndc = (float2(pixel) + 0.5) / float2(OutputBufferWidth, OutputBufferHeight) * 2.0 - 1.0;
    ndc.y = -ndc.y;
    float3 view = float3(ndc * InverseProjectionScale, 1.0);
    float3 world = mul(float4(view, 0.0), ViewInverse).xyz;
    origin = mul(float4(EyePosition, 1.0), WorldToGridTransform).xyz;
    float3 d = mul(float4(world, 0.0), WorldToGridTransform).xyz;
    float l = length(d);
    direction = l > 0.0 ? d / l : float3(0, 0, 1);
}

// Appends a ray; the counter may run past the buffer, the slot never does.
void AppendRay(float3 position, float3 direction, uint location, uint triangleIndex)
{
    uint slot = RWRayBuffer.IncrementCounter();
    uint capacity, stride;
    RWRayBuffer.GetDimensions(capacity, stride);
    if (slot < capacity) RWRayBuffer[slot] = PackRay(position, direction, location, triangleIndex);
}

MaterialProperties HitMaterial(TriangleData tri)
{
    uint count, stride;
    Materials.GetDimensions(count, stride);
    MaterialProperties m = Materials[min(tri.m_materialIndex, max(count, 1u) - 1)];
    if (count == 0) {
        m.m_colour = float4(1, 1, 1, 1);
        m.m_specularity = 0.0;
    }
    return m;
}

float4 InterpolatedVertexColour(TriangleData tri, float2 b)
{
    if (tri.m_colour0 == 0xFFFFFFFF) return float4(1, 1, 1, 1);
    float w = 1.0 - b.x - b.y;
    return UnpackTriangleColour(tri.m_colour0) * w + UnpackTriangleColour(tri.m_colour1) * b.x +
           UnpackTriangleColour(tri.m_colour2) * b.y;
}

float4 SurfaceColour(TriangleData tri, float2 b)
{
    return HitMaterial(tri).m_colour * InterpolatedVertexColour(tri, b);
}

// Direct light at a grid-space point with the normal facing the viewer.
float3 DirectLight(float3 p, float3 n)
{
    float3 sum = SceneAmbientColour.rgb;
    uint count = min(NumDeferredLights, (uint)DEFERRED_MAX_LIGHTS_PER_BUFFER);
    for (uint i = 0; i < count; ++i) {
        DeferredLight light = DeferredLights[i];
        float3 toLight = light.m_position - p;
        float distance = length(toLight);
        if (distance <= 0.0) continue;
        float3 l = toLight / distance;
        float3 world = mul(float4(toLight, 0.0), GridToWorldTransform).xyz;
        float worldDistance = length(world);
        float falloff = 1.0 - smoothstep(light.m_attenuationInner, max(light.m_attenuationOuter, light.m_attenuationInner + 1e-4),
                                         worldDistance);
        sum += light.m_colour.rgb * saturate(dot(n, l)) * falloff;
    }
    return sum;
}

// The sky along a grid-space direction (black without a sky box).
float3 ScreenSky(float3 gridDirection)
{
    return RaytraceSkyColour(mul(float4(gridDirection, 0.0), GridToWorldTransform).xyz);
}

// The geometric normal of a triangle turned towards the ray's origin.
float3 FacingNormal(TriangleData tri, float3 direction)
{
    float3 n = cross(tri.m_v1 - tri.m_v0, tri.m_v2 - tri.m_v0);
    float l = length(n);
    n = l > 0.0 ? n / l : -direction;
    return dot(n, direction) > 0.0 ? -n : n;
}

float4 ShadeHit(uint triangleIndex, float2 b, float3 direction, out float3 position, out float3 normal)
{
    TriangleData tri = OctreeTriangle(triangleIndex);
    position = OctreeHitPosition(tri, b);
    normal = FacingNormal(tri, direction);
    float4 surface = SurfaceColour(tri, b);
    return float4(surface.rgb * DirectLight(position, normal), surface.a);
}

struct ScreenQuadVertex {
    float4 position : SV_Position;
};

ScreenQuadVertex CompositeVS(float3 position : POSITION)
{
    ScreenQuadVertex o;
    o.position = float4(position.xy, 0.5, 1.0);
    return o;
}

float4 CompositeToScreenPS(ScreenQuadVertex v) : SV_Target
{
    uint2 p = uint2(v.position.xy);
    if (!PixelInside(p)) return float4(0, 0, 0, 0);
    return OutputBuffer[PixelSlot(p)];
}

BlendState ScreenRaytraceNoBlend { BlendEnable[0] = FALSE; };
DepthStencilState ScreenRaytraceNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState ScreenRaytraceNoCull { CullMode = NONE; };

#define SCREEN_RAYTRACE_COMPUTE(name, cs) technique11 name { pass p0 { SetComputeShader(CompileShader(cs_5_0, cs())); } }

#define SCREEN_RAYTRACE_COMPOSITE technique11 CompositeToScreen { pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, CompositeVS())); \
        SetGeometryShader(NULL); \
        SetPixelShader(CompileShader(ps_5_0, CompositeToScreenPS())); \
        SetBlendState(ScreenRaytraceNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(ScreenRaytraceNoDepth, 0); \
        SetRasterizerState(ScreenRaytraceNoCull); } }

#endif
