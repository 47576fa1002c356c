// The game-level light baker's refinement: one ray per covered light-map
// texel (its grid-space surface point and normal), traced through the
// triangle octree against the point and directional lights, with up to six
// diffuse bounces and the sky where a path leaves the level; each result
// adds (red, green, blue, 1) into the texel's accumulator, and the 8-bit
// light map is refreshed from the accumulators, LogLuv-encoded.
//
// - "TracePaths" (64 threads a group, one per ray)
// - "UpdateLightmapTexture" (8 x 8 threads, one per texel)

#include "ShaderSharedStructures.h"
#include "TriangleOctreeIntersection.h"
#include "DeferredLightingStructures.h"
#include "RaytraceSky.fxh"

cbuffer DeferredLightBuffer
{
    DeferredLight DeferredLights[DEFERRED_MAX_LIGHTS_PER_BUFFER];
    uint NumDeferredLights;
};

// The directional lights, as records of the deferred renderer's
// "DirectionalLightBuffer" (the direction towards the light, grid space);
// held in a structured buffer, as the point lights' constants fill the
// compute stage's uniform space.
StructuredBuffer<DeferredDirectionalLight> DirectionalLights : DIRECTIONALLIGHTBUFFER;
uint NumDirectionalLights : NUMDIRECTIONALLIGHTS;

// One texel's ray (32 bytes): grid-space origin and normal, the texel as
// y * 65536 + x and the octree triangle it lies on.
struct BakeRay {
    float3 m_origin;
    uint m_texel;
    float3 m_normal;
    uint m_triangle;
};

StructuredBuffer<BakeRay> BakeRays : RAYBUFFER;
StructuredBuffer<MaterialProperties> BakeMaterials : MATERIALPARAMETERSBUFFER;
RWTexture2D<float4> Accumulation : RWRESULTTARGET;
Texture2D<float4> AccumulationRead : RESULTTARGET;
RWTexture2D<float4> Lightmap : RWLIGHTMAPTARGET;
uint BaseRandomSeed : BASERANDOMSEED;
uint BakeRayCount : BAKERAYCOUNT;
uint OutputBufferWidth : OUTPUTBUFFERWIDTH;
uint OutputBufferHeight : OUTPUTBUFFERHEIGHT;

#define BAKE_MAX_BOUNCES 6
#define BAKE_NORMALISATION 0.636943

