// Direct light of up to four area lights, gathered per screen pixel.
// "RaytraceGBuffer" (8 x 8 threads, one per pixel; pixels past the screen
// do nothing) takes four light samples per pixel with a surface: sample k
// lights from light k mod n at a random point of the light's box (the
// centre plus 0.9 x a random direction, turned to the side that faces the
// pixel, times the light's scale), starts a little off the surface towards
// it; a triangle of the octree on the way stands in for the light with the
// light the cache last gave it (the side the ray meets weighs 1, the other
// single-sheet scattering; plus the triangle's emission, times its albedo). Its light
// falls off smoothly from the inner to the outer attenuation distance and
// lands on the front side (weight 1) or, through the surface, on the back
// side (weight: single-sheet scattering). The sum, times n / 4, the direct
// scale and the surface's albedo, is the pixel's colour (alpha 1; 0 where
// nothing is gathered). "CopyToScreen" blends it over the layer.
#include "ShaderSharedStructures.h"
#include "TriangleOctreeIntersection.h"
#include "ScreenTraceHash.fxh"

cbuffer AreaLightConstantBuffer
{
    float4 AreaLightRecords[20]; // five float4 per light: colour, occluded colour, position, scale, attenuation
    float4 AreaLightCount;       // x: the count's bits
};

float4x4 ViewInverse : VIEWINVERSE;
float4 CameraBackProject : CAMERABACKPROJECT;
float2 InverseProjectionScale : INVERSEPROJECTIONSCALE;
uint OutputBufferWidth : OUTPUTBUFFERWIDTH;
uint OutputBufferHeight : OUTPUTBUFFERHEIGHT;
uint BaseRandomSeed : BASERANDOMSEED;
float SingleSheetScatterScale : SINGLESHEETSCATTERSCALE;
float DirectIlluminationScale : DIRECTILLUMINATIONSCALE;
float DirectLightRayRandomBias : DIRECTLIGHTRAYRANDOMBIAS;

Texture2D<float> GatherDepth : DEPTHBUFFER;
Texture2D<float4> GatherNormals : NORMALBUFFER;
Texture2D<float4> GatherAlbedo : ALBEDOBUFFER;
RWStructuredBuffer<float4> RWGatherOutput : RWOUTPUTBUFFER;
StructuredBuffer<float4> GatherOutput : OUTPUTBUFFER;

uint AreaLights() { return min(asuint(AreaLightCount.x), 4u); }

// ---- The light cache: points spread evenly over every triangle of the
// octree, C x C of them (CACHESIZE), each triangle owning a K x K block
// (CACHEBLOCK) of the atlas, B blocks a row (CACHEBLOCKSPERROW). A point
// keeps two float4: the light reaching its front and its back side (alpha
// 1 for a point on a triangle, 0 for an unused one).
struct CachePoint {
    float4 front;
    float4 back;
};

uint CacheSize : CACHESIZE;
uint CacheBlock : CACHEBLOCK;
uint CacheBlocksPerRow : CACHEBLOCKSPERROW;
uint CacheTriangles : CACHETRIANGLES;
uint BounceIndex : BOUNCEINDEX;
uint GridResolution : GRIDRESOLUTION;
float IndirectIlluminationScale : INDIRECTILLUMINATIONSCALE;
float4 GlobalBackgroundColour : GLOBALBACKGROUNDCOLOUR;
StructuredBuffer<CachePoint> PointIllumination : POINTILLUMINATIONBUFFER;
RWStructuredBuffer<CachePoint> RWPointIllumination : RWPOINTILLUMINATIONBUFFER;
RWStructuredBuffer<CachePoint> RWPointSums : RWPOINTSUMBUFFER;
StructuredBuffer<MaterialProperties> GatherMaterials : MATERIALPARAMETERSBUFFER;

// The 64^3 splat volume: per voxel the fixed-point sums of the front and
// back light leaving its points, their count and their normals.
#define GATHER_SPLAT_RESOLUTION 64
#define GATHER_SPLAT_WORDS 10
#define GATHER_FIXED_POINT 1024.0
RWStructuredBuffer<uint> RWSplatVolume : RWSPLATVOLUMEBUFFER;
StructuredBuffer<uint> SplatVolume : SPLATVOLUMEBUFFER;
// The light volume the gather rays march: GRIDRESOLUTION^3 cells of four
// float4 (front light x coverage and coverage, back light x coverage and
// coverage, mean normal, the linked particles' light x coverage and
// coverage).
#define GATHER_CELL_RECORDS 4
RWStructuredBuffer<float4> RWLightVolume : RWLIGHTVOLUMEBUFFER;
StructuredBuffer<float4> LightVolume : LIGHTVOLUMEBUFFER;

