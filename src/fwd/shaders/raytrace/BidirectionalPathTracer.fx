// The path tracer's passes over a caller's rays. Every ray starts on a
// surface (grid-space point and normal, its throughput in m_colour) and adds
// its samples into the accumulator of m_location: colour and weight in
// 1/256 units. Ray passes run 64 threads a group, one per ray of the
// buffer; rays past the count in RAYINPUTCOUNTBUFFER do nothing.
//
// Eye paths bounce diffusely up to four times; at every vertex they gather
// the packed lights and one point on a random emissive triangle
// ("CaptureEmissiveTriangles" lists them each trace), and take the sky box
// (or the scene's ambient colour) when they leave the scene. Final
// gathering takes the direct light and one bounce read from the octree
// node's light cache.
#include "PathTraceCommon.fxh"

StructuredBuffer<PathRay> Rays : BIDIRRAYBUFFER;
StructuredBuffer<PathWord> RayCount : RAYINPUTCOUNTBUFFER;
RWStructuredBuffer<PathWord> RWEmissiveTriangles : RWEMISSIVETRIANGLEINDEXBUFFER;
RWStructuredBuffer<PathWord> RWEmissiveCount : RWEMISSIVETRIANGLECOUNTBUFFER;
StructuredBuffer<PathWord> EmissiveTriangles : EMISSIVETRIANGLEINDEXBUFFER;
StructuredBuffer<PathWord> EmissiveCount : EMISSIVETRIANGLECOUNTBUFFER;
RWStructuredBuffer<PathWord> RWShadowResult : RWSHADOWRESULTBUFFER;
StructuredBuffer<PathWord> PreviousShadowResult : PREVIOUSSHADOWRESULTBUFFER;
float ReprojectWeight : REPROJECTWEIGHT;
// The light cache of the linked octree node: one lit texel per compacted
// cell (its surface colour times the light reaching the cell), addressed
// by the cells' pixel offsets.
Texture2D<float4> VoxelLitTexture : VOXELLITTEXTURE;
Texture2D<float4> VoxelNormalTexture : VOXELNORMALTEXTURE;

[numthreads(64, 1, 1)]
void CaptureEmissiveTrianglesCS(uint3 id : SV_DispatchThreadID)
{
    uint triangles, stride;
    TriangleBuffer.GetDimensions(triangles, stride);
    uint capacity;
    RWEmissiveTriangles.GetDimensions(capacity, stride);
    // Threads stride over the triangle buffer so every triangle is seen.
    for (uint t = id.x; t < triangles; t += 64 * 2048) {
        TriangleData tri = OctreeTriangle(t);
        if (PathMaterial(tri.m_materialIndex).m_luminosity <= 0.0) continue;
        uint slot;
        InterlockedAdd(RWEmissiveCount[0].v, 1, slot);
        if (slot < capacity) RWEmissiveTriangles[slot].v = t;
    }
}

// Light from one random point of one random emissive triangle.
float3 PathEmissiveLight(float3 p, float3 n, inout uint state)
{
    uint listed, stride;
    EmissiveTriangles.GetDimensions(listed, stride);
    uint count = min(EmissiveCount[0].v, listed);
    if (count == 0) return float3(0, 0, 0);
    uint pick = min(uint(PathRandom(state) * count), count - 1);
    TriangleData tri = OctreeTriangle(EmissiveTriangles[pick].v);
    float u = PathRandom(state), v = PathRandom(state);
    if (u + v > 1.0) { u = 1.0 - u; v = 1.0 - v; }
    float3 a = PathToWorld(tri.m_v0), b = PathToWorld(tri.m_v1), c = PathToWorld(tri.m_v2);
    float3 q = a + (b - a) * u + (c - a) * v;
    float3 cr = cross(b - a, c - a);
    float area = 0.5 * length(cr);
    if (area <= 0.0) return float3(0, 0, 0);
    float3 ln = cr / (2.0 * area);
    float3 d = q - p;
    float d2 = dot(d, d);
    if (d2 <= 1e-8) return float3(0, 0, 0);
    float3 l = d * rsqrt(d2);
    float cosSurface = dot(n, l), cosLight = abs(dot(ln, l));
    if (cosSurface <= 0.0) return float3(0, 0, 0);
    if (!PathVisible(p + n * 1e-3, q - l * 1e-3)) return float3(0, 0, 0);
    float luminosity;
    float3 albedo = PathAlbedo(tri, float2(u, v), luminosity);
    float3 radiance = albedo * luminosity * EmissiveSurfaceIntensityScale;
    return radiance * cosSurface * cosLight / d2 * area * float(count) / PATH_PI;
}

