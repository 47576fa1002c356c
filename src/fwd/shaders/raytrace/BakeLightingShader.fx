// Light baking into vertex colours and the bake's preview inset.
//
//   GenerateGBuffer        one thread per triangle corner (64 to a group):
//                          NUMOVERSAMPLES deferred samples of the corner,
//                          the first at its point, the others spread over a
//                          square of half size SAMPLESPREADAREA in the plane
//                          of its normal; white, unshiny, object id 1. Every
//                          corner of one point gets the same spread, since
//                          the seeds come from the point's index.
//   GenerateVertexColours  one thread per corner: the mean light of its
//                          samples, saturated, as 8-bit RGBA
//   ColorNormal            the last baked texture over the upper right of
//                          the output (ColorNormalAlpha shows its alpha)
//
// Groups beyond 65,535 fold into y: group (x, y) is number
// y * DISPATCHGROUPCOUNT + x. Every index read from a buffer is bounded by
// the buffer's length; writes past the end are dropped.
#include "DeferredLightingStructures.h"

float4x4 ObjectWorld : OBJECTWORLD;
uint ObjectMaterialIndex : OBJECTMATERIALIDX;
uint NumOversamples : NUMOVERSAMPLES;
float SampleSpreadArea : SAMPLESPREADAREA;
uint DispatchGroupCount : DISPATCHGROUPCOUNT;

StructuredBuffer<float4> Positions : POSITIONBUFFER;
StructuredBuffer<float4> CornerNormals : VERTEXNORMALBUFFER;
StructuredBuffer<uint> Indices : INDEXBUFFER;
RWStructuredBuffer<DeferredGBufferSample> GBufferOut : RWGBUFFER;
RWByteAddressBuffer GBufferCount : RWCOUNTGBUFFER;

struct LightingWords { uint2 Value; };
StructuredBuffer<LightingWords> LightingResults : LIGHTINGRESULTBUFFER;
RWStructuredBuffer<uint> ColoursOut : RWCOLOURBUFFER;

// The shader integer hash in [-1, 1).
float SignedHash(uint x)
{
    uint n = x ^ (x << 13);
    uint m = (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    return float(m) * (1.0 / 1073741824.0) - 1.0;
}

uint Bounded(uint i, uint count) { return count > 0 ? min(i, count - 1) : 0; }

uint CornerCount()
{
    uint count, stride;
    Indices.GetDimensions(count, stride);
    return count;
}

uint CornerOf(uint3 group, uint gi) { return (group.y * DispatchGroupCount + group.x) * 64 + gi; }

uint Oversamples() { return clamp(NumOversamples, 1u, 32u); }

// Half floats of 1, two to a word.
static const uint kHalfOnes = 0x3C003C00u;

[numthreads(64, 1, 1)]
void GenerateGBufferCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    const uint c = CornerOf(group, gi);
    if (c >= CornerCount())
        return;
    const uint k = Oversamples();
    uint previous;
    GBufferCount.InterlockedAdd(0, k, previous);

    uint count, stride;
    Positions.GetDimensions(count, stride);
    const uint v = Indices[c];
    const float3 p = mul(float4(Positions[Bounded(v, count)].xyz, 1.0), ObjectWorld).xyz;
    CornerNormals.GetDimensions(count, stride);
    const float3 n = normalize(mul(CornerNormals[Bounded(c, count)].xyz, (float3x3)ObjectWorld));
    const float3 a = abs(n.y) > 0.99 ? float3(1, 0, 0) : float3(0, 1, 0);
    // The frame is made at unit length and scaled after: a spread of 0
    // keeps every sample on its point.
    const float3 tangent = normalize(cross(a, n));
    const float3 t = tangent * SampleSpreadArea;
    const float3 b = normalize(cross(tangent, n)) * SampleSpreadArea;

    GBufferOut.GetDimensions(count, stride);
    for (uint j = 0; j < k; ++j) {
        const uint s = v * k + j;
        const float r1 = SignedHash(17u * s + 3u), r2 = SignedHash(31u * s + 19u);
        const uint slot = c * k + j;
        if (slot >= count)
            break;
        DeferredGBufferSample o;
        o.m_worldPosition = j == 0 ? p : p + r1 * t + r2 * b;
        o.m_materialIndex = ObjectMaterialIndex;
        o.m_worldNormal = n;
        o.m_objectId = 1;
        o.m_diffuseColour[0] = kHalfOnes;
        o.m_diffuseColour[1] = kHalfOnes;
        o.m_specularColour[0] = 0;
        o.m_specularColour[1] = 0;
        GBufferOut[slot] = o;
    }
}

[numthreads(64, 1, 1)]
void GenerateVertexColoursCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint corners, stride, results;
    ColoursOut.GetDimensions(corners, stride);
    LightingResults.GetDimensions(results, stride);
    const uint c = CornerOf(group, gi);
    if (c >= corners)
        return;
    const uint k = Oversamples();
    float3 sum = float3(0, 0, 0);
    for (uint j = 0; j < k; ++j) {
        // The lighting buffer's packing: red and green in the first word,
        // blue in the second.
        const uint2 w = LightingResults[Bounded(c * k + j, results)].Value;
        sum += float3(f16tof32(w.x & 0xFFFF), f16tof32(w.x >> 16), f16tof32(w.y & 0xFFFF));
    }
    const uint3 bytes = uint3(saturate(sum / float(k)) * 255.0);
    ColoursOut[c] = bytes.x | (bytes.y << 8) | (bytes.z << 16) | (255u << 24);
}

// ---- the preview inset

float2 RenderToTextureScale : RTTTEXTURESCALE;
Texture2D RTTTexture : RTTTEXTURE;
SamplerState LinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
DepthStencilState DepthLess { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
RasterizerState NoCull { CullMode = NONE; };

struct PreviewVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

// One triangle over the quad (-1..1 on both axes) placed at
// quad x scale x 0.5 + 0.4; uv runs 0..1 across the quad, v downwards.
PreviewVertex PreviewVS(uint id : SV_VertexID)
{
    PreviewVertex o;
    const float2 corner = float2((id << 1) & 2, id & 2);
    const float2 quad = corner * float2(2, -2) + float2(-1, 1);
    o.position = float4(quad * RenderToTextureScale * 0.5 + 0.4, 0, 1);
    o.uv = float2(quad.x * 0.5 + 0.5, 0.5 - quad.y * 0.5);
    return o;
}

float4 PreviewPS(PreviewVertex v) : SV_Target
{
    clip(1.0 - max(v.uv.x, v.uv.y));
    return float4(RTTTexture.SampleLevel(LinearClamp, v.uv, 0).rgb, 1);
}

float4 PreviewAlphaPS(PreviewVertex v) : SV_Target
{
    clip(1.0 - max(v.uv.x, v.uv.y));
    return float4(RTTTexture.SampleLevel(LinearClamp, v.uv, 0).aaa, 1);
}

#define PREVIEW_PASS(ps) pass P0 { \
    SetVertexShader(CompileShader(vs_5_0, PreviewVS())); SetPixelShader(CompileShader(ps_5_0, ps())); \
    SetDepthStencilState(DepthLess, 0); SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
    SetRasterizerState(NoCull); }

technique11 GenerateGBuffer { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateGBufferCS())); } }
technique11 GenerateVertexColours { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateVertexColoursCS())); } }
technique11 ColorNormal { PREVIEW_PASS(PreviewPS) }
technique11 ColorNormalAlpha { PREVIEW_PASS(PreviewAlphaPS) }