// The 64^3 particle volume (VOLUMEGRIDSIZE a side): per voxel the
// fixed-point sums of the live particles' colour x alpha and of their
// alpha, saturating at the largest word.
#define GATHER_PARTICLE_WORDS 4
RWStructuredBuffer<uint> RWParticleVolume : RWPARTICLEVOLUMEBUFFER;
StructuredBuffer<uint> ParticleVolume : PARTICLEVOLUMEBUFFER;
StructuredBuffer<float4> ParticlePositions : PARTICLEPOSITIONBUFFER;  // position, remaining life
StructuredBuffer<float4> ParticleVelocities : PARTICLEVELOCITYBUFFER; // velocity, life span
StructuredBuffer<uint2> ParticleColours : PARTICLECOLOURBUFFER;       // r, b | g, a halves
StructuredBuffer<uint2> ParticleDisplacements : DISPLACEMENTBUFFER;  // x, z | y, w halves
float4x4 ParticleSystemTransform : PARTICLESYSTEMTRANSFORM;
uint ParticleCount : NUMPARTICLES;
uint VolumeGridSize : VOLUMEGRIDSIZE;

uint CachePointCount() { return CacheSize * CacheSize; }

// The triangle and barycentrics of a cache point; false for an unused one.
bool CachePointSurface(uint index, out uint triangleIndex, out float2 barycentric)
{
    triangleIndex = OCTREE_NO_TRIANGLE;
    barycentric = float2(0, 0);
    uint k = max(CacheBlock, 1u);
    uint x = index % CacheSize, y = index / CacheSize;
    uint bx = x / k, by = y / k;
    if (bx >= CacheBlocksPerRow || y >= CacheSize) return false;
    triangleIndex = by * CacheBlocksPerRow + bx;
    if (triangleIndex >= CacheTriangles) return false;
    uint triangles, stride;
    TriangleBuffer.GetDimensions(triangles, stride);
    if (triangleIndex >= triangles) return false;
    // A square onto the triangle keeping areas.
    float a = sqrt((float(x % k) + 0.5) / float(k));
    float c = (float(y % k) + 0.5) / float(k);
    barycentric = float2(a * (1.0 - c), a * c);
    return true;
}

float3 GridToWorldPoint(float3 p) { return mul(float4(p, 1.0), GridToWorldTransform).xyz; }

// A cache point's world position and unit normal (its triangle's face).
void CachePointFrame(uint triangleIndex, float2 b, out float3 position, out float3 normal)
{
    TriangleData tri = OctreeTriangle(triangleIndex);
    float3 v0 = GridToWorldPoint(tri.m_v0), v1 = GridToWorldPoint(tri.m_v1), v2 = GridToWorldPoint(tri.m_v2);
    position = v0 * (1.0 - b.x - b.y) + v1 * b.x + v2 * b.y;
    float3 n = cross(v1 - v0, v2 - v0);
    normal = length(n) > 0.0 ? normalize(n) : float3(0, 1, 0);
}

float3 InterpolatedColour(TriangleData tri, float2 b)
{
    if (tri.m_colour0 == 0xFFFFFFFF) return float3(1, 1, 1);
    return UnpackTriangleColour(tri.m_colour0).rgb * (1.0 - b.x - b.y) + UnpackTriangleColour(tri.m_colour1).rgb * b.x +
           UnpackTriangleColour(tri.m_colour2).rgb * b.y;
}

MaterialProperties GatherMaterial(uint index)
{
    uint count, stride;
    GatherMaterials.GetDimensions(count, stride);
    MaterialProperties m = GatherMaterials[min(index, max(count, 1u) - 1)];
    if (count == 0) m.m_colour = float4(1, 1, 1, 1);
    return m;
}

// The light of the last cache pass (the screen's shadow rays read it).
StructuredBuffer<CachePoint> CachedLight : LIGHTINGCACHEBUFFER;

// The cache point of a triangle's barycentrics (the inverse of
// CachePointSurface's mapping); false past the cache.
bool CachePointOf(uint triangleIndex, float2 barycentric, out uint index)
{
    index = 0;
    uint k = max(CacheBlock, 1u);
    if (CacheBlock == 0 || CacheBlocksPerRow == 0 || triangleIndex >= CacheTriangles) return false;
    float a = saturate(barycentric.x + barycentric.y);
    float c = a > 0.0 ? saturate(barycentric.y / a) : 0.0;
    uint x = min(uint(a * a * float(k)), k - 1), y = min(uint(c * float(k)), k - 1);
    uint bx = triangleIndex % CacheBlocksPerRow, by = triangleIndex / CacheBlocksPerRow;
    index = (by * k + y) * CacheSize + bx * k + x;
    return by * k + y < CacheSize && bx * k + x < CacheSize;
}