// One diffuse path from a ray's surface; withLights adds the packed and
// emissive lights at every vertex.
float3 PathTrace(PathRay ray, bool withLights, inout uint state)
{
    float3 p = PathToWorld(ray.m_position);
    float3 n = PathNormalToWorld(ray.m_direction);
    float3 throughput = ray.m_colour.rgb;
    float3 sum = float3(0, 0, 0);
    for (uint bounce = 0; bounce < PATH_MAX_BOUNCES; ++bounce) {
        if (withLights) sum += throughput * (PathDirectLight(p, n) + PathEmissiveLight(p, n, state));
        float3 d = PathCosineDirection(n, state);
        float distance;
        float2 bary;
        uint hit = TraceTriangleOctreeWorld(p + n * 1e-3, d, OCTREE_FAR_DISTANCE, OCTREE_NO_TRIANGLE, distance, bary);
        if (hit == OCTREE_NO_TRIANGLE) {
            sum += throughput * PathSky(d);
            break;
        }
        TriangleData tri = OctreeTriangle(hit);
        float3 a = PathToWorld(tri.m_v0), b = PathToWorld(tri.m_v1), c = PathToWorld(tri.m_v2);
        float3 hn = normalize(cross(b - a, c - a));
        if (dot(hn, d) > 0.0) hn = -hn;
        float luminosity;
        float3 albedo = PathAlbedo(tri, bary, luminosity);
        p = a + (b - a) * bary.x + (c - a) * bary.y;
        n = hn;
        throughput *= albedo;
        if (max(throughput.r, max(throughput.g, throughput.b)) < 1e-3) break;
    }
    return sum;
}

bool PathRayOf(uint index, out PathRay ray)
{
    uint rays, stride;
    Rays.GetDimensions(rays, stride);
    ray = Rays[min(index, rays > 0 ? rays - 1 : 0)];
    return index < min(RayCount[0].v, rays) && ray.m_location != PATH_NO_LOCATION;
}

void PathEyeRays(uint index, bool withLights)
{
    PathRay ray;
    if (!PathRayOf(index, ray)) return;
    uint state = PathHash(index * 9781u + BaseRandomSeed * 6271u + 1u);
    PathAccumulate(ray.m_location, PathTrace(ray, withLights, state), 1.0);
}

[numthreads(64, 1, 1)]
void TraceEyePathsCS(uint3 id : SV_DispatchThreadID) { PathEyeRays(id.x, true); }

[numthreads(64, 1, 1)]
void TraceEyeToSkyboxPathsCS(uint3 id : SV_DispatchThreadID) { PathEyeRays(id.x, false); }

// Ambient occlusion: the share of cosine-weighted rays that leave the
// scene, times the sky (white without one).
[numthreads(64, 1, 1)]
void TraceAmbientOcclusionCS(uint3 id : SV_DispatchThreadID)
{
    PathRay ray;
    if (!PathRayOf(id.x, ray)) return;
    uint aoState = PathHash(id.x * 7919u + BaseRandomSeed * 104729u + 3u);
    float3 aoOrigin = PathToWorld(ray.m_position);
    float3 aoNormal = PathNormalToWorld(ray.m_direction);
    uint aoRays = clamp(NumAmbientOcclusionRaysPerPixel, 1u, 64u);
    float3 aoSum = float3(0, 0, 0);
    uint aoOpen = 0;
    for (uint aoRay = 0; aoRay < aoRays; ++aoRay) {
        float3 aoDirection = PathCosineDirection(aoNormal, aoState);
        float aoDistance;
        float2 aoBary;
        uint aoHit = TraceTriangleOctreeWorld(aoOrigin + aoNormal * 1e-3, aoDirection, OCTREE_FAR_DISTANCE,
                                              OCTREE_NO_TRIANGLE, aoDistance, aoBary);
        if (aoHit == OCTREE_NO_TRIANGLE) {
            aoSum += EnvmapBrightness > 0.0 ? PathSky(aoDirection) : float3(1, 1, 1);
            ++aoOpen;
        }
    }
    PathAccumulate(ray.m_location, ray.m_colour.rgb * aoSum, float(aoRays));
    uint results, stride;
    RWShadowResult.GetDimensions(results, stride);
    if (id.x < results) RWShadowResult[id.x].v += aoOpen;
}

