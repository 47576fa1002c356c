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
//
// Bidirectional traces also build light sub-paths: light rays leave random
// points of the emissive triangles and the packed lights, bounce diffusely
// and store each surface vertex they reach (up to three) in a node list,
// linked per coarse voxel of the octree and then expanded into one
// contiguous run per voxel. An eye vertex joins light vertices of its own
// voxel through a shadow ray. A path of surface vertices x1 .. xm ending on
// a light is then found by the eye path's light sample and by one join per
// edge whose two ends are "near" (same coarse voxel, at least a quarter of a
// voxel apart); each way counts it with weight 1 / (1 + near edges), so the
// ways add up to the path once and the result is the eye paths' own.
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

// ---- light sub-paths

#define LIGHT_PATH_VOXELS 64
#define LIGHT_PATH_DEPTH 3
#define LIGHT_PATH_GATHERS 2
#define LIGHT_PATH_NO_NODE 0xFFFFFFFF

// One light-path vertex (48 bytes): grid-space point, the next node of its
// voxel's list, the throughput arriving there (three halves), the surface
// normal facing the arriving light (three halves), the hit's barycentrics
// and triangle, its depth (bits 0-3) and the near edges of its sub-path
// (bits 4-7).
struct PhotonListNode {
    float3 m_position;
    uint m_next;
    uint2 m_colour16;
    uint2 m_normal;
    float2 m_bary;
    uint m_triIndex;
    uint m_pad;
};

struct PathWord2 { uint2 v; };

uint NumLightRays : NUMLIGHTRAYS;
RWStructuredBuffer<PathRay> RWLightRays : RWLIGHTRAYBUFFER;
RWStructuredBuffer<PhotonListNode> RWLightPathNodes : RWLIGHTPATHNODELISTBUFFER;
StructuredBuffer<PhotonListNode> LightPathNodes : LIGHTPATHNODELISTBUFFER;
RWStructuredBuffer<PathWord> RWLightPathHeads : RWLIGHTPATHHITLISTBUFFER;
StructuredBuffer<PathWord> LightPathHeads : LIGHTPATHHITLISTBUFFER;
RWStructuredBuffer<PathWord2> RWLightPathRuns : RWLIGHTPATHHITOFFSETCOUNTBUFFER;
StructuredBuffer<PathWord2> LightPathRuns : LIGHTPATHHITOFFSETCOUNTBUFFER;
RWStructuredBuffer<PathWord> RWLightPathCounter : RWCOUNTERBUFFER;

uint2 PathPackHalves(float3 v) { return uint2(f32tof16(v.x) | (f32tof16(v.y) << 16), f32tof16(v.z)); }
float3 PathUnpackHalves(uint2 v) { return float3(f16tof32(v.x), f16tof32(v.x >> 16), f16tof32(v.y)); }

// A power as three halves of at most 1 and a shared power of two (bits
// 8-15 of the node's m_pad), so that no power overflows a half.
uint PathPowerExponent(float3 power)
{
    float m = max(power.r, max(power.g, power.b));
    return uint(clamp(ceil(log2(max(m, 1e-30))), -120.0, 120.0) + 128.0);
}
float3 PathNodePower(PhotonListNode node)
{
    return PathUnpackHalves(node.m_colour16) * exp2(float((node.m_pad >> 8) & 255) - 128.0);
}

uint3 PathVoxelOf(float3 grid) { return uint3(clamp(grid, 0.0, 0.999999) * float(LIGHT_PATH_VOXELS)); }
uint PathVoxelIndex(uint3 v) { return v.x + LIGHT_PATH_VOXELS * (v.y + LIGHT_PATH_VOXELS * v.z); }

// Whether an edge between two grid-space points can be joined: both ends
// in one coarse voxel (and in the grid) and at least a quarter of a voxel
// apart, which keeps the join's 1 / distance^2 bounded. Symmetric.
bool PathNearEdge(float3 a, float3 b)
{
    if (any(a < 0.0) || any(a >= 1.0) || any(b < 0.0) || any(b >= 1.0)) return false;
    if (any(PathVoxelOf(a) != PathVoxelOf(b))) return false;
    float3 d = (a - b) * float(LIGHT_PATH_VOXELS);
    return dot(d, d) >= 0.0625;
}