// The light a ray meeting a triangle takes from it: the cached light of the
// side it meets (weight 1) and of the other (single-sheet scattering), each
// undone of its coverage, plus the triangle's emission, times its albedo.
float3 CachedLightOfHit(uint triangleIndex, float2 barycentric, float3 direction)
{
    uint count, stride, index;
    CachedLight.GetDimensions(count, stride);
    if (!CachePointOf(triangleIndex, barycentric, index) || index >= count) return float3(0, 0, 0);
    CachePoint cached = CachedLight[index];
    float3 front = cached.front.a > 0.0001 ? cached.front.rgb / cached.front.a : float3(0, 0, 0);
    float3 back = cached.back.a > 0.0001 ? cached.back.rgb / cached.back.a : float3(0, 0, 0);
    float3 position, normal;
    CachePointFrame(triangleIndex, barycentric, position, normal);
    float3 light = dot(direction, normal) <= 0.0 ? front + SingleSheetScatterScale * back
                                                 : SingleSheetScatterScale * front + back;
    TriangleData data = OctreeTriangle(triangleIndex);
    MaterialProperties material = GatherMaterial(data.m_materialIndex);
    if (BounceIndex == 0) light += material.m_luminosity;
    return light * material.m_colour.rgb * InterpolatedColour(data, barycentric);
}

// One light sample of a surface point: its front and back contributions. A
// triangle on the way shadows the sample, or, with cachedOnHit, gives its
// cached light in place of the light's.
void SampleAreaLight(uint light, uint seed, float3 p, float3 n, uint skip, bool cachedOnHit, out float3 front,
                     out float3 back)
{
    front = float3(0, 0, 0);
    back = float3(0, 0, 0);
    float4 colour = AreaLightRecords[light * 5 + 0];
    float3 centre = AreaLightRecords[light * 5 + 2].xyz;
    float3 scale = AreaLightRecords[light * 5 + 3].xyz;
    float inner = AreaLightRecords[light * 5 + 4].x, outer = AreaLightRecords[light * 5 + 4].y;
    float3 toLight = centre - p;
    float3 l = length(toLight) > 0.0 ? normalize(toLight) : n;
    float3 r = float3(ScreenTraceRandom(seed + 17), ScreenTraceRandom(seed + 23), ScreenTraceRandom(seed + 29)) * 2.0 - 1.0;
    r = length(r) > 0.0 ? normalize(r) : float3(0, 0, 0);
    r -= 2.0 * saturate(dot(r, l)) * l;
    float3 q = centre + 0.9 * r * scale;
    float3 d = q - p;
    float distance = length(d);
    if (!(distance > 0.0)) return;
    d /= distance;
    float offset = min(0.5 * distance, ScreenTraceRandom(3 * seed + 1337) * DirectLightRayRandomBias + 0.01);
    // Off the surface along its normal too, clear of the depth buffer's
    // rounding.
    float3 o = p + n * 0.01 + d * offset;
    float t = saturate((length(q - o) - inner) / max(outer - inner, 0.0001));
    float a = 1.0 - min(t * t * (3.0 - 2.0 * t), 1.0);
    if (a <= 0.001) return;
    float hitDistance;
    float2 b;
    // The ray's parameter runs from 0 at o to 1 at the light's point.
    uint hit = TraceTriangleOctreeWorld(o, q - o, 0.999, skip, hitDistance, b);
    float3 incoming = colour.rgb;
    if (hit != OCTREE_NO_TRIANGLE) {
        if (!cachedOnHit) return;
        incoming = CachedLightOfHit(hit, b, d);
    }
    front = saturate(dot(d, n)) * incoming * a;
    back = saturate(-dot(d, n)) * incoming * a;
}

[numthreads(64, 1, 1)]
void DirectIlluminatePointCacheCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    uint capacity, stride;
    RWPointIllumination.GetDimensions(capacity, stride);
    if (index >= CachePointCount() || index >= capacity) return;
    CachePoint result;
    result.front = float4(0, 0, 0, 0);
    result.back = float4(0, 0, 0, 0);
    uint tri;
    float2 b;
    if (CachePointSurface(index, tri, b)) {
        float3 p, n;
        CachePointFrame(tri, b, p, n);
        float3 f = float3(0, 0, 0), bk = float3(0, 0, 0);
        uint lights = AreaLights();
        uint s = index + BaseRandomSeed;
        if (lights > 0) SampleAreaLight(ScreenTraceHash(s + 1337) % lights, s, p, n, tri, false, f, bk);
        result.front = float4(f, 1.0);
        result.back = float4(bk, 1.0);
    }
    RWPointIllumination[index] = result;
}

// The sums of every pass's light (negative values dropped).
[numthreads(64, 1, 1)]
void AddPointIlluminationCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    uint capacity, stride, sums;
    PointIllumination.GetDimensions(capacity, stride);
    RWPointSums.GetDimensions(sums, stride);
    if (index >= CachePointCount() || index >= capacity || index >= sums) return;
    CachePoint add = PointIllumination[index];
    CachePoint sum = RWPointSums[index];
    sum.front = float4(sum.front.rgb + max(add.front.rgb, 0.0), add.front.a);
    sum.back = float4(sum.back.rgb + max(add.back.rgb, 0.0), add.back.a);
    RWPointSums[index] = sum;
}

