// Shared by the path-tracing effects: the rays owners hand in, the
// per-ray accumulators, random numbers and Lambert path construction
// through the triangle octree. Paths are built in world space: hit points
// come back from the octree's grid and lights are lit where they are.
#ifndef PATH_TRACE_COMMON_H
#define PATH_TRACE_COMMON_H

#include "TriangleOctreeIntersection.h"
#include "DeferredLightingStructures.h"
#include "ShaderSharedStructures.h"
#include "RaytraceSky.fxh"

#define PATH_NO_LOCATION 0xFFFFFFFF
#define PATH_MAX_BOUNCES 4
#define PATH_PI 3.14159265

// One ray (64 bytes): a surface point in grid space, the accumulator it
// feeds, its direction or surface normal (grid space), the triangle it
// starts on and its throughput.
struct PathRay {
    float3 m_position;
    uint m_location;
    float3 m_direction;
    uint m_triangleIndex;
    float4 m_colour;
    uint4 m_reprojectIndices;
};

struct PathAccumulator { uint4 v; };   // red, green, blue, weight; 1/256 units
struct PathWord { uint v; };

StructuredBuffer<MaterialProperties> PathMaterials : MATERIALPARAMETERSBUFFER;
RWStructuredBuffer<PathAccumulator> PathOutput : RWOUTPUTBUFFER;

cbuffer DeferredLightBuffer
{
    DeferredLight DeferredLights[DEFERRED_MAX_LIGHTS_PER_BUFFER];
    uint NumDeferredLights;
};

float4 SceneAmbientColour : SCENEAMBIENTCOLOUR;
uint BaseRandomSeed : BASERANDOMSEED;
uint NumAmbientOcclusionRaysPerPixel : NUMAMBIENTOCCLUSIONRAYSPERPIXEL;
float EmissiveSurfaceIntensityScale : EMISSIVESURFACEINTENSITYSCALE;

// A small per-thread generator (PCG step), seeded from the frame's seed.
uint PathHash(uint x)
{
    uint state = x * 747796405u + 2891336453u;
    uint word = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
    return (word >> 22u) ^ word;
}

float PathRandom(inout uint state)
{
    state = PathHash(state);
    return float(state >> 8) / 16777216.0;
}

MaterialProperties PathMaterial(uint index)
{
    uint count, stride;
    PathMaterials.GetDimensions(count, stride);
    MaterialProperties m = PathMaterials[min(index, count > 0 ? count - 1 : 0)];
    if (count == 0) {
        m.m_colour = float4(1, 1, 1, 1);
        m.m_luminosity = 0.0;
    }
    return m;
}

float3 PathToWorld(float3 grid) { return mul(float4(grid, 1.0), GridToWorldTransform).xyz; }
float3 PathNormalToWorld(float3 gridNormal)
{
    // Normals go with the inverse transpose: the world-to-grid matrix's
    // transpose applied to the grid normal.
    float3 n = mul((float3x3)WorldToGridTransform, gridNormal);
    float l = length(n);
    return l > 0.0 ? n / l : float3(0, 0, 1);
}

// Albedo of a captured triangle: material colour times its vertex colour.
float3 PathAlbedo(TriangleData tri, float2 bary, out float luminosity)
{
    MaterialProperties m = PathMaterial(tri.m_materialIndex);
    float w0 = 1.0 - bary.x - bary.y;
    float3 vc = UnpackTriangleColour(tri.m_colour0).rgb * w0 + UnpackTriangleColour(tri.m_colour1).rgb * bary.x +
                UnpackTriangleColour(tri.m_colour2).rgb * bary.y;
    luminosity = m.m_luminosity;
    return saturate(m.m_colour.rgb * vc);
}

// A cosine-weighted direction about n.
float3 PathCosineDirection(float3 n, inout uint state)
{
    float u = PathRandom(state), v = PathRandom(state);
    float r = sqrt(u), phi = 2.0 * PATH_PI * v;
    float3 t = abs(n.x) > 0.5 ? float3(0, 1, 0) : float3(1, 0, 0);
    float3 b = normalize(cross(n, t));
    t = cross(b, n);
    return normalize(t * (r * cos(phi)) + b * (r * sin(phi)) + n * sqrt(max(0.0, 1.0 - u)));
}

// Whether nothing lies between a and b (world space).
bool PathVisible(float3 a, float3 b)
{
    float3 d = b - a;
    float l = length(d);
    if (l <= 1e-5) return true;
    float distance;
    float2 bary;
    return TraceTriangleOctreeWorld(a, d / l, l * 0.999, OCTREE_NO_TRIANGLE, distance, bary) == OCTREE_NO_TRIANGLE;
}

// A packed light's falloff at a distance: 1 up to the inner distance, 0
// past the outer one.
float PathLightFalloff(DeferredLight light, float distance)
{
    if (light.m_attenuationOuter <= light.m_attenuationInner) return 1.0;
    return 1.0 - smoothstep(light.m_attenuationInner, light.m_attenuationOuter, distance);
}

// Light of one packed light arriving at a surface point, nothing in the
// way: colour times the cosine times the falloff between the inner and
// outer distances (world units; the deferred renderer's omni model). lp is
// the light's world position.
float3 PathOmniLight(DeferredLight light, float3 p, float3 n, out float3 lp)
{
    lp = PathToWorld(light.m_position);
    float3 d = lp - p;
    float distance = length(d);
    if (distance <= 1e-5) return float3(0, 0, 0);
    float cosine = dot(n, d / distance);
    if (cosine <= 0.0) return float3(0, 0, 0);
    return light.m_colour.rgb * cosine * max(PathLightFalloff(light, distance), 0.0);
}

// The packed lights' light at a surface point, where each is visible.
float3 PathDirectLight(float3 p, float3 n)
{
    float3 sum = float3(0, 0, 0);
    uint count = min(NumDeferredLights, (uint)DEFERRED_MAX_LIGHTS_PER_BUFFER);
    for (uint lightIndex = 0; lightIndex < count; ++lightIndex) {
        float3 lp;
        float3 light = PathOmniLight(DeferredLights[lightIndex], p, n, lp);
        if (any(light != 0.0) && PathVisible(p + n * 1e-3, lp)) sum += light;
    }
    return sum;
}

// The same with nothing in the way of any light.
float3 PathUnshadowedLight(float3 p, float3 n)
{
    float3 sum = float3(0, 0, 0);
    uint count = min(NumDeferredLights, (uint)DEFERRED_MAX_LIGHTS_PER_BUFFER);
    float3 lp;
    for (uint lightIndex = 0; lightIndex < count; ++lightIndex) sum += PathOmniLight(DeferredLights[lightIndex], p, n, lp);
    return sum;
}

float3 PathSky(float3 direction)
{
    return RaytraceSkyColour(direction) + SceneAmbientColour.rgb;
}

void PathAccumulate(uint location, float3 colour, float weight)
{
    uint count, stride;
    PathOutput.GetDimensions(count, stride);
    if (location >= count) return;
    // Non-finite samples are dropped; bright ones are capped so the sums
    // cannot wrap.
    if (any(isnan(colour)) || any(isinf(colour))) return;
    uint3 c = uint3(clamp(colour, 0.0, 4096.0) * 256.0 + 0.5);
    uint previous;
    InterlockedAdd(PathOutput[location].v.x, c.x, previous);
    InterlockedAdd(PathOutput[location].v.y, c.y, previous);
    InterlockedAdd(PathOutput[location].v.z, c.z, previous);
    InterlockedAdd(PathOutput[location].v.w, uint(weight * 256.0 + 0.5), previous);
}

#endif