float3 PathToGrid(float3 world) { return mul(float4(world, 1.0), WorldToGridTransform).xyz; }

// One light ray a thread: a random source among the listed emissive
// triangles and the packed lights, a point on it and a direction (cosine
// about a random side of a triangle, uniform about a light). The ray's
// m_colour holds the power it carries per source pick; a light's ray
// carries the light's index + 1 in w, its distance falloff taken at the
// first hit. World space.
[numthreads(64, 1, 1)]
void GenerateLightRaysCS(uint3 id : SV_DispatchThreadID)
{
    uint capacity, stride;
    RWLightRays.GetDimensions(capacity, stride);
    if (id.x >= min(NumLightRays, capacity)) return;
    uint state = PathHash(id.x * 48271u + BaseRandomSeed * 69621u + 11u);
    uint listed;
    EmissiveTriangles.GetDimensions(listed, stride);
    uint triangles = min(EmissiveCount[0].v, listed);
    uint lights = min(NumDeferredLights, (uint)DEFERRED_MAX_LIGHTS_PER_BUFFER);
    uint sources = triangles + lights;
    PathRay ray;
    ray.m_position = float3(0, 0, 0);
    ray.m_location = PATH_NO_LOCATION;
    ray.m_direction = float3(0, 0, 1);
    ray.m_triangleIndex = OCTREE_NO_TRIANGLE;
    ray.m_colour = float4(0, 0, 0, 0);
    ray.m_reprojectIndices = uint4(0, 0, 0, 0);
    if (sources > 0) {
        uint pick = min(uint(PathRandom(state) * float(sources)), sources - 1);
        if (pick < triangles) {
            uint index = EmissiveTriangles[pick].v;
            TriangleData tri = OctreeTriangle(index);
            float u = PathRandom(state), v = PathRandom(state);
            if (u + v > 1.0) { u = 1.0 - u; v = 1.0 - v; }
            float3 a = PathToWorld(tri.m_v0), b = PathToWorld(tri.m_v1), c = PathToWorld(tri.m_v2);
            float3 cr = cross(b - a, c - a);
            float area = 0.5 * length(cr);
            if (area > 0.0) {
                float3 n = cr / (2.0 * area);
                if (PathRandom(state) < 0.5) n = -n;
                float luminosity;
                float3 albedo = PathAlbedo(tri, float2(u, v), luminosity);
                float3 radiance = albedo * luminosity * EmissiveSurfaceIntensityScale;
                ray.m_position = a + (b - a) * u + (c - a) * v + n * 1e-3;
                ray.m_direction = PathCosineDirection(n, state);
                ray.m_triangleIndex = index;
                ray.m_colour = float4(radiance * (2.0 * PATH_PI * area * float(sources)), 0.0);
            }
        } else {
            uint light = pick - triangles;
            float z = 1.0 - 2.0 * PathRandom(state), phi = 2.0 * PATH_PI * PathRandom(state);
            float r = sqrt(max(0.0, 1.0 - z * z));
            ray.m_position = PathToWorld(DeferredLights[light].m_position);
            ray.m_direction = float3(r * cos(phi), r * sin(phi), z);
            ray.m_colour = float4(DeferredLights[light].m_colour.rgb * (4.0 * PATH_PI * PATH_PI * float(sources)),
                                  float(light + 1));
        }
    }
    RWLightRays[id.x] = ray;
}