// Neighbours along one axis of the atlas, inside the point's own block.
CachePoint BlurPoints(uint index, int2 axis)
{
    CachePoint centre = PointIllumination[index];
    float4 front = centre.front, back = centre.back;
    uint k = max(CacheBlock, 1u);
    int2 xy = int2(index % CacheSize, index / CacheSize);
    int2 block = xy / int(k);
    uint capacity, stride;
    PointIllumination.GetDimensions(capacity, stride);
    for (int side = -1; side <= 1; side += 2) {
        int2 q = xy + axis * side;
        if (any(q < 0) || any(q / int(k) != block) || q.x >= int(CacheSize) || q.y >= int(CacheSize)) continue;
        uint slot = uint(q.y) * CacheSize + uint(q.x);
        if (slot >= capacity) continue;
        CachePoint n = PointIllumination[slot];
        front += n.front * n.front.a;
        back += n.back * n.back.a;
    }
    CachePoint result;
    result.front = front.a > 0.0 ? float4(front.rgb / front.a, 1.0) : float4(0, 0, 0, 0);
    result.back = back.a > 0.0 ? float4(back.rgb / back.a, 1.0) : float4(0, 0, 0, 0);
    return result;
}

void SeparableBlur(uint index, int2 axis)
{
    uint capacity, stride, sources;
    RWPointIllumination.GetDimensions(capacity, stride);
    PointIllumination.GetDimensions(sources, stride);
    if (index >= CachePointCount() || index >= capacity || index >= sources) return;
    CachePoint centre = PointIllumination[index];
    RWPointIllumination[index] = centre.front.a > 0.0 ? BlurPoints(index, axis) : centre;
}

[numthreads(64, 1, 1)]
void SeparableBlurXCS(uint3 id : SV_DispatchThreadID) { SeparableBlur(id.x, int2(1, 0)); }
[numthreads(64, 1, 1)]
void SeparableBlurYCS(uint3 id : SV_DispatchThreadID) { SeparableBlur(id.x, int2(0, 1)); }

// Each point adds the light leaving it (what reaches it times its albedo)
// to the splat voxel it lies in.
[numthreads(64, 1, 1)]
void SplatPointCacheCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    uint capacity, stride, words;
    PointIllumination.GetDimensions(capacity, stride);
    RWSplatVolume.GetDimensions(words, stride);
    if (index >= CachePointCount() || index >= capacity) return;
    uint tri;
    float2 b;
    CachePoint light = PointIllumination[index];
    if (!CachePointSurface(index, tri, b) || light.front.a <= 0.0) return;
    TriangleData data = OctreeTriangle(tri);
    float3 g = data.m_v0 * (1.0 - b.x - b.y) + data.m_v1 * b.x + data.m_v2 * b.y;
    if (any(g < 0.0) || any(g >= 1.0)) return;
    uint3 v = min(uint3(g * GATHER_SPLAT_RESOLUTION), uint3(GATHER_SPLAT_RESOLUTION - 1, GATHER_SPLAT_RESOLUTION - 1,
                                                              GATHER_SPLAT_RESOLUTION - 1));
    uint slot = ((v.z * GATHER_SPLAT_RESOLUTION + v.y) * GATHER_SPLAT_RESOLUTION + v.x) * GATHER_SPLAT_WORDS;
    if (slot + GATHER_SPLAT_WORDS > words) return;
    float3 p, n;
    CachePointFrame(tri, b, p, n);
    float3 albedo = GatherMaterial(data.m_materialIndex).m_colour.rgb * InterpolatedColour(data, b);
    uint3 front = uint3(max(light.front.rgb * albedo, 0.0) * GATHER_FIXED_POINT + 0.5);
    uint3 back = uint3(max(light.back.rgb * albedo, 0.0) * GATHER_FIXED_POINT + 0.5);
    uint3 normal = asuint(int3(round(n * GATHER_FIXED_POINT)));
    uint previous;
    InterlockedAdd(RWSplatVolume[slot + 0], front.x, previous);
    InterlockedAdd(RWSplatVolume[slot + 1], front.y, previous);
    InterlockedAdd(RWSplatVolume[slot + 2], front.z, previous);
    InterlockedAdd(RWSplatVolume[slot + 3], back.x, previous);
    InterlockedAdd(RWSplatVolume[slot + 4], back.y, previous);
    InterlockedAdd(RWSplatVolume[slot + 5], back.z, previous);
    InterlockedAdd(RWSplatVolume[slot + 6], 1u, previous);
    InterlockedAdd(RWSplatVolume[slot + 7], normal.x, previous);
    InterlockedAdd(RWSplatVolume[slot + 8], normal.y, previous);
    InterlockedAdd(RWSplatVolume[slot + 9], normal.z, previous);
}

uint GatherResolution() { return clamp(GridResolution, 1u, (uint)GATHER_SPLAT_RESOLUTION); }