// The integer hash the bake's random numbers come from (0 to 2^31 - 1).
uint BakeHash(uint n)
{
    uint m = n ^ (n << 13);
    return (m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

// A cosine-weighted direction about n from two hashed seeds.
float3 BakeCosineDirection(float3 n, uint seedA, uint seedB)
{
    float phi = float(BakeHash(seedA)) * 2.8917566e-9;
    float u = float(BakeHash(seedB)) * (1.0 / 2147483648.0);
    float sinTheta = sqrt(u), cosTheta = sqrt(1.0 - u);
    float3 axis = abs(n.x) > 0.3 ? float3(0, 0, 1) : float3(0, 1, 0);
    float3 t = normalize(cross(axis, n));
    float3 b = cross(n, t);
    return normalize(t * (sinTheta * cos(phi)) + b * (sinTheta * sin(phi)) + n * cosTheta);
}

bool BakeBlocked(float3 from, float3 to, uint skip)
{
    float distance;
    float2 barycentric;
    return TraceTriangleOctree(from, to - from, 1.0, skip, distance, barycentric) != OCTREE_NO_TRIANGLE;
}

// Light of the directional and point lights arriving at a grid-space point
// with normal n: each light's colour times the cosine where nothing is in
// the way. Point lights have no distance falloff; their position is
// jittered by a tiny hashed offset.
float3 BakeDirectLight(float3 o, float3 n, uint skip, uint s)
{
    float3 sum = float3(0, 0, 0);
    uint directionalCount, directionalStride;
    DirectionalLights.GetDimensions(directionalCount, directionalStride);
    uint directional = min(NumDirectionalLights, min(directionalCount, (uint)DEFERRED_MAX_DIRECTIONAL_LIGHTS));
    for (uint k = 0; k < directional; ++k) {
        float3 l = DirectionalLights[k].m_direction;
        float c = dot(n, l);
        if (c <= 0.0) continue;
        if (!BakeBlocked(o, o + l * 4.0, skip)) sum += DirectionalLights[k].m_colour.rgb * saturate(c);
    }
    uint points = min(NumDeferredLights, (uint)DEFERRED_MAX_LIGHTS_PER_BUFFER);
    for (uint j = 0; j < points; ++j) {
        float3 p = DeferredLights[j].m_position +
                   9.313226e-13 * float3(BakeHash(7 * s + j + 17), BakeHash(7 * s + j + 191), BakeHash(7 * s + j + 1337));
        float3 l = p - o;
        float d = length(l);
        if (d <= 1e-6) continue;
        l /= d;
        float c = dot(n, l);
        if (c <= 0.0) continue;
        if (!BakeBlocked(o + 0.0001 * l, p, skip)) sum += DeferredLights[j].m_colour.rgb * saturate(c);
    }
    return sum;
}

// ---- the light cache
//
// The direct light each triangle receives, kept per part: a triangle is cut
// into 16 smaller ones (four along each edge) and each part keeps, for each
// side, the sum of the light sampled at random points of it and the number
// of samples (rgb, w). "GenerateLightCache" adds a sample to every part
// (64 threads a group, one per part) until it holds 64; paths read the part
// and side they hit.

#define BAKE_CACHE_SPLITS 4
#define BAKE_CACHE_PARTS 16
#define BAKE_CACHE_MAX_SAMPLES 64.0

StructuredBuffer<float4> LightCache : VOXELTRIANGLELIGHTCACHE;
RWStructuredBuffer<float4> RWLightCache : RWVOXELTRIANGLELIGHTCACHE;
uint BakeCacheTriangleCount : BAKECACHETRIANGLECOUNT;

// The part of a triangle that barycentrics (of its second and third
// corners) fall in: row j along the third corner holds 2 (4 - j) - 1 parts,
// the lower ones even, the upper ones odd.
uint BakeCachePart(float2 b)
{
    float2 s = saturate(b) * BAKE_CACHE_SPLITS;
    int j = min(int(s.y), BAKE_CACHE_SPLITS - 1);
    int i = min(int(s.x), BAKE_CACHE_SPLITS - 1 - j);
    bool upper = i + j < BAKE_CACHE_SPLITS - 1 && (s.x - i) + (s.y - j) > 1.0;
    return uint(j * (2 * BAKE_CACHE_SPLITS - j) + 2 * i + (upper ? 1 : 0));
}

// A point of a part from two numbers in [0, 1), as barycentrics.
float2 BakeCachePartPoint(uint part, float r1, float r2)
{
    int j = 0;
    while (j < BAKE_CACHE_SPLITS - 1 && int(part) >= (j + 1) * (2 * BAKE_CACHE_SPLITS - j - 1)) ++j;
    int k = int(part) - j * (2 * BAKE_CACHE_SPLITS - j);
    int i = k / 2;
    if (r1 + r2 > 1.0) {
        r1 = 1.0 - r1;
        r2 = 1.0 - r2;
    }
    float2 corner = float2(i, j);
    // The upper part is the lower one turned about the cell's centre.
    return (k & 1) ? (corner + 1.0 - float2(r1, r2)) / BAKE_CACHE_SPLITS : (corner + float2(r1, r2)) / BAKE_CACHE_SPLITS;
}

// The cached light of a side of a triangle's part, or -1 in red when the
// cache does not hold the triangle.
float3 BakeCachedLight(uint t, float2 b, bool front)
{
    uint count, stride;
    LightCache.GetDimensions(count, stride);
    uint e = (t * BAKE_CACHE_PARTS + BakeCachePart(b)) * 2 + (front ? 0 : 1);
    if (t >= BakeCacheTriangleCount || e >= count) return float3(-1, 0, 0);
    float4 c = LightCache[e];
    return c.rgb * saturate(1.0 / (c.w + 0.00001));
}

MaterialProperties BakeMaterial(uint index)
{
    uint count, stride;
    BakeMaterials.GetDimensions(count, stride);
    MaterialProperties m = BakeMaterials[min(index, count > 0 ? count - 1 : 0)];
    if (count == 0) {
        m.m_colour = float4(1, 1, 1, 1);
        m.m_luminosity = 0.0;
    }
    return m;
}

float3 BakeGridDirectionToWorld(float3 d)
{
    float3 w = mul(float4(d, 0.0), GridToWorldTransform).xyz;
    float l = length(w);
    return l > 0.0 ? w / l : d;
}

[numthreads(64, 1, 1)]
void TracePathsCS(uint3 id : SV_DispatchThreadID)
{
    uint count, stride;
    BakeRays.GetDimensions(count, stride);
    if (id.x >= min(BakeRayCount, count)) return;
    BakeRay ray = BakeRays[id.x];
    uint2 texel = uint2(ray.m_texel & 0xFFFF, ray.m_texel >> 16);
    if (texel.x >= OutputBufferWidth || texel.y >= OutputBufferHeight) return;
    uint s = id.x + BaseRandomSeed;
    float3 o = ray.m_origin, n = ray.m_normal;

    float3 result = BakeDirectLight(o, n, ray.m_triangle, s);

    // The diffuse path: at each hit the light the hit point receives (its
    // cache) times the albedo, plus the emission.
    float3 weight = float3(BAKE_NORMALISATION, BAKE_NORMALISATION, BAKE_NORMALISATION);
    float3 d = BakeCosineDirection(n, 7 * s + 17, 7 * s + 191);
    float3 start = o + 0.01 * n;
    uint skip = ray.m_triangle;
    for (uint b = 0; b < BAKE_MAX_BOUNCES; ++b) {
        float distance;
        float2 barycentric;
        uint hit = TraceTriangleOctree(start, d, 10.0, skip, distance, barycentric);
        if (hit == OCTREE_NO_TRIANGLE) {
            result += max(RaytraceSkyColour(BakeGridDirectionToWorld(d)), 0.0) * weight;
            break;
        }
        TriangleData tri = OctreeTriangle(hit);
        float3 p = start + distance * d;
        float3 normal = OctreeHitNormal(tri, barycentric);
        bool front = dot(normal, d) <= 0.0;
        if (!front) normal = -normal;
        MaterialProperties m = BakeMaterial(tri.m_materialIndex);
        float3 albedo = sqrt(saturate(m.m_colour.rgb));
        float3 emission = sqrt(max(m.m_colour.rgb * m.m_luminosity, 0.0));
        // The light the hit point receives: from the cache, else traced.
        float3 cache = BakeCachedLight(hit, barycentric, front);
        if (cache.r < 0.0) cache = BakeDirectLight(p + 0.0002 * normal, normal, hit, s + 31 * (b + 1));
        float f = min(20.0 * saturate(dot(normal, -d)), 1.0);
        result += weight * (cache * albedo + emission) * f;
        weight *= albedo * BAKE_NORMALISATION;
        if ((weight.r + weight.g + weight.b) / 3.0 < 0.005) break;
        d = BakeCosineDirection(normal, 7 * s + b + 18, 7 * s + b + 192);
        start = p + 0.0002 * d;
        skip = hit;
    }
    if (any(isnan(result)) || any(isinf(result))) return;
    Accumulation[texel] = Accumulation[texel] + float4(max(result, 0.0), 1.0);
}

[numthreads(64, 1, 1)]
void GenerateLightCacheCS(uint3 id : SV_DispatchThreadID)
{
    uint count, stride;
    TriangleBuffer.GetDimensions(count, stride);
    uint t = id.x / BAKE_CACHE_PARTS;
    uint cacheCount;
    RWLightCache.GetDimensions(cacheCount, stride);
    if (t >= min(BakeCacheTriangleCount, count) || id.x * 2 + 1 >= cacheCount) return;
    float4 front = RWLightCache[id.x * 2];
    if (front.w >= BAKE_CACHE_MAX_SAMPLES) return;
    uint s = id.x * 5 + BaseRandomSeed;
    float2 b = BakeCachePartPoint(id.x % BAKE_CACHE_PARTS, float(BakeHash(7 * s + 3)) * (1.0 / 2147483648.0),
                                  float(BakeHash(7 * s + 5)) * (1.0 / 2147483648.0));
    TriangleData tri = OctreeTriangle(t);
    float3 p = OctreeHitPosition(tri, b);
    float3 n = OctreeHitNormal(tri, b);
    float3 lit = BakeDirectLight(p + 0.0002 * n, n, t, s);
    float3 behind = BakeDirectLight(p - 0.0002 * n, -n, t, s);
    if (any(isnan(lit)) || any(isnan(behind))) return;
    RWLightCache[id.x * 2] = front + float4(lit, 1.0);
    RWLightCache[id.x * 2 + 1] = RWLightCache[id.x * 2 + 1] + float4(behind, 1.0);
}

technique11 GenerateLightCache
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateLightCacheCS())); }
}