// Direct light only: one sample of the packed and emissive lights.
[numthreads(64, 1, 1)]
void TraceDirectLightCS(uint3 id : SV_DispatchThreadID)
{
    PathRay ray;
    if (!PathRayOf(id.x, ray)) return;
    uint state = PathHash(id.x * 15731u + BaseRandomSeed * 789221u + 5u);
    float3 p = PathToWorld(ray.m_position);
    float3 n = PathNormalToWorld(ray.m_direction);
    PathAccumulate(ray.m_location, ray.m_colour.rgb * (PathDirectLight(p, n) + PathEmissiveLight(p, n, state)),
                   1.0);
}

// The light leaving the surface at x (world space) as the light cache
// holds it: the lit texel of the octree cell around x; false for a cell
// outside the grid, without triangles or not in the cache.
bool PathCachedLight(float3 x, out float3 colour)
{
    colour = float3(0, 0, 0);
    float3 g = mul(float4(x, 1.0), WorldToGridTransform).xyz;
    if (any(g < 0.0) || any(g >= 1.0)) return false;
    float coarse = float(VoxelResolution.x);
    uint brick = max(OctreeBrickSize, 1u);
    uint location = OctreeBrickLocation(int3(g * coarse));
    if (location == OCTREE_EMPTY_BRICK) return false;
    uint value = CellPixelOffsetTexture.Load(int3(OctreeBrickTexel(uint3(g * coarse * float(brick)), location, brick), 0));
    if (value == 0xFFFFFFFF) return false;
    uint w, h;
    VoxelLitTexture.GetDimensions(w, h);
    uint2 texel = uint2(value & 0xFFFF, value >> 16);
    if (texel.x >= w || texel.y >= h) return false;
    colour = VoxelLitTexture.Load(int3(texel, 0)).rgb;
    return all(isfinite(colour));
}

// Final gathering: the direct light at the ray's surface plus the light
// the cache holds for the surfaces a spread of cosine-weighted rays meets
// (the sky where they leave the scene): one bounce gathered, the cache's
// own light standing in for the rest of each path.
[numthreads(64, 1, 1)]
void TraceFinalGatherCS(uint3 id : SV_DispatchThreadID)
{
    PathRay ray;
    if (!PathRayOf(id.x, ray)) return;
    uint state = PathHash(id.x * 2654435761u + BaseRandomSeed * 40503u + 7u);
    float3 p = PathToWorld(ray.m_position);
    float3 n = PathNormalToWorld(ray.m_direction);
    float3 sum = PathDirectLight(p, n) + PathEmissiveLight(p, n, state);
    uint rays = clamp(NumAmbientOcclusionRaysPerPixel, 1u, 64u);
    float3 gathered = float3(0, 0, 0);
    for (uint i = 0; i < rays; ++i) {
        float3 d = PathCosineDirection(n, state);
        float distance;
        float2 bary;
        uint hit = TraceTriangleOctreeWorld(p + n * 1e-3, d, OCTREE_FAR_DISTANCE, OCTREE_NO_TRIANGLE, distance, bary);
        if (hit == OCTREE_NO_TRIANGLE) {
            gathered += PathSky(d);
            continue;
        }
        TriangleData tri = OctreeTriangle(hit);
        float3 a = PathToWorld(tri.m_v0), b = PathToWorld(tri.m_v1), c = PathToWorld(tri.m_v2);
        float3 hn = normalize(cross(b - a, c - a));
        if (dot(hn, d) > 0.0) hn = -hn;
        // Read the cell just off the surface on the side the ray came from.
        float3 at = a + (b - a) * bary.x + (c - a) * bary.y;
        float3 cached;
        if (PathCachedLight(at + hn * 1e-3, cached) || PathCachedLight(at, cached)) gathered += cached;
    }
    sum += gathered / float(rays);
    PathAccumulate(ray.m_location, ray.m_colour.rgb * sum, 1.0);
}

technique11 CaptureEmissiveTriangles { pass P0 { SetComputeShader(CompileShader(cs_5_0, CaptureEmissiveTrianglesCS())); } }
technique11 BidirTraceEyePaths { pass P0 { SetComputeShader(CompileShader(cs_5_0, TraceEyePathsCS())); } }
technique11 BidirTraceEyeToSkyboxPaths { pass P0 { SetComputeShader(CompileShader(cs_5_0, TraceEyeToSkyboxPathsCS())); } }
technique11 BidirTraceAmbientOcclusion { pass P0 { SetComputeShader(CompileShader(cs_5_0, TraceAmbientOcclusionCS())); } }
technique11 BidirTraceFinalGather { pass P0 { SetComputeShader(CompileShader(cs_5_0, TraceFinalGatherCS())); } }
technique11 TraceDirectLight { pass P0 { SetComputeShader(CompileShader(cs_5_0, TraceDirectLightCS())); } }