// A light-volume cell from the splat voxels inside it: the mean of the
// occupied voxels' mean light, covered by the share of a face's voxels
// occupied (a flat surface across the cell covers it fully).
[numthreads(64, 1, 1)]
void ResolveLightVolumeCS(uint3 id : SV_DispatchThreadID)
{
    uint r = GatherResolution();
    uint cell = id.x;
    uint capacity, stride, words;
    RWLightVolume.GetDimensions(capacity, stride);
    SplatVolume.GetDimensions(words, stride);
    if (cell >= r * r * r || cell * GATHER_CELL_RECORDS + 3 >= capacity) return;
    uint3 c = uint3(cell % r, (cell / r) % r, cell / (r * r));
    uint span = GATHER_SPLAT_RESOLUTION / r;
    float3 front = float3(0, 0, 0), back = float3(0, 0, 0), normal = float3(0, 0, 0);
    float occupied = 0.0;
    for (uint z = 0; z < span; ++z)
        for (uint y = 0; y < span; ++y)
            for (uint x = 0; x < span; ++x) {
                uint3 v = c * span + uint3(x, y, z);
                uint slot = ((v.z * GATHER_SPLAT_RESOLUTION + v.y) * GATHER_SPLAT_RESOLUTION + v.x) * GATHER_SPLAT_WORDS;
                if (slot + GATHER_SPLAT_WORDS > words) continue;
                uint count = SplatVolume[slot + 6];
                if (count == 0) continue;
                float scale = 1.0 / (float(count) * GATHER_FIXED_POINT);
                front += float3(SplatVolume[slot + 0], SplatVolume[slot + 1], SplatVolume[slot + 2]) * scale;
                back += float3(SplatVolume[slot + 3], SplatVolume[slot + 4], SplatVolume[slot + 5]) * scale;
                normal += float3(asint(uint3(SplatVolume[slot + 7], SplatVolume[slot + 8], SplatVolume[slot + 9]))) * scale;
                occupied += 1.0;
            }
    float coverage = saturate(occupied / float(span * span));
    float3 meanFront = occupied > 0.0 ? front / occupied : float3(0, 0, 0);
    float3 meanBack = occupied > 0.0 ? back / occupied : float3(0, 0, 0);
    RWLightVolume[cell * GATHER_CELL_RECORDS + 0] = float4(meanFront * coverage, coverage);
    RWLightVolume[cell * GATHER_CELL_RECORDS + 1] = float4(meanBack * coverage, coverage);
    RWLightVolume[cell * GATHER_CELL_RECORDS + 2] = float4(occupied > 0.0 ? normal / occupied : float3(0, 0, 0), 0.0);
    RWLightVolume[cell * GATHER_CELL_RECORDS + 3] = float4(0, 0, 0, 0);
}

// Adds to a particle-volume word, holding at the largest word once the sum
// passes it (every add that wraps raises the word back to it).
void AddParticleWord(uint slot, uint value)
{
    if (value == 0) return;
    uint previous;
    InterlockedAdd(RWParticleVolume[slot], value, previous);
    if (previous > 0xFFFFFFFFu - value) InterlockedMax(RWParticleVolume[slot], 0xFFFFFFFFu);
}

// A fixed-point word of a non-negative value at most the largest half
// float (NaN counts as 0).
uint ParticleFixedPoint(float v) { return uint((v >= 0.0 ? min(v, 65504.0) : 0.0) * GATHER_FIXED_POINT + 0.5); }

// One thread a particle slot of the system's capacity: a live particle
// inside the grid (at its displaced position) adds its colour x alpha and
// its alpha to its voxel.
[numthreads(64, 1, 1)]
void RenderParticlesToVolumeCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    uint positions, velocities, colours, words, stride;
    ParticlePositions.GetDimensions(positions, stride);
    ParticleVelocities.GetDimensions(velocities, stride);
    ParticleColours.GetDimensions(colours, stride);
    RWParticleVolume.GetDimensions(words, stride);
    if (index >= ParticleCount || index >= positions || index >= velocities || index >= colours) return;
    float4 position = ParticlePositions[index];
    float span = ParticleVelocities[index].w;
    if (!(span != 0.0 && position.w / span > 0.0)) return;
    // Drawn where the renderers draw it: moved by its displacement (in the
    // system's space) when the system keeps one.
    uint displacements;
    ParticleDisplacements.GetDimensions(displacements, stride);
    if (index < displacements) {
        uint2 d = ParticleDisplacements[index];
        position.xyz += float3(f16tof32(d.x & 0xFFFFu), f16tof32(d.y & 0xFFFFu), f16tof32(d.x >> 16));
    }
    float3 world = mul(float4(position.xyz, 1.0), ParticleSystemTransform).xyz;
    float3 g = mul(float4(world, 1.0), WorldToGridTransform).xyz;
    // Outside the grid, or not a number: nothing.
    if (!(all(g >= 0.0) && all(g < 1.0))) return;
    uint n = clamp(VolumeGridSize, 1u, (uint)GATHER_SPLAT_RESOLUTION);
    uint3 v = min(uint3(g * float(n)), uint3(n - 1, n - 1, n - 1));
    uint slot = ((v.z * n + v.y) * n + v.x) * GATHER_PARTICLE_WORDS;
    if (slot + GATHER_PARTICLE_WORDS > words) return;
    uint2 packed = ParticleColours[index];
    float4 colour = float4(f16tof32(packed.x & 0xFFFFu), f16tof32(packed.y & 0xFFFFu), f16tof32(packed.x >> 16),
                           f16tof32(packed.y >> 16));
    float alpha = colour.a >= 0.0 ? min(colour.a, 65504.0) : 0.0;
    AddParticleWord(slot + 0, ParticleFixedPoint(colour.r * alpha));
    AddParticleWord(slot + 1, ParticleFixedPoint(colour.g * alpha));
    AddParticleWord(slot + 2, ParticleFixedPoint(colour.b * alpha));
    AddParticleWord(slot + 3, ParticleFixedPoint(alpha));
}