technique11 TracePaths
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, TracePathsCS())); }
}

// ---- the 8-bit light map

float4 BakeEncodeLogLuv(float3 rgb)
{
    float x = max(dot(rgb, float3(0.2209, 0.1138, 0.0102)), 0.000001);
    float y = max(dot(rgb, float3(0.3390, 0.6780, 0.1130)), 0.000001);
    float z = max(dot(rgb, float3(0.4184, 0.7319, 0.2969)), 0.000001);
    float le = 2.0 * log2(y) + 127.0;
    float a = frac(le);
    return float4(x / z, y / z, (le - floor(a * 255.0) / 255.0) / 255.0, a);
}

[numthreads(8, 8, 1)]
void UpdateLightmapTextureCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= OutputBufferWidth || id.y >= OutputBufferHeight) return;
    float4 a = AccumulationRead.Load(int3(id.xy, 0));
    float3 colour;
    if (a.w > 0.5) {
        colour = a.rgb / (a.w + 1e-7);
    } else {
        // Texels no ray covers take their covered neighbours' light.
        float3 sum = float3(0, 0, 0);
        float weights = 0.0;
        for (int dy = -5; dy <= 5; ++dy)
            for (int dx = -5; dx <= 5; ++dx) {
                int2 q = int2(id.xy) + int2(dx, dy);
                if (q.x < 0 || q.y < 0 || q.x >= int(OutputBufferWidth) || q.y >= int(OutputBufferHeight)) continue;
                float4 t = AccumulationRead.Load(int3(q, 0));
                if (t.w <= 0.001) continue;
                float w = 1.0 / (1.0 + dx * dx + dy * dy);
                sum += t.rgb / t.w * w;
                weights += w;
            }
        colour = weights < 0.001 ? float3(0, 0, 0) : sum / (weights + 0.00001);
    }
    Lightmap[id.xy] = BakeEncodeLogLuv(colour);
}