// One light ray a thread, traced for up to three surface vertices; each is
// stored and linked into the list of its coarse voxel.
[numthreads(64, 1, 1)]
void TraceLightPathsCS(uint3 id : SV_DispatchThreadID)
{
    uint rays, stride, capacity;
    Rays.GetDimensions(rays, stride);
    RWLightPathNodes.GetDimensions(capacity, stride);
    if (id.x >= min(NumLightRays, rays)) return;
    PathRay ray = Rays[id.x];
    float3 power = ray.m_colour.rgb;
    if (!any(power > 0.0) || any(isnan(power))) return;
    uint state = PathHash(id.x * 16807u + BaseRandomSeed * 3141u + 13u);
    float3 p = ray.m_position, d = ray.m_direction;
    uint skip = ray.m_triangleIndex;
    float3 previous = float3(-1, -1, -1);
    uint nearEdges = 0;
    for (uint depth = 1; depth <= LIGHT_PATH_DEPTH; ++depth) {
        float distance;
        float2 bary;
        uint hit = TraceTriangleOctreeWorld(p, d, OCTREE_FAR_DISTANCE, skip, distance, bary);
        if (hit == OCTREE_NO_TRIANGLE) break;
        TriangleData tri = OctreeTriangle(hit);
        float3 a = PathToWorld(tri.m_v0), b = PathToWorld(tri.m_v1), c = PathToWorld(tri.m_v2);
        float3 hn = normalize(cross(b - a, c - a));
        if (dot(hn, d) > 0.0) hn = -hn;
        float3 x = a + (b - a) * bary.x + (c - a) * bary.y;
        if (depth == 1 && ray.m_colour.w > 0.0) {
            // A light's power spreads with its falloff times the distance
            // squared, as the eye paths light a surface with it.
            float3 ld = x - PathToWorld(DeferredLights[uint(ray.m_colour.w) - 1].m_position);
            power *= PathLightFalloff(DeferredLights[uint(ray.m_colour.w) - 1], length(ld)) * dot(ld, ld);
        }
        float3 grid = PathToGrid(x);
        if (depth > 1 && PathNearEdge(previous, grid)) ++nearEdges;
        uint slot;
        InterlockedAdd(RWLightPathCounter[0].v, 1u, slot);
        if (slot < capacity && all(grid >= 0.0) && all(grid < 1.0)) {
            PhotonListNode node;
            node.m_position = grid;
            uint exponent = PathPowerExponent(power);
            node.m_colour16 = PathPackHalves(power * exp2(128.0 - float(exponent)));
            node.m_normal = PathPackHalves(hn);
            node.m_bary = bary;
            node.m_triIndex = hit;
            node.m_pad = depth | (nearEdges << 4) | (exponent << 8);
            uint head;
            InterlockedExchange(RWLightPathHeads[PathVoxelIndex(PathVoxelOf(grid))].v, slot, head);
            node.m_next = head;
            RWLightPathNodes[slot] = node;
        }
        float luminosity;
        power *= PathAlbedo(tri, bary, luminosity);
        if (!any(power > 0.0)) break;
        previous = grid;
        p = x + hn * 1e-3;
        d = PathCosineDirection(hn, state);
        skip = OCTREE_NO_TRIANGLE;
    }
}

// One thread a coarse voxel: its linked nodes copied into one run of the
// second list, and the voxel's (offset, count).
[numthreads(64, 1, 1)]
void ExpandLightPathHitListCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= LIGHT_PATH_VOXELS * LIGHT_PATH_VOXELS * LIGHT_PATH_VOXELS) return;
    uint voxel = id.x;
    uint listed, stride, capacity;
    LightPathNodes.GetDimensions(listed, stride);
    RWLightPathNodes.GetDimensions(capacity, stride);
    uint count = 0;
    for (uint walk = LightPathHeads[voxel].v; walk < listed && count < listed; walk = LightPathNodes[walk].m_next)
        ++count;
    uint offset = 0;
    if (count > 0) InterlockedAdd(RWLightPathCounter[0].v, count, offset);
    count = offset < capacity ? min(count, capacity - offset) : 0;
    RWLightPathRuns[voxel].v = uint2(offset, count);
    uint n = LightPathHeads[voxel].v;
    for (uint i = 0; i < count && n < listed; ++i) {
        RWLightPathNodes[offset + i] = LightPathNodes[n];
        n = LightPathNodes[n].m_next;
    }
}