// A light-volume cell takes the particle voxels inside it: their light and
// alpha over the voxels of a face (as a sheet of particles across the cell
// covers it, like a surface).
[numthreads(64, 1, 1)]
void CopyParticleVolumeCS(uint3 id : SV_DispatchThreadID)
{
    uint r = GatherResolution();
    uint cell = id.x;
    uint capacity, stride, words;
    RWLightVolume.GetDimensions(capacity, stride);
    ParticleVolume.GetDimensions(words, stride);
    if (cell >= r * r * r || cell * GATHER_CELL_RECORDS + 3 >= capacity) return;
    uint n = clamp(VolumeGridSize, 1u, (uint)GATHER_SPLAT_RESOLUTION);
    uint span = max(n / r, 1u);
    uint3 c = uint3(cell % r, (cell / r) % r, cell / (r * r));
    float4 sum = float4(0, 0, 0, 0);
    for (uint z = 0; z < span; ++z)
        for (uint y = 0; y < span; ++y)
            for (uint x = 0; x < span; ++x) {
                uint3 v = c * span + uint3(x, y, z);
                if (any(v >= n)) continue;
                uint slot = ((v.z * n + v.y) * n + v.x) * GATHER_PARTICLE_WORDS;
                if (slot + GATHER_PARTICLE_WORDS > words) continue;
                sum += float4(ParticleVolume[slot + 0], ParticleVolume[slot + 1], ParticleVolume[slot + 2],
                              ParticleVolume[slot + 3]);
            }
    RWLightVolume[cell * GATHER_CELL_RECORDS + 3] = sum / (GATHER_FIXED_POINT * float(span * span));
}

// The light a ray sees through the light volume: from two cells out, eight
// steps of one cell, composited front to back with a weight falling by
// 0.92 a step; the side of a cell's surface it sees is the one its mean
// normal turns towards the ray (single-sheet scattering weighs the other),
// and its particles add their light and coverage (a cell covered more than
// once shows the mean of what covers it).
float3 GatherRay(float3 origin, float3 direction)
{
    uint r = GatherResolution();
    uint capacity, stride;
    LightVolume.GetDimensions(capacity, stride);
    float3 g = mul(float4(origin, 1.0), WorldToGridTransform).xyz;
    float3 d = mul(float4(direction, 0.0), WorldToGridTransform).xyz;
    if (!(length(d) > 0.0)) return GlobalBackgroundColour.rgb;
    d = normalize(d) / float(r);
    float3 colour = float3(0, 0, 0);
    float alpha = 0.0, weight = 1.0;
    for (uint k = 2; k < 10; ++k) {
        float3 p = g + d * float(k);
        if (any(p < 0.0) || any(p >= 1.0)) break;
        uint3 c = min(uint3(p * float(r)), uint3(r - 1, r - 1, r - 1));
        uint cell = (c.z * r + c.y) * r + c.x;
        if (cell * GATHER_CELL_RECORDS + 3 >= capacity) break;
        float4 front = LightVolume[cell * GATHER_CELL_RECORDS + 0];
        float4 particles = LightVolume[cell * GATHER_CELL_RECORDS + 3];
        float a = front.a;
        float3 light = float3(0, 0, 0);
        if (a > 0.0) {
            float3 f = front.rgb / (a + 0.0001);
            float3 b = LightVolume[cell * GATHER_CELL_RECORDS + 1].rgb / (a + 0.0001);
            float3 n = LightVolume[cell * GATHER_CELL_RECORDS + 2].xyz;
            float3 seen = dot(direction, n) <= 0.0 ? f + SingleSheetScatterScale * b : SingleSheetScatterScale * f + b;
            light = a * seen;
        }
        float covered = a + particles.a;
        if (covered > 0.0) {
            light += particles.rgb;
            if (covered > 1.0) {
                light /= covered;
                covered = 1.0;
            }
            colour += (1.0 - alpha) * light * weight;
            alpha += (1.0 - alpha) * covered;
        }
        weight *= 0.92;
    }
    float3 seen = alpha > 0.0 ? colour / alpha : float3(0, 0, 0);
    return lerp(GlobalBackgroundColour.rgb, seen, min(2.0 * alpha, 1.0));
}