technique11 UpdateLightmapTexture
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, UpdateLightmapTextureCS())); }
}

// ---- the light map over part of the frame

float4 VisualisePosition : VISUALISEPOSITION;

struct BakeQuadVertex {
    float4 Position : SV_Position;
    float2 Ndc : TEXCOORD0;
};

BakeQuadVertex BakeQuadVS(uint id : SV_VertexID)
{
    float2 corner = float2((id << 1) & 2, id & 2);
    BakeQuadVertex o;
    o.Ndc = corner * float2(2, -2) + float2(-1, 1);
    o.Position = float4(o.Ndc, 0, 1);
    return o;
}

float3 BakeDecodeLogLuv(float4 t)
{
    float le = t.b * 255.0 + t.a;
    float y = exp2((le - 127.0) / 2.0);
    float z = t.g > 0.0 ? y / t.g : 0.0;
    float x = t.r * z;
    float3 xyz = float3(x, y, z);
    return max(float3(dot(xyz, float3(6.0013, -1.332, 0.3007)), dot(xyz, float3(-2.700, 3.1029, -1.088)),
                      dot(xyz, float3(-1.7995, -5.7720, 5.6268))),
               0.0);
}

// The preview rectangle is uv x (x, y) + (z, w) in clip space; texels no
// ray covered keep their cleared alpha and are not lifted.
float4 VisualiseLightMapsPS(BakeQuadVertex input) : SV_Target
{
    float2 uv = (input.Ndc - VisualisePosition.zw) / VisualisePosition.xy;
    if (any(uv < 0.0) || any(uv > 1.0)) discard;
    uint width, height;
    AccumulationRead.GetDimensions(width, height);
    uint2 texel = min(uint2(float2(uv.x, 1.0 - uv.y) * float2(width, height)), uint2(width, height) - 1);
    float4 t = AccumulationRead.Load(int3(texel, 0));
    float3 colour = BakeDecodeLogLuv(t) + (t.a > 0.00001 ? 0.3 : 0.0);
    return float4(colour, 1.0);
}

DepthStencilState BakeNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState BakeNoBlend { BlendEnable[0] = FALSE; RenderTargetWriteMask[0] = 15; };
RasterizerState BakeNoCull { CullMode = NONE; };

technique11 VisualiseLightMaps
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, BakeQuadVS()));
        SetPixelShader(CompileShader(ps_5_0, VisualiseLightMapsPS()));
        SetDepthStencilState(BakeNoDepth, 0);
        SetBlendState(BakeNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(BakeNoCull);
    }
}