// The light an eye vertex (world point and normal, its eye depth and the
// near edges of its eye path so far) receives through joins with the light
// vertices of its voxel: a few picked at random from the voxel's run, each
// through a shadow ray, weighted as the header says. Lambert at both ends;
// the eye vertex's own albedo is left to the caller, as with its lights.
float3 PathLightPathJoins(float3 p, float3 n, uint eyeDepth, uint eyeNear, inout uint state)
{
    if (NumLightRays == 0) return float3(0, 0, 0);
    uint voxels, listed, stride;
    LightPathRuns.GetDimensions(voxels, stride);
    LightPathNodes.GetDimensions(listed, stride);
    float3 grid = PathToGrid(p);
    if (voxels < LIGHT_PATH_VOXELS * LIGHT_PATH_VOXELS * LIGHT_PATH_VOXELS || any(grid < 0.0) || any(grid >= 1.0))
        return float3(0, 0, 0);
    uint2 run = LightPathRuns[PathVoxelIndex(PathVoxelOf(grid))].v;
    if (run.y == 0 || run.x >= listed) return float3(0, 0, 0);
    uint count = min(run.y, listed - run.x);
    float3 sum = float3(0, 0, 0);
    for (uint k = 0; k < LIGHT_PATH_GATHERS; ++k) {
        PhotonListNode node = LightPathNodes[run.x + min(uint(PathRandom(state) * float(count)), count - 1)];
        uint depth = node.m_pad & 15, lightNear = (node.m_pad >> 4) & 15;
        if (depth + eyeDepth > PATH_MAX_BOUNCES || !PathNearEdge(grid, node.m_position)) continue;
        float3 y = PathToWorld(node.m_position);
        float3 ny = PathUnpackHalves(node.m_normal);
        float3 d = y - p;
        float d2 = dot(d, d);
        float3 l = d * rsqrt(d2);
        float cx = dot(n, l), cy = -dot(ny, l);
        if (cx <= 0.0 || cy <= 0.0) continue;
        if (!PathVisible(p + n * 1e-3, y + ny * 1e-3)) continue;
        float luminosity;
        float3 albedo = PathAlbedo(OctreeTriangle(node.m_triIndex), node.m_bary, luminosity);
        sum += PathNodePower(node) * albedo * (cx * cy / d2 / float(2 + eyeNear + lightNear));
    }
    return sum * (float(count) / (float(LIGHT_PATH_GATHERS) * float(NumLightRays) * PATH_PI * PATH_PI));
}

// The triangles the octree holds: the buffer's slots past them are empty
// records of material 0, the backdrop's, which glows.
uint NumSceneTriangles : NUMSCENETRIANGLES;

[numthreads(64, 1, 1)]
void CaptureEmissiveTrianglesCS(uint3 id : SV_DispatchThreadID)
{
    uint triangles, stride;
    TriangleBuffer.GetDimensions(triangles, stride);
    triangles = min(triangles, NumSceneTriangles);
    uint capacity;
    RWEmissiveTriangles.GetDimensions(capacity, stride);
    // Threads stride over the triangles so every one is seen. Triangles
    // without area give no light: they are left out.
    for (uint t = id.x; t < triangles; t += 64 * 2048) {
        TriangleData tri = OctreeTriangle(t);
        if (PathMaterial(tri.m_materialIndex).m_luminosity <= 0.0) continue;
        if (!any(cross(tri.m_v1 - tri.m_v0, tri.m_v2 - tri.m_v0) != 0.0)) continue;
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
    // Near edges of the eye path so far (light sub-paths only).
    uint nearEdges = 0;
    float3 grid = ray.m_position;
    for (uint bounce = 0; bounce < PATH_MAX_BOUNCES; ++bounce) {
        if (withLights) {
            float3 lit = PathDirectLight(p, n) + PathEmissiveLight(p, n, state);
            if (NumLightRays > 0)
                lit = lit / float(1 + nearEdges) + PathLightPathJoins(p, n, bounce + 1, nearEdges, state);
            sum += throughput * lit;
        }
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
        float3 next = PathToGrid(p);
        if (PathNearEdge(grid, next)) ++nearEdges;
        grid = next;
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
technique11 BidirGenerateLightRays { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateLightRaysCS())); } }
technique11 BidirTraceLightPaths2 { pass P0 { SetComputeShader(CompileShader(cs_5_0, TraceLightPathsCS())); } }
technique11 ExpandLightPathHitList { pass P0 { SetComputeShader(CompileShader(cs_5_0, ExpandLightPathHitListCS())); } }
technique11 TraceDirectLight { pass P0 { SetComputeShader(CompileShader(cs_5_0, TraceDirectLightCS())); } }