// Four cosine-spread rays about the normal (within about 57 degrees of it):
// their sum.
float3 GatherHemisphere(float3 p, float3 n, uint seed)
{
    float3 up = abs(n.x) > 0.3 ? float3(0, 0, 1) : float3(0, 1, 0);
    float3 t = normalize(cross(up, n));
    float3 b = cross(n, t);
    float3 sum = float3(0, 0, 0);
    for (uint k = 0; k < 4; ++k) {
        float angle = float(ScreenTraceHash(seed + 131 * k + 17)) * 2.89176e-9;
        float r = sqrt(float(ScreenTraceHash(seed + 131 * k + 191)) * 3.25963e-10);
        float3 d = normalize(t * r * cos(angle) + b * r * sin(angle) + n * sqrt(max(1.0 - r * r, 0.0)));
        sum += GatherRay(p, d);
    }
    return sum;
}

[numthreads(64, 1, 1)]
void BounceIlluminatePointCacheCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    uint capacity, stride;
    RWPointIllumination.GetDimensions(capacity, stride);
    if (index >= CachePointCount() || index >= capacity) return;
    CachePoint result;
    result.front = float4(0, 0, 0, 0);
    result.back = float4(0, 0, 0, 0);
    uint tri;
    float2 b;
    if (CachePointSurface(index, tri, b)) {
        float3 p, n;
        CachePointFrame(tri, b, p, n);
        uint seed = index + BaseRandomSeed + BounceIndex * 11223;
        result.front = float4(GatherHemisphere(p, n, seed) * 0.5, 1.0);
        result.back = float4(GatherHemisphere(p, -n, seed + 1) * 0.5, 1.0);
    }
    RWPointIllumination[index] = result;
}

// ---- The screen: one thread a pixel.
float4x4 ReprojectViewProjection : REPROJECTVIEWPROJECTION;
float4x4 ReprojectView : REPROJECTVIEW;
float4x4 GatherView : VIEW;
uint HistoryValid : HISTORYVALID;
StructuredBuffer<float4> GatherHistory : PREVIOUSOUTPUTBUFFER;

// Output slots hold two float4 a pixel: the colour (alpha 1 where gathered)
// and the surface's world normal with its view depth.
float4 HistoryColour(uint slot) { return GatherHistory[slot * 2]; }
float4 HistoryGeometry(uint slot) { return GatherHistory[slot * 2 + 1]; }

// How far a texel of the previous frame shows the same surface.
float HistorySimilarity(int2 q, float3 n, float z, uint capacity)
{
    if (any(q < 0) || q.x >= int(OutputBufferWidth) || q.y >= int(OutputBufferHeight)) return 0.0;
    uint slot = uint(q.y) * OutputBufferWidth + uint(q.x);
    if (slot * 2 + 1 >= capacity) return 0.0;
    float4 g = HistoryGeometry(slot);
    if (HistoryColour(slot).a <= 0.0) return 0.0;
    return saturate(dot(n, g.xyz)) * (1.0 - min(10.0 * abs(z - g.w), 1.0));
}

// The previous frame's colour of a surface point and the confidence in it.
float3 ReprojectedHistory(float3 world, float3 n, out float confidence)
{
    confidence = 0.0;
    uint capacity, stride;
    GatherHistory.GetDimensions(capacity, stride);
    if (HistoryValid == 0) return float3(0, 0, 0);
    float4 clip = mul(float4(world, 1.0), ReprojectViewProjection);
    if (!(clip.w > 0.0)) return float3(0, 0, 0);
    float2 ndc = clip.xy / clip.w;
    float2 texel = float2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5) * float2(OutputBufferWidth, OutputBufferHeight) - 0.5;
    float z = mul(float4(world, 1.0), ReprojectView).z;
    int2 base = int2(floor(texel));
    float2 f = texel - float2(base);
    float3 colour = float3(0, 0, 0);
    float total = 0.0;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            int2 q = base + int2(i, j);
            float w = HistorySimilarity(q, n, z, capacity) * (i == 0 ? 1.0 - f.x : f.x) * (j == 0 ? 1.0 - f.y : f.y);
            if (w > 0.0) colour += HistoryColour(uint(q.y) * OutputBufferWidth + uint(q.x)).rgb * w;
            total += w;
        }
    confidence = min(4.0 * total, 1.0);
    if (confidence >= 0.2) return colour / max(total, 1e-6);
    // Too little of it here: every second texel around, 11 x 11 of them.
    colour = float3(0, 0, 0);
    total = 0.0;
    int2 centre = int2(round(texel));
    for (int y = -10; y <= 10; y += 2)
        for (int x = -10; x <= 10; x += 2) {
            int2 q = centre + int2(x, y);
            float w = HistorySimilarity(q, n, z, capacity);
            if (w > 0.0) colour += HistoryColour(uint(q.y) * OutputBufferWidth + uint(q.x)).rgb * w;
            total += w;
        }
    confidence = saturate(4.0 * total);
    return total > 0.0 ? colour / total : float3(0, 0, 0);
}