// ---- the visibility scan
//
// Views of the octree's triangles, drawn three vertices a triangle with no
// vertex buffer: "RenderTriangleIndicesCamera" writes each pixel's nearest
// triangle (its index + 1, 0 where none) into the index target; the
// analysis draws the same triangles again without depth and counts, per
// triangle, the pixels it covers where some triangle was drawn (on screen)
// and those where it is the one stored (visible). The "Bake" forms draw
// only the triangles that face the view. While "CURRENTBAKESETINDEX" is
// above 0 only active triangles are drawn.
//
// - "RenderTriangleIndicesCamera", "RenderTriangleBakeIndicesCamera"
// - "RenderAnalyseTriangleIndices", "RenderAnalyseBakeTriangleIndices"
// - "GetActiveTriangles", "GetActiveBakeSetTriangles" (64 threads a group,
//   one per triangle)

float4x4 BakeViewProjection : BAKEVIEWPROJECTION;
float3 BakeViewDirection : BAKEVIEWDIRECTION;
float BakeViewNormalThreshold : BAKEVIEWNORMALTHRESHOLD;
uint CurrentBakeSetIndex : CURRENTBAKESETINDEX;
uint BakeTriangleCount : BAKETRIANGLECOUNT;

StructuredBuffer<uint> TriangleActive : TRIANGLEACTIVEBUFFER;
StructuredBuffer<uint> TriangleVisible : TRIANGLEVISIBLEBUFFER;
StructuredBuffer<uint> TriangleOnScreen : TRIANGLEONSCREENBUFFER;
RWStructuredBuffer<uint> RWTriangleVisible : RWTRIANGLEVISIBLEBUFFER;
RWStructuredBuffer<uint> RWTriangleOnScreen : RWTRIANGLEONSCREENBUFFER;
RWStructuredBuffer<uint> RWTriangleActive : RWTRIANGLEACTIVEBUFFER;
RWStructuredBuffer<uint> RWTriangleBakeSet : RWTRIANGLEBAKESETBUFFER;
Texture2D<uint> TriangleIndexTarget : TRIANGLEINDEXTARGET;

struct ScanVertex {
    float4 Position : SV_Position;
    nointerpolation uint Triangle : TEXCOORD0;
};

// The number of triangles the scan may address: the count set, bounded by
// the triangle buffer.
uint ScanTriangleLimit()
{
    uint count, stride;
    TriangleBuffer.GetDimensions(count, stride);
    return min(BakeTriangleCount, count);
}

// Whether triangle t is drawn in this view: it exists, it is active while a
// bake set is being found, and in the facing forms it faces the view. The
// side a triangle faces is the side of its captured corner normals.
bool ScanDraws(uint t, TriangleData tri, bool facing)
{
    if (t >= ScanTriangleLimit()) return false;
    if (CurrentBakeSetIndex != 0) {
        uint count, stride;
        TriangleActive.GetDimensions(count, stride);
        if (t >= count || TriangleActive[t] == 0) return false;
    }
    if (!facing) return true;
    float3 n = cross(tri.m_v1 - tri.m_v0, tri.m_v2 - tri.m_v0);
    float l = length(n);
    if (!(l > 0.0)) return false;
    n /= l;
    float3 captured = UnpackTriangleNormal(tri.m_normal0) + UnpackTriangleNormal(tri.m_normal1) +
                      UnpackTriangleNormal(tri.m_normal2);
    if (dot(n, captured) < 0.0) n = -n;
    return dot(n, -BakeViewDirection) > BakeViewNormalThreshold;
}

ScanVertex ScanTriangleVertex(uint id, bool facing)
{
    ScanVertex o;
    uint t = id / 3;
    o.Triangle = t;
    o.Position = float4(2.0, 2.0, 2.0, 1.0); // outside the view: the triangle is not drawn
    if (t >= ScanTriangleLimit()) return o;
    TriangleData tri = OctreeTriangle(t);
    if (!ScanDraws(t, tri, facing)) return o;
    uint corner = id - t * 3;
    float3 p = corner == 0 ? tri.m_v0 : (corner == 1 ? tri.m_v1 : tri.m_v2);
    float3 world = mul(float4(p, 1.0), GridToWorldTransform).xyz;
    o.Position = mul(float4(world, 1.0), BakeViewProjection);
    return o;
}

ScanVertex ScanAllVS(uint id : SV_VertexID) { return ScanTriangleVertex(id, false); }
ScanVertex ScanFacingVS(uint id : SV_VertexID) { return ScanTriangleVertex(id, true); }

