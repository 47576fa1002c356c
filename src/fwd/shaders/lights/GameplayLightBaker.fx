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
        if (dot(normal, d) > 0.0) normal = -normal;
        MaterialProperties m = BakeMaterial(tri.m_materialIndex);
        float3 albedo = sqrt(saturate(m.m_colour.rgb));
        float3 emission = sqrt(max(m.m_colour.rgb * m.m_luminosity, 0.0));
        float3 cache = BakeDirectLight(p + 0.0002 * normal, normal, hit, s + 31 * (b + 1));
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