[numthreads(8, 8, 1)]
void RaytraceGBufferCS(uint3 id : SV_DispatchThreadID)
{
    uint2 p = id.xy;
    if (p.x >= OutputBufferWidth || p.y >= OutputBufferHeight) return;
    uint slot = p.y * OutputBufferWidth + p.x;
    uint capacity, stride;
    RWGatherOutput.GetDimensions(capacity, stride);
    if (slot * 2 + 1 >= capacity) return;
    float depth = GatherDepth.Load(int3(p, 0));
    if (!(depth < 1.0)) {
        RWGatherOutput[slot * 2] = float4(0, 0, 0, 0);
        RWGatherOutput[slot * 2 + 1] = float4(0, 0, 0, 0);
        return;
    }
    float2 ndc = (float2(p) + 0.5) / float2(OutputBufferWidth, OutputBufferHeight) * 2.0 - 1.0;
    ndc.y = -ndc.y;
    float z = CameraBackProject.y / min(depth - CameraBackProject.x, -1e-7);
    float3 world = mul(float4(ndc * InverseProjectionScale * z, z, 1.0), ViewInverse).xyz;
    float3 n = mul(float4(GatherNormals.Load(int3(p, 0)).xyz, 0.0), ViewInverse).xyz;
    n = length(n) > 0.0 ? normalize(n) : float3(0, 1, 0);
    uint pixelSeed = slot + BaseRandomSeed;
    float3 front = float3(0, 0, 0), back = float3(0, 0, 0);
    uint lights = AreaLights();
    for (uint k = 0; k < 4 && lights > 0; ++k) {
        float3 f, bk;
        SampleAreaLight(k % lights, k * 317 + pixelSeed, world, n, OCTREE_NO_TRIANGLE, true, f, bk);
        front += f;
        back += bk;
    }
    float directWeight = float(lights) / 4.0 * DirectIlluminationScale;
    front *= directWeight;
    back *= directWeight;
    float indirectWeight = IndirectIlluminationScale * 0.25;
    if (indirectWeight != 0.0) {
        front += GatherHemisphere(world, n, pixelSeed) * indirectWeight;
        back += GatherHemisphere(world, -n, pixelSeed + 1) * indirectWeight;
    }
    // The G-buffer keeps the side the eye sees: it weighs 1, the other the
    // single-sheet scattering. (Its normals are the smoothed shading ones:
    // at grazing views they may lean away from the eye, so they do not
    // tell the sides apart.)
    float3 light = front + SingleSheetScatterScale * back;
    float3 colour = light * GatherAlbedo.Load(int3(p, 0)).rgb;
    float confidence;
    float3 history = ReprojectedHistory(world, n, confidence);
    colour = lerp(colour, history, 0.8 * confidence);
    RWGatherOutput[slot * 2] = float4(colour, 1.0);
    RWGatherOutput[slot * 2 + 1] = float4(n, mul(float4(world, 1.0), GatherView).z);
}

struct GatherQuadVertex {
    float4 position : SV_Position;
};

GatherQuadVertex GatherQuadVS(float3 position : POSITION)
{
    GatherQuadVertex o;
    o.position = float4(position.xy, 0.5, 1.0);
    return o;
}

float4 CopyToScreenPS(GatherQuadVertex v) : SV_Target
{
    uint2 p = uint2(v.position.xy);
    uint capacity, stride;
    GatherOutput.GetDimensions(capacity, stride);
    uint slot = p.y * OutputBufferWidth + p.x;
    if (p.x >= OutputBufferWidth || p.y >= OutputBufferHeight || slot * 2 >= capacity) return float4(0, 0, 0, 0);
    float4 c = GatherOutput[slot * 2];
    return float4(c.rgb, c.a > 0.0 ? 1.0 : 0.0);
}

BlendState GatherAlphaBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = SRC_ALPHA;
    DestBlendAlpha = INV_SRC_ALPHA;
    BlendOpAlpha = ADD;
};
DepthStencilState GatherNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState GatherNoCull { CullMode = NONE; };

#define GATHER_COMPUTE(name) technique11 name { pass p0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }
GATHER_COMPUTE(RaytraceGBuffer)
GATHER_COMPUTE(DirectIlluminatePointCache)
GATHER_COMPUTE(AddPointIllumination)
GATHER_COMPUTE(SeparableBlurX)
GATHER_COMPUTE(SeparableBlurY)
GATHER_COMPUTE(SplatPointCache)
GATHER_COMPUTE(ResolveLightVolume)
GATHER_COMPUTE(BounceIlluminatePointCache)
GATHER_COMPUTE(RenderParticlesToVolume)
GATHER_COMPUTE(CopyParticleVolume)

technique11 CopyToScreen
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, GatherQuadVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, CopyToScreenPS()));
        SetBlendState(GatherAlphaBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(GatherNoDepth, 0);
        SetRasterizerState(GatherNoCull);
    }
}