uint ScanIndexPS(ScanVertex input) : SV_Target { return input.Triangle + 1; }

float4 ScanAnalysePS(ScanVertex input) : SV_Target
{
    uint stored = TriangleIndexTarget.Load(int3(int2(input.Position.xy), 0));
    uint t = input.Triangle;
    uint visibleCount, onScreenCount, stride;
    RWTriangleVisible.GetDimensions(visibleCount, stride);
    RWTriangleOnScreen.GetDimensions(onScreenCount, stride);
    if (stored != 0 && t < onScreenCount) {
        InterlockedAdd(RWTriangleOnScreen[t], 1u);
        if (stored == t + 1 && t < visibleCount) InterlockedAdd(RWTriangleVisible[t], 1u);
    }
    return float4(0, 0, 0, 0);
}

DepthStencilState ScanDepth { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS; };

#define SCAN_TECHNIQUE(name, vs, ps, depth)                                                                    \
    technique11 name                                                                                            \
    {                                                                                                           \
        pass P0                                                                                                 \
        {                                                                                                       \
            SetVertexShader(CompileShader(vs_5_0, vs()));                                                      \
            SetPixelShader(CompileShader(ps_5_0, ps()));                                                       \
            SetDepthStencilState(depth, 0);                                                                     \
            SetBlendState(BakeNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);                                         \
            SetRasterizerState(BakeNoCull);                                                                     \
        }                                                                                                       \
    }

SCAN_TECHNIQUE(RenderTriangleIndicesCamera, ScanAllVS, ScanIndexPS, ScanDepth)
SCAN_TECHNIQUE(RenderTriangleBakeIndicesCamera, ScanFacingVS, ScanIndexPS, ScanDepth)
SCAN_TECHNIQUE(RenderAnalyseTriangleIndices, ScanAllVS, ScanAnalysePS, BakeNoDepth)
SCAN_TECHNIQUE(RenderAnalyseBakeTriangleIndices, ScanFacingVS, ScanAnalysePS, BakeNoDepth)

// Counts of triangle i, 0 past the buffers.
void ScanCounts(uint i, out uint visible, out uint onScreen)
{
    uint count, stride;
    TriangleVisible.GetDimensions(count, stride);
    visible = i < count ? TriangleVisible[i] : 0;
    TriangleOnScreen.GetDimensions(count, stride);
    onScreen = i < count ? TriangleOnScreen[i] : 0;
}

// Active: more than 2% of the pixels a triangle covered showed it.
[numthreads(64, 1, 1)]
void GetActiveTrianglesCS(uint3 id : SV_DispatchThreadID)
{
    uint count, stride;
    RWTriangleActive.GetDimensions(count, stride);
    uint i = id.x;
    if (i >= ScanTriangleLimit() || i >= count) return;
    uint visible, onScreen;
    ScanCounts(i, visible, onScreen);
    RWTriangleActive[i] = onScreen > 0 && float(visible) / float(onScreen) > 0.02 ? 1u : 0u;
}

// A bake-set view claims the active triangles more than 90% visible in it
// (the catch-all set 95 claims every one still active); a claimed triangle
// leaves the active set.
[numthreads(64, 1, 1)]
void GetActiveBakeSetTrianglesCS(uint3 id : SV_DispatchThreadID)
{
    uint activeCount, bakeSetCount, inputCount, stride;
    RWTriangleActive.GetDimensions(activeCount, stride);
    RWTriangleBakeSet.GetDimensions(bakeSetCount, stride);
    TriangleActive.GetDimensions(inputCount, stride);
    uint i = id.x;
    if (i >= ScanTriangleLimit() || i >= activeCount || i >= bakeSetCount) return;
    uint active = i < inputCount ? TriangleActive[i] : 0;
    uint visible, onScreen;
    ScanCounts(i, visible, onScreen);
    bool claimed = active != 0 &&
                   ((onScreen > 0 && float(visible) / float(onScreen) > 0.9) || CurrentBakeSetIndex == 95);
    if (claimed) RWTriangleBakeSet[i] = CurrentBakeSetIndex;
    RWTriangleActive[i] = claimed ? 0u : active;
}

technique11 GetActiveTriangles
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GetActiveTrianglesCS())); }
}

technique11 GetActiveBakeSetTriangles
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GetActiveBakeSetTrianglesCS())); }
}
